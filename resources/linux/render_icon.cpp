// Renders the application logo as the PNG icons the desktop shows, so the
// icon is drawn by the same code as the logo in the toolbar.

#include "theme/tokens.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: tamsel_icon SIZE OUT.png\n", stderr);
        return 2;
    }
    const int size = QByteArray(argv[1]).toInt();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        tamsel::paintAppLogo(painter, QRectF(0, 0, size, size));
    }
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
