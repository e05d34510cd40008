// The yardstick for start-up: a bare Qt program that shows one painted window
// of the editor's size.

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF5, 0xF8, 0xFC));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Tamsel"));
    }
};
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Painted w;
    w.setWindowTitle(QStringLiteral("Minimal"));
    w.setGeometry(10, 10, 1804, 1015);
    w.show();
    return app.exec();
}
