#include "ui/icons.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>

// The icons live in the static UI library, whose resources the linker keeps
// only when something refers to them.
static void loadIconResources() { Q_INIT_RESOURCE(resources); }

namespace tamsel {

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio) {
    // Panels repaint their icons on every change during a drag; parsing the SVG each time would dominate.
    const QString key = QStringLiteral("icon:%1:%2:%3:%4").arg(name).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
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
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawIcon(QPainter &p, const QString &name, QRgb rgb, int size, QPointF center, qreal dpr) {
    p.drawPixmap(QPointF(center.x() - size / 2.0, center.y() - size / 2.0),
                 iconPixmap(name, QColor::fromRgb(rgb), size, std::max<qreal>(2, dpr)));
}

QIcon icon(const QString &name, const QColor &color, int size) {
    return QIcon(iconPixmap(name, color, size));
}

} // namespace tamsel
