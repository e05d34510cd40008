#include "ui/icons.h"

#include <QPainter>
#include <QSvgRenderer>

// The icons live in the static UI library, whose resources the linker keeps
// only when something refers to them.
static void loadIconResources() { Q_INIT_RESOURCE(resources); }

namespace tamsel {

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    static const bool loaded = (loadIconResources(), true);
    Q_UNUSED(loaded);
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
    QPainter p(&pixmap);
    svg.render(&p, QRectF(0, 0, size, size));
    // The artwork is black; keep its shape and take the colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(0, 0, size, size), color);
    return pixmap;
}

QIcon icon(const QString &name, const QColor &color, int size) {
    return QIcon(iconPixmap(name, color, size));
}

} // namespace tamsel
