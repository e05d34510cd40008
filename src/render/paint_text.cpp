#include "render/paint_text.h"

#include "theme/tokens.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace tamsel {

QFont paintFont(const QPainter &painter, double pixelSize, int weight) {
    QFont font;
    font.setFamilies(fontFamilies());
    // Point sizes are device dependent; this gives pixelSize logical pixels on any device.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QSizeF textSize(const QPainter &painter, const QString &text, double pixelSize, int weight) {
    const QFontMetricsF m(paintFont(painter, pixelSize, weight), painter.device());
    return {m.horizontalAdvance(text), m.height()};
}

QString elided(const QPainter &painter, const QString &text, double pixelSize, int weight, double maxWidth) {
    const QFontMetricsF m(paintFont(painter, pixelSize, weight), painter.device());
    return m.elidedText(text, Qt::ElideRight, maxWidth);
}

void drawText(QPainter &painter, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight, TextAlign align) {
    const QFont font = paintFont(painter, pixelSize, weight);
    const QFontMetricsF m(font, painter.device());
    double x = point.x();
    if (align != TextAlign::left) {
        const double w = m.horizontalAdvance(text);
        x -= align == TextAlign::right ? w : w / 2;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, point.y() - m.height() / 2 + m.ascent()), text);
    painter.restore();
}

} // namespace tamsel
