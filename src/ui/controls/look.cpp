#include "ui/controls/look.h"

#include "ui/theme.h"

#include <QHash>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace tamsel {

void makeTappable(QWidget *w) {
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_Hover);
    w->setCursor(Qt::PointingHandCursor);
}

void paintHover(QPainter &p, const QRectF &r, bool down, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(tok().text, down ? 0.10 : 0.06));
    p.drawRoundedRect(r, radius, radius);
}

void paintFrame(QPainter &p, const QRect &rect, const Tokens &t) {
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, rect, Qt::NoBrush, color(t.line), 1, kRadius);
}

void paintFocusRing(QPainter &p, const QRectF &r, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(tok().accent), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

QFont spaced(QFont font, double spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

namespace {

void drawCard(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &border, double borderWidth,
              double radius) {
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    const double in = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), radius, radius);
}

// A large card as drawn at a place's fraction of a device pixel.
struct CardKey {
    QSizeF size;
    QRgba64 fill, border;
    double borderWidth, radius, scale;
    QPointF offset;
    bool antialiased;
    bool operator==(const CardKey &) const = default;
};

size_t qHash(const CardKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.size.width(), k.size.height(), quint64(k.fill), quint64(k.border), k.borderWidth,
                      k.radius, k.scale, k.offset.x(), k.offset.y(), k.antialiased);
}

} // namespace

void paintCard(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &border, double borderWidth,
               double radius) {
    // The large translucent cards over the canvas are repainted on every
    // step of a drag, and filling an antialiased rounded rectangle is most
    // of that: such a card is drawn once for its size and colours, then
    // copied. Small ones, and any drawn through more than a move and a
    // scale, are drawn as they come.
    constexpr double kCachedArea = 20000, kLargestArea = 4 << 20;
    const QTransform t = p.deviceTransform();
    const double area = r.width() * r.height() * t.m11() * t.m22();
    if (fill.style() != Qt::SolidPattern || t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0)
        || p.opacity() != 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver || !(area >= kCachedArea)
        || area > kLargestArea) {
        drawCard(p, r, fill, border, borderWidth, radius);
        return;
    }
    const QRectF device = t.mapRect(r);
    const QPoint origin(int(std::floor(device.left())), int(std::floor(device.top())));
    const CardKey key{r.size(), fill.color().rgba64(), border.rgba64(), borderWidth, radius, t.m11(),
                      device.topLeft() - QPointF(origin), p.testRenderHint(QPainter::Antialiasing)};
    static QHash<CardKey, QImage> cards;
    auto it = cards.constFind(key);
    if (it == cards.cend()) {
        if (cards.size() >= 32) cards.clear();
        QImage image(int(std::ceil(device.right())) - origin.x(), int(std::ceil(device.bottom())) - origin.y(),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing, key.antialiased);
        q.translate(key.offset);
        q.scale(key.scale, key.scale);
        drawCard(q, QRectF(QPointF(0, 0), r.size()), fill, border, borderWidth, radius);
        q.end();
        it = cards.insert(key, image);
    }
    // Onto the device pixels it was drawn for, whatever offset the device adds.
    p.drawImage(t.inverted().mapRect(QRectF(origin, QSizeF(it->size()))), *it);
}

} // namespace tamsel
