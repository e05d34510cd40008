#include "render/shape_fill.h"

#include "render/raster/pixels.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace tamsel {

using namespace raster;

Fingerprint &Fingerprint::add(quint64 word) {
    // Each word mixed in fully, so that the order of words counts.
    quint64 h = _h ^ word;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
    _h = h ^ (h >> 31);
    return *this;
}

Fingerprint &Fingerprint::operator<<(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return add(bits);
}

Fingerprint &Fingerprint::operator<<(const QColor &c) {
    return add(c.rgba64());
}

Fingerprint &Fingerprint::operator<<(const QPolygonF &polygon) {
    add(quint64(polygon.size()));
    for (const QPointF &p : polygon) *this << p;
    return *this;
}

Fingerprint &Fingerprint::operator<<(QStringView text) {
    add(quint64(text.size()));
    for (qsizetype i = 0; i < text.size(); i += 4) {
        quint64 word = 0;
        std::memcpy(&word, text.utf16() + i, size_t(std::min<qsizetype>(text.size() - i, 4)) * sizeof(char16_t));
        add(word);
    }
    return *this;
}

namespace {
thread_local ShapeRecording *recording = nullptr;
} // namespace

ShapeRecording *ShapeRecording::current() { return recording; }

ShapeRecording::Use::Use(ShapeRecording &r) : _previous(std::exchange(recording, &r)) {}

ShapeRecording::Use::~Use() { recording = _previous; }

void ShapeRecording::replay(QPainter &painter, const QRect &clip) const {
    painter.save();
    painter.resetTransform();
    painter.setClipRect(clip);
    // Each shape through a fill made as the one it was recorded from was,
    // for a stretch of shapes recorded from the same.
    std::optional<ShapeFill> fill;
    QTransform made;
    for (const Shape &shape : _shapes) {
        if (!shape.device.intersects(clip)) continue;
        if (!fill || made != shape.fillTransform) {
            fill.reset();
            made = shape.fillTransform;
            painter.setWorldTransform(made);
            fill.emplace(painter);
        }
        painter.setWorldTransform(shape.transform);
        shape.fill(*fill);
    }
    fill.reset();
    painter.restore();
}

void ShapeFill::record(const QRectF &bounds, double reach, Fingerprint what,
                       std::function<void(const ShapeFill &)> fill) const {
    const QTransform t = _p.deviceTransform();
    what << t.m11() << t.m12() << t.m21() << t.m22() << t.dx() << t.dy() << _p.opacity();
    // A pixel of margin past where any coverage can reach.
    const double grow = std::abs(reach) * _scale + 1.5;
    const QRectF d = t.mapRect(bounds).adjusted(-grow, -grow, grow, grow);
    if (!(std::isfinite(d.left()) && std::isfinite(d.right()) && std::isfinite(d.top()) && std::isfinite(d.bottom())))
        return; // nothing of it can be drawn
    const QRect device(QPoint(floorInt(d.left()), floorInt(d.top())), QPoint(ceilInt(d.right()), ceilInt(d.bottom())));
    if (!device.intersects(_clip)) return; // it changes no pixel this fill may change
    _recording->add({device, what.value(), t, _made, std::move(fill)});
}

} // namespace tamsel
