#include "render/shape_fill.h"

#include "render/raster/pixels.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace tamsel {

using namespace raster;

Fingerprint &Fingerprint::add(quint64 word) {
    // A multiply and a rotate carry each word into every bit, so that the
    // order of words counts; value() mixes the whole fully once. A frame
    // takes a fingerprint of each of its tens of thousands of shapes.
    _h = std::rotl((_h ^ word) * 0x9e3779b97f4a7c15u, 27);
    return *this;
}

quint64 Fingerprint::value() const {
    quint64 h = _h;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
    return h ^ (h >> 31);
}

Fingerprint &Fingerprint::operator<<(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return add(bits);
}

Fingerprint &Fingerprint::operator<<(const QColor &c) {
    return add(c.rgba64());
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

const ShapeRecording::Placing &ShapeRecording::place(const QTransform &transform, const QTransform &made,
                                                   double opacity) {
    if (_placings.empty() || _placings.back().transform != transform || _placings.back().made != made
        || _opacity != opacity) {
        const QTransform &t = transform;
        _placings.push_back({transform, made,
                             (Fingerprint() << t.m11() << t.m12() << t.m21() << t.m22() << t.dx() << t.dy() << opacity)
                                 .value()});
        _opacity = opacity;
    }
    return _placings.back();
}

bool ShapeRecording::reaches(const Shape &shape, const QRect &clip) const {
    if (!shape.device.intersects(clip)) return false;
    // A shape in parts changes no pixel beyond its parts: a long line whose
    // box holds the clip may pass it by.
    const std::span<const Part> own = parts(shape);
    return own.empty() || std::any_of(own.begin(), own.end(), [&](const Part &p) { return p.device.intersects(clip); });
}

void ShapeRecording::replay(QPainter &painter, const QRect &clip, RasterCache &cache) const {
    painter.save();
    painter.resetTransform();
    painter.setClipRect(clip);
    // Each shape through a fill made as the one it was recorded from was,
    // for a stretch of shapes recorded from the same.
    std::optional<ShapeFill> fill;
    QTransform made;
    for (const Shape &shape : _shapes) {
        if (!reaches(shape, clip)) continue;
        const Placing &placing = _placings[shape.placing];
        if (!fill || made != placing.made) {
            fill.reset();
            made = placing.made;
            painter.setWorldTransform(made);
            fill.emplace(painter, cache);
        }
        painter.setWorldTransform(placing.transform);
        shape.fill(*fill);
    }
    fill.reset();
    painter.restore();
}

void ShapeFill::_record(const QRectF &bounds, double reach, Fingerprint what, std::function<void(const ShapeFill &)> fill,
                        std::span<const Part> parts) const {
    const QTransform t = _p.deviceTransform();
    // A pixel of margin past where any coverage can reach.
    const double grow = std::abs(reach) * _scale + 1.5;
    const auto device = [&](const QRectF &logical) -> std::optional<QRect> {
        const QRectF d = t.mapRect(logical).adjusted(-grow, -grow, grow, grow);
        if (!(std::isfinite(d.left()) && std::isfinite(d.right()) && std::isfinite(d.top()) && std::isfinite(d.bottom())))
            return std::nullopt; // nothing of it can be drawn
        return QRect(QPoint(floorInt(d.left()), floorInt(d.top())), QPoint(ceilInt(d.right()), ceilInt(d.bottom())));
    };
    const std::optional<QRect> whole = device(bounds);
    if (!whole || !whole->intersects(_clip)) return; // it changes no pixel this fill may change
    const quint64 placed = _recording->place(t, _made, _p.opacity()).fingerprint;
    QVarLengthArray<ShapeRecording::Part, 8> kept;
    for (const Part &part : parts)
        if (const std::optional<QRect> d = device(part.bounds)) kept.append({*d, Fingerprint(part.what).add(placed).value()});
    _recording->add({*whole, parts.empty() ? what.add(placed).value() : 0, std::move(fill)}, kept);
}

} // namespace tamsel
