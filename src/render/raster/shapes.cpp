#include "render/shape_fill.h"

#include "layout/layout.h"
#include "render/raster/pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tamsel {

namespace {

double signedArea(const QPolygonF &p) {
    double a = 0;
    for (qsizetype i = 0, n = p.size(); i < n; ++i) {
        const QPointF u = p[i], v = p[(i + 1) % n];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return a / 2;
}

QPolygonF oriented(QPolygonF p) {
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// Segments per quarter circle so that the chords stay within a tenth of a device pixel.
int quarterSegments(double radius, double scale) {
    const double r = radius * scale;
    if (r <= 0.1) return 1;
    return std::clamp(int(std::ceil(std::numbers::pi / 2 / std::acos(1 - 0.1 / r))), 1, 64);
}

// cos and sin of i/n of a quarter turn, i = 0…n, for every n quarterSegments gives.
const QList<QPointF> &quarterTable(int n) {
    static const std::array<QList<QPointF>, 65> tables = [] {
        std::array<QList<QPointF>, 65> out;
        for (int m = 1; m <= 64; ++m)
            for (int i = 0; i <= m; ++i) {
                const double a = std::numbers::pi / 2 * i / m;
                out[size_t(m)].append(QPointF(std::cos(a), std::sin(a)));
            }
        return out;
    }();
    return tables[size_t(n)];
}

// Quarter k (0: from +x towards +y, clockwise on screen) of the circle about c.
void appendQuarter(QPolygonF &out, QPointF c, double r, int k, int n) {
    for (const QPointF &v : quarterTable(n)) {
        switch (k & 3) {
        case 0: out.append(QPointF(c.x() + v.x() * r, c.y() + v.y() * r)); break;
        case 1: out.append(QPointF(c.x() - v.y() * r, c.y() + v.x() * r)); break;
        case 2: out.append(QPointF(c.x() - v.x() * r, c.y() - v.y() * r)); break;
        default: out.append(QPointF(c.x() + v.y() * r, c.y() - v.x() * r)); break;
        }
    }
}

// Half a turn about c from the unit vector `from` through the unit vector
// `through` (at right angles to it) to -from.
void appendHalfTurn(QPolygonF &out, QPointF c, double r, QPointF from, QPointF through, int n) {
    const QList<QPointF> &t = quarterTable(n);
    for (int i = 0; i <= 2 * n; ++i) {
        // Past the quarter: cos(90° + x) = -sin x, sin(90° + x) = cos x.
        const QPointF v = i <= n ? t[i] : QPointF(-t[i - n].y(), t[i - n].x());
        out.append(c + (from * v.x() + through * v.y()) * r);
    }
}

// Degrees per chord that keep a circle of radius r within a tenth of a device pixel.
// At most 16384 chords a quarter turn: only circles tens of millions of pixels
// across (a zoom typed into a file) need more, and would take all memory.
double arcStep(double r, double scale) {
    const double rd = r * scale;
    return rd <= 0.1 ? 90 : std::clamp(2 * std::acos(1 - 0.1 / rd) * 180 / std::numbers::pi, 90.0 / 16384, 90.0);
}

} // namespace

// ---- Shapes ----

namespace shapes {

QPolygonF roundedRect(const QRectF &rect, double radius, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    if (!(rr > 0)) return QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const int n = quarterSegments(rr, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    appendQuarter(out, {r.left() + rr, r.top() + rr}, rr, 2, n);
    appendQuarter(out, {r.right() - rr, r.top() + rr}, rr, 3, n);
    appendQuarter(out, {r.right() - rr, r.bottom() - rr}, rr, 0, n);
    appendQuarter(out, {r.left() + rr, r.bottom() - rr}, rr, 1, n);
    return out;
}

QPolygonF roundedOutline(const QRectF &rect, double radius, double width, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    const double h = width / 2;
    QPolygonF out = roundedRect(r.adjusted(-h, -h, h, h), rr + h, scale);
    const QRectF inner = r.adjusted(h, h, -h, -h);
    if (inner.width() > 0 && inner.height() > 0) {
        // The hole, run the other way and reached over a bridge from the outer edge.
        const QPolygonF hole = roundedRect(inner, std::max(rr - h, 0.0), scale);
        out.append(out.first());
        out.append(hole.first());
        for (qsizetype i = hole.size() - 1; i >= 0; --i) out.append(hole[i]);
    }
    return out;
}

QPolygonF disc(QPointF center, double radius, double scale) {
    const int n = quarterSegments(radius, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    for (int k = 0; k < 4; ++k) appendQuarter(out, center, radius, k, n);
    return out;
}

QPolygonF polylineStroke(QList<QPointF> points, double width, double scale) {
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const double h = width / 2;
    if (points.size() < 2) return points.isEmpty() ? QPolygonF() : disc(points.first(), h, scale);
    const qsizetype n = points.size();
    QList<QPointF> normals; // left of each segment
    normals.reserve(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) normals.append(leftNormal(points[i], points[i + 1]));
    // Offset of vertex i on the left side: the mitre point of its two segments.
    auto offset = [&](qsizetype i) {
        if (i == 0) return normals.first() * h;
        if (i == n - 1) return normals.last() * h;
        const QPointF a = normals[i - 1], b = normals[i];
        const double dot = a.x() * b.x() + a.y() * b.y();
        return dot > -0.5 ? (a + b) * (h / (1 + dot)) : b * h;
    };
    // The direction a segment runs in, from its left normal.
    const auto forward = [](QPointF normal) { return QPointF(normal.y(), -normal.x()); };
    const int segments = quarterSegments(h, scale);
    QPolygonF out;
    out.reserve(2 * n + 4 * segments + 2);
    for (qsizetype i = 0; i < n; ++i) out.append(points[i] + offset(i));
    appendHalfTurn(out, points.last(), h, normals.last(), forward(normals.last()), segments);
    for (qsizetype i = n - 1; i >= 0; --i) out.append(points[i] - offset(i));
    appendHalfTurn(out, points.first(), h, -normals.first(), -forward(normals.first()), segments);
    return oriented(out);
}

QPointF leftNormal(QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    return {-d.y() / len, d.x() / len};
}

QPolygonF segment(QPointF a, QPointF b, double width) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0)) return {};
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    return oriented(QPolygonF{a + n, b + n, b - n, a - n});
}

QPolygonF arcBand(QPointF c, double r, double a0, double a1, double width, bool roundCaps, double scale) {
    // The band is the same whichever way round the arc runs. Its corners lie
    // on the circles at whole steps of angle, the same for any piece of the
    // circle: an arc cut short where the device ends (a strip of the canvas,
    // say) keeps exactly the edges of the whole arc.
    const double lo = std::min(a0, a1);
    // More than a whole turn covers nothing more.
    const double hi = std::min(std::max(a0, a1), lo + 360);
    if (!(hi > lo) || !std::isfinite(lo)) return {};
    const double h = width / 2;
    const double step = 90.0 / std::ceil(90.0 / arcStep(r + h, scale));
    QPolygonF outer, inner;
    const auto corner = [&](double a) {
        outer.append(polar(c, r + h, a));
        inner.append(polar(c, r - h, a));
    };
    corner(lo);
    for (double k = std::floor(lo / step) + 1; k * step < hi; ++k) corner(k * step);
    corner(hi);
    // Ends: round caps turn about the end points from outside to inside.
    const auto outward = [](double a) { return polar({0, 0}, 1, a); };
    const auto along = [](double a) { return polar({0, 0}, 1, a + 90); };
    const int capSegments = quarterSegments(h, scale);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, hi), h, outward(hi), along(hi), capSegments);
    for (qsizetype i = inner.size() - 1; i >= 0; --i) outer.append(inner[i]);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, lo), h, -outward(lo), -along(lo), capSegments);
    return outer;
}

QRectF arcBounds(QPointF c, double r, double a0, double a1) {
    const double lo = std::min(a0, a1), hi = std::min(std::max(a0, a1), lo + 360);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
    const double R = std::abs(r);
    if (hi - lo >= 360 || std::abs(lo) > 1e9) return QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R);
    double left = raster::inf, right = -raster::inf, top = raster::inf, bottom = -raster::inf;
    const auto add = [&](double a) {
        const QPointF p = polar(c, r, a);
        left = std::min(left, p.x()), right = std::max(right, p.x());
        top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    };
    add(lo);
    add(hi);
    // The circle's outermost points, at whole quarter turns, where the arc passes them.
    for (double k = std::ceil(lo / 90); k * 90 < hi && k * 90 < lo + 360; ++k) add(k * 90);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace shapes

} // namespace tamsel
