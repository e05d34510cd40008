#include "render/band_fill.h"

#include "layout/layout.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace tamsel {

namespace {

// Qt's rasteriser splits a translucent fill across threads from 96 spans on;
// the estimate of spans is rough, so bands aim lower.
constexpr double maxSpans = 80;
// It also walks every edge of a shape once per band of about twenty rows it
// renders: edges are cut to at most this many device rows, and tall opaque
// shapes with many points go in bands of their own.
constexpr double maxEdgeRows = 16;
constexpr qsizetype manyPoints = 48;
constexpr int opaqueRows = 32;
// Taller than this (a device of unknown size), shapes go whole.
constexpr int maxBandedRows = 1 << 15;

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

// cos and sin of i/n of a quarter turn, i = 0…n.
const QList<QPointF> &quarterTable(int n) {
    static thread_local QList<QList<QPointF>> tables(65);
    QList<QPointF> &t = tables[n];
    if (t.isEmpty())
        for (int i = 0; i <= n; ++i) {
            const double a = std::numbers::pi / 2 * i / n;
            t.append(QPointF(std::cos(a), std::sin(a)));
        }
    return t;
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
double arcStep(double r, double scale) {
    const double rd = r * scale;
    return rd <= 0.1 ? 90 : std::min(90.0, 2 * std::acos(1 - 0.1 / rd) * 180 / std::numbers::pi);
}

// Cuts a polygon at the lines y = cuts[i] (x = cuts[i] across columns) into
// the bands between them in one pass: each band gets what clipping to it
// alone gives. Runs outside a band leave edges there and back along its
// border; they cover nothing.
void split(const QPolygonF &in, bool columns, const std::vector<double> &cuts, std::vector<QPolygonF> &bands) {
    const int count = int(cuts.size()) - 1;
    if (int(bands.size()) < count) bands.resize(size_t(count));
    for (int k = 0; k < count; ++k) bands[size_t(k)].clear();
    const auto along = [columns](QPointF p) { return columns ? p.x() : p.y(); };
    // -1 before the first line, count past the last.
    const auto band = [&](QPointF p) {
        return int(std::upper_bound(cuts.begin(), cuts.end(), along(p)) - cuts.begin()) - 1;
    };
    const auto add = [&](int k, QPointF p) {
        if (k >= 0 && k < count) bands[size_t(k)].append(p);
    };
    QPointF a = in.last();
    int ka = band(a);
    for (const QPointF &b : in) {
        const int kb = band(b);
        // Every line crossed ends one band's piece and starts the next one's.
        const auto cross = [&](int j) { return a + (b - a) * ((cuts[size_t(j)] - along(a)) / (along(b) - along(a))); };
        for (int j = ka + 1; j <= kb; ++j) {
            add(j - 1, cross(j));
            add(j, cross(j));
        }
        for (int j = ka; j > kb; --j) {
            add(j, cross(j));
            add(j - 1, cross(j));
        }
        add(kb, b);
        a = b;
        ka = kb;
    }
}

// Roughly the spans Qt's rasteriser makes of each device row from `top` on:
// one per pixel an edge crosses, and half of one per edge for the inside
// between edges; an edge's pixels are taken as spread evenly over its rows.
// Horizontal edges make none.
void addRowSpans(const QPolygonF &shape, const QTransform &t, int top, std::vector<double> &rows) {
    const int count = int(rows.size());
    // Differences from row to row, summed up at the end.
    rows.push_back(0);
    // Plain truncation is far cheaper than floor, and exact past the offset.
    const auto floorOf = [](double v) { return double(qint64(v + 0x1p30)) - 0x1p30; };
    const auto device = [&t](QPointF p) { return QPointF(p.x() * t.m11() + t.dx(), p.y() * t.m22() + t.dy()); };
    QPointF a = device(shape.last());
    for (const QPointF &s : shape) {
        QPointF p = a, q = device(s);
        a = q;
        if (p.y() == q.y()) continue;
        if (p.y() > q.y()) std::swap(p, q);
        const double r0 = floorOf(p.y()), r1 = -floorOf(-q.y());
        const double perRow = (std::abs(floorOf(q.x()) - floorOf(p.x())) + r1 - r0) / (r1 - r0) + 0.5;
        rows[size_t(std::clamp(r0 - top, 0.0, double(count)))] += perRow;
        rows[size_t(std::clamp(r1 - top, 0.0, double(count)))] -= perRow;
    }
    rows.pop_back();
    for (int i = 1; i < count; ++i) rows[size_t(i)] += rows[size_t(i - 1)];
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
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double len = std::hypot(d.x(), d.y());
        normals.append(QPointF(-d.y() / len, d.x() / len));
    }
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

QPolygonF segment(QPointF a, QPointF b, double width) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0)) return {};
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    return oriented(QPolygonF{a + n, b + n, b - n, a - n});
}

QPolygonF arcBand(QPointF c, double r, double a0, double a1, double width, bool roundCaps, double scale) {
    // The band is the same whichever way round the arc runs. It follows the
    // cubic pieces of arcPath, as Qt's own stroke of that path does.
    const double lo = std::min(a0, a1), hi = std::max(a0, a1);
    QPainterPath path = arcPath(c, r, lo, hi);
    // A whole turn, which arcPath leaves empty: the four quarters Qt strokes a circle with.
    if (path.elementCount() < 2 && hi > lo) {
        path = arcPath(c, r, lo, lo + 180);
        path.connectPath(arcPath(c, r, lo + 180, hi));
    }
    const int pieces = (path.elementCount() - 1) / 3;
    const double h = width / 2;
    const int n = std::max(1, int(std::ceil((hi - lo) / pieces / arcStep(r + h, scale))));
    QPolygonF outer, inner;
    outer.reserve(pieces * n + 1 + (roundCaps ? 4 * quarterSegments(h, scale) + 2 : 0));
    inner.reserve(pieces * n + 1);
    for (int k = 0; k < pieces; ++k) {
        const QPointF p0 = path.elementAt(3 * k), p1 = path.elementAt(3 * k + 1), p2 = path.elementAt(3 * k + 2),
                      p3 = path.elementAt(3 * k + 3);
        for (int i = k ? 1 : 0; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const QPointF at = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            const QPointF d = (p1 - p0) * (u * u) + (p2 - p1) * (2 * u * t) + (p3 - p2) * (t * t);
            // Outwards: the direction of growing angles turned a quarter back.
            const QPointF out = QPointF(d.y(), -d.x()) * (h / std::hypot(d.x(), d.y()));
            outer.append(at + out);
            inner.append(at - out);
        }
    }
    if (pieces == 0) return {};
    // Ends: round caps turn about the end points from outside to inside.
    const auto outward = [](double a) { return polar({0, 0}, 1, a); };
    const auto along = [](double a) { return polar({0, 0}, 1, a + 90); };
    const int capSegments = quarterSegments(h, scale);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, hi), h, outward(hi), along(hi), capSegments);
    for (qsizetype i = inner.size() - 1; i >= 0; --i) outer.append(inner[i]);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, lo), h, -outward(lo), -along(lo), capSegments);
    return outer;
}

QPolygonF joined(const QList<QPolygonF> &shapes) {
    // Each shape goes in over a bridge from the nearest point found of those
    // before it, so that the bridges between touching shapes stay short: every
    // row a bridge crosses costs the rasteriser as much as a real edge.
    const auto nearest = [](const QPolygonF &poly, QPointF to) {
        qsizetype best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF d = poly[i] - to;
            if (const double distance = d.x() * d.x() + d.y() * d.y(); distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };
    QPolygonF out;
    for (const QPolygonF &s : shapes) {
        if (s.size() < 3) continue;
        if (out.isEmpty()) {
            out = s;
            continue;
        }
        const qsizetype i = nearest(out, s.first());
        const qsizetype j = nearest(s, out[i]);
        QPolygonF next;
        next.reserve(out.size() + s.size() + 2);
        next.append(out.cbegin(), out.cbegin() + i + 1);
        next.append(s.cbegin() + j, s.cend());
        next.append(s.cbegin(), s.cbegin() + j + 1);
        next.append(out.cbegin() + i, out.cend());
        out.swap(next);
    }
    return out;
}

} // namespace shapes

// ---- BandFill ----

BandFill::BandFill(QPainter &painter) : _p(painter), _t(painter.deviceTransform()) {
    constexpr double huge = 1e9;
    _device = QRectF(-huge, -huge, 2 * huge, 2 * huge);
    _banded = _t.type() <= QTransform::TxScale && _t.m11() > 0 && _t.m22() > 0;
    _scale = _banded ? _t.m22() : std::sqrt(std::abs(_t.determinant()));
    if (!(_scale > 0)) _scale = 1;
    const QPaintDevice *d = painter.device();
    // Images and pixmaps measure themselves in device pixels; for other
    // devices only a clip tells what can show.
    const bool sized = d && (d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap);
    if (sized) _device = QRectF(0, 0, d->width(), d->height());
    if (painter.hasClipping()) _device &= _t.mapRect(painter.clipBoundingRect());
    _visible = sized && _banded ? _t.inverted().mapRect(_device) : QRectF(-huge, -huge, 2 * huge, 2 * huge);
    if (painter.hasClipping()) _visible &= painter.clipBoundingRect();
}

void BandFill::fill(const QPolygonF &shape, const QColor &color, Qt::FillRule rule) const {
    if (shape.size() < 3 || color.alpha() == 0) return;
    const QRectF dev = _t.mapRect(shape.boundingRect());
    // Not a number anywhere (a hand-edited file) leaves nothing to draw.
    if (!(std::isfinite(dev.left()) && std::isfinite(dev.right()) && std::isfinite(dev.top())
          && std::isfinite(dev.bottom())))
        return;
    if (dev.right() < _device.left() || dev.left() > _device.right() || dev.bottom() < _device.top()
        || dev.top() > _device.bottom())
        return;
    _p.setPen(Qt::NoPen);
    _p.setBrush(color);
    if (!_banded) {
        _p.drawPolygon(shape, rule);
        return;
    }
    const int top = int(std::max(std::floor(dev.top()), _device.top()));
    const int bottom = int(std::min(std::ceil(dev.bottom()), _device.bottom()));
    if (bottom <= top) return;
    // A device of unknown size, and a shape reaching far over it: not worth cutting.
    if (bottom - top > maxBandedRows) {
        _draw(shape, rule);
        return;
    }
    // Kept between fills: a paint makes thousands of them.
    static thread_local std::vector<int> rowCuts;
    static thread_local std::vector<double> rows, spans, cuts;
    static thread_local std::vector<QPolygonF> bands, pieces;
    rowCuts.assign(1, top);
    spans.clear();
    // Opaque fills are written directly, without the threads; only tall ones
    // with many points are cut, each band then holding only its own points.
    const bool opaque = color.alpha() == 255 && _p.opacity() >= 1
        && _p.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (opaque) {
        if (shape.size() < manyPoints || bottom - top <= 2 * opaqueRows) {
            _draw(shape, rule);
            return;
        }
        for (int y = top + opaqueRows; y < bottom; y += opaqueRows) rowCuts.push_back(y);
        rowCuts.push_back(bottom);
        spans.assign(rowCuts.size() - 1, 0.0);
    } else {
        rows.assign(size_t(bottom - top), 0.0);
        addRowSpans(shape, _t, top, rows);
        for (int y = top; y < bottom;) {
            double sum = rows[size_t(y - top)];
            while (++y < bottom && sum + rows[size_t(y - top)] <= maxSpans) sum += rows[size_t(y - top)];
            rowCuts.push_back(y);
            spans.push_back(sum);
        }
        if (rowCuts.size() == 2 && dev.top() >= top && dev.bottom() <= bottom) {
            _draw(shape, rule);
            return;
        }
    }
    cuts.clear();
    for (int y : rowCuts) cuts.push_back((y - _t.dy()) / _t.m22());
    split(shape, false, cuts, bands);
    for (size_t k = 0; k < spans.size(); ++k) {
        if (bands[k].size() < 3) continue;
        if (spans[k] <= maxSpans) {
            _draw(bands[k], rule);
            continue;
        }
        // Rows too busy on their own (a near-horizontal stretch of a long
        // curve) go in columns, taking their spans as spread evenly.
        const QRectF b = _t.mapRect(bands[k].boundingRect());
        const int left = int(std::floor(b.left())), right = int(std::ceil(b.right()));
        const int step = std::max(1, int((right - left) / std::ceil(spans[k] / maxSpans)));
        cuts.clear();
        for (int x = left; x < right; x += step) cuts.push_back((x - _t.dx()) / _t.m11());
        cuts.push_back((right - _t.dx()) / _t.m11());
        split(bands[k], true, cuts, pieces);
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            if (pieces[i].size() >= 3) _draw(pieces[i], rule);
    }
}

void BandFill::_draw(const QPolygonF &shape, Qt::FillRule rule) const {
    const double limit = maxEdgeRows / _t.m22();
    QPointF a = shape.last();
    const bool tall = std::any_of(shape.cbegin(), shape.cend(), [&](QPointF b) {
        return std::abs(std::exchange(a, b).y() - b.y()) > limit;
    });
    if (!tall) {
        _p.drawPolygon(shape, rule);
        return;
    }
    QPolygonF cut;
    cut.reserve(shape.size() + 16);
    a = shape.last();
    for (const QPointF &b : shape) {
        const int pieces = int(std::ceil(std::abs(b.y() - a.y()) / limit));
        for (int k = 1; k < pieces; ++k) cut.append(a + (b - a) * (double(k) / pieces));
        cut.append(b);
        a = b;
    }
    _p.drawPolygon(cut, rule);
}

} // namespace tamsel
