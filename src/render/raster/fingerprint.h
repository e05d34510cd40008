#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>

namespace tamsel {

// What a fingerprint or a kept shape's key starts with: the kind of shape
// it is of. One numbering, so that no two kinds can share a digest.
enum class ShapeKind : quint8 {
    polygon = 1,
    polyline,
    polylineRun,
    roundedRect,
    roundedOutline,
    arc,
    rings,
    route,
    text,
    chip,
    bar,
    // Keys of coverage kept by rows, placed in device pixels.
    arcRows,
    routeRows,
};

// The fields of an aggregate, in order, without naming them: a shape's
// fingerprint is taken over all of them, so none can be left out of it.
namespace fields {

struct Any {
    template <typename T>
    operator T() const; // NOLINT: stands for a field of any type; never called
};

template <typename T, typename... A>
consteval int count() {
    if constexpr (requires { T{A{}..., Any{}}; }) return count<T, A..., Any>();
    else return int(sizeof...(A));
}

} // namespace fields

template <typename T, typename F>
void forEachField(const T &v, F &&f) {
    static_assert(std::is_aggregate_v<T>);
    constexpr int n = fields::count<T>();
    static_assert(n >= 1 && n <= 10, "an aggregate of 1 to 10 fields");
    // clang-format off
    if constexpr (n == 1) { const auto &[a] = v; f(a); }
    else if constexpr (n == 2) { const auto &[a, b] = v; f(a); f(b); }
    else if constexpr (n == 3) { const auto &[a, b, c] = v; f(a); f(b); f(c); }
    else if constexpr (n == 4) { const auto &[a, b, c, d] = v; f(a); f(b); f(c); f(d); }
    else if constexpr (n == 5) { const auto &[a, b, c, d, e] = v; f(a); f(b); f(c); f(d); f(e); }
    else if constexpr (n == 6) { const auto &[a, b, c, d, e, g] = v; f(a); f(b); f(c); f(d); f(e); f(g); }
    else if constexpr (n == 7) { const auto &[a, b, c, d, e, g, h] = v; f(a); f(b); f(c); f(d); f(e); f(g); f(h); }
    else if constexpr (n == 8) { const auto &[a, b, c, d, e, g, h, i] = v; f(a); f(b); f(c); f(d); f(e); f(g); f(h); f(i); }
    else if constexpr (n == 9) { const auto &[a, b, c, d, e, g, h, i, j] = v; f(a); f(b); f(c); f(d); f(e); f(g); f(h); f(i); f(j); }
    else { const auto &[a, b, c, d, e, g, h, i, j, k] = v; f(a); f(b); f(c); f(d); f(e); f(g); f(h); f(i); f(j); f(k); }
    // clang-format on
}

// A field that follows from the others (shaped text from its string and
// font, say): kept with a shape to draw it, left out of its fingerprint.
template <typename T>
struct Derived {
    T value;
};

// A digest of all that decides the pixels of a shape, taken in order.
class Fingerprint {
public:
    Fingerprint &add(quint64 word);
    quint64 value() const;

    Fingerprint &operator<<(double v);
    Fingerprint &operator<<(const QColor &c);
    Fingerprint &operator<<(QStringView text);
    Fingerprint &operator<<(const QString &text) { return *this << QStringView(text); }
    Fingerprint &operator<<(QPointF p) { return *this << p.x() << p.y(); }
    Fingerprint &operator<<(const QLineF &l) { return *this << l.p1() << l.p2(); }
    Fingerprint &operator<<(const QRectF &r) { return *this << r.x() << r.y() << r.width() << r.height(); }
    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    Fingerprint &operator<<(T v) {
        return add(quint64(v));
    }
    template <typename T>
    Fingerprint &operator<<(const QList<T> &list) {
        add(quint64(list.size()));
        for (const T &x : list) *this << x;
        return *this;
    }
    Fingerprint &operator<<(const QPolygonF &polygon) { return *this << static_cast<const QList<QPointF> &>(polygon); }
    template <typename T>
    Fingerprint &operator<<(const std::optional<T> &v) {
        add(v.has_value());
        return v ? *this << *v : *this;
    }
    template <typename T>
    Fingerprint &operator<<(const Derived<T> &) {
        return *this;
    }
    // Every field of an aggregate.
    template <typename T>
        requires std::is_aggregate_v<T> && std::is_class_v<T>
    Fingerprint &operator<<(const T &v) {
        forEachField(v, [this](const auto &field) { *this << field; });
        return *this;
    }

private:
    quint64 _h = 0x243f6a8885a308d3u;
};

} // namespace tamsel
