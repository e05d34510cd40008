#include "render/shape_fill.h"

#include "render/raster/blend.h"
#include "render/raster/f4.h"
#include "render/raster/pixels.h"
#include "render/raster/arc_rows.h"
#include "render/raster/runs.h"

#include <QPainter>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace tamsel {

using namespace raster;

void ShapeFill::strokeRoute(const Route &route, const QList<RoutePen> &pens) const {
    if (_recording) {
        _record(RouteStroke{route, pens});
        return;
    }
    if (_route(route, pens)) return;
    for (const RoutePen &pen : pens) {
        QList<QPolygonF> parts;
        for (const QLineF &run : route.runs) parts.append(shapes::polylineStroke({run.p1(), run.p2()}, pen.width, _scale));
        for (const Route::Arc &a : route.arcs)
            parts.append(shapes::arcBand(a.center, a.radius, a.a0, a.a1, pen.width, true, _scale));
        fill(parts, pen.color);
    }
}

bool ShapeFill::_route(const Route &route, const QList<RoutePen> &pens) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    // Each pen's reach beyond the line and its coverage cap, as for arcs.
    struct Ink {
        float reach, thin;
    };
    QVarLengthArray<Ink, 4> inks;
    QVarLengthArray<QColor, 4> colors;
    double reach = 0; // the widest pen's
    for (const RoutePen &pen : pens) {
        const double half = pen.width * s / 2;
        if (pen.color.alpha() == 0 || !(half > 0) || !std::isfinite(half)) continue;
        inks.append({float(half + 0.5), float(2 * half)});
        colors.append(pen.color);
        reach = std::max(reach, half + 0.5);
    }
    // A straight run in device pixels: from a along u for length, n across
    // it; rows from top to bottom come within reach.
    struct Run {
        QPointF a, u, n;
        double length, top, bottom;
        Linear across, along; // x·n.x and x·u.x along a row
    };
    const QTransform t = _p.deviceTransform();
    QVarLengthArray<Run, 4> runs;
    QVarLengthArray<ArcRows, 4> arcs;
    QVarLengthArray<std::pair<double, double>, 4> arcRows; // from top to bottom within reach
    double high = inf, low = -inf;
    for (const QLineF &line : route.runs) {
        const QPointF a = t.map(line.p1()), b = t.map(line.p2());
        if (!finite(a) || !finite(b)) continue;
        // Pixels are measured from the ends in floats: ends too far away keep the polygons.
        if (std::max({std::abs(a.x()), std::abs(a.y()), std::abs(b.x()), std::abs(b.y())}) > 1e5) return false;
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const QPointF u = length > 0 ? (b - a) / length : QPointF(1, 0);
        runs.append({a, u, QPointF(-u.y(), u.x()), length, std::min(a.y(), b.y()) - reach, std::max(a.y(), b.y()) + reach,
                     Linear(-u.y()), Linear(u.x())});
        high = std::min(high, runs.last().top);
        low = std::max(low, runs.last().bottom);
    }
    for (const Route::Arc &arc : route.arcs) {
        const double lo = std::min(arc.a0, arc.a1), span = std::min(std::abs(arc.a1 - arc.a0), 360.0);
        const QPointF c = t.map(arc.center);
        const double R = arc.radius * s;
        if (!(span > 0) || !std::isfinite(lo) || !finite(c) || !std::isfinite(R)) continue;
        // Circles too large to step through keep the polygons.
        if (std::abs(R) + reach > 1e5) return false;
        arcs.append(ArcRows(c, std::abs(R), lo, span));
        const auto [top, bottom] = arcs.last().rows(reach);
        arcRows.append({top, bottom});
        high = std::min(high, top);
        low = std::max(low, bottom);
    }
    // Pieces are told apart by a bit each.
    if (runs.size() + arcs.size() > 32) return false;
    // A route wholly in rows beyond the clip (another strip's) costs no more than its bounds.
    if (inks.isEmpty() || high > low || ceilInt(low) <= _clip.top() || floorInt(high) > _clip.bottom()) return true;

    // The x (device) along row y within reach of a run.
    const auto runRange = [&](const Run &r, double y) {
        const double dy = y - r.a.y(), dyb = dy - r.u.y() * r.length;
        // Within reach of the line through the run, and level with it.
        const Range band = r.across.between(dy * r.n.y(), -reach, reach), along = r.along.between(dy * r.u.y(), 0, r.length);
        Range x{std::max(band.from, along.from), std::min(band.to, along.to)};
        // Round ends.
        for (const auto &[ex, ey] : {std::pair(0.0, dy), std::pair(r.u.x() * r.length, dyb)})
            if (std::abs(ey) < reach) {
                const double half = std::sqrt(reach * reach - ey * ey);
                x = x.hull({ex - half, ex + half});
            }
        return Range{x.from + r.a.x(), x.to + r.a.x()};
    };
    // Distances of the four pixels from column x on to the pieces flagged in `which`.
    const auto distance = [&](int x, double y, quint32 which) {
        const F4 px = F4::ramp(float(x) + 0.5f);
        F4 d = float(inf);
        for (; which; which &= which - 1) {
            const int k = std::countr_zero(which);
            if (k < runs.size()) {
                const Run &r = runs[k];
                const F4 dx = px - float(r.a.x());
                const float dy = float(y - r.a.y());
                const F4 along = max(min(dx * float(r.u.x()) + dy * float(r.u.y()), float(r.length)), 0.0f);
                const F4 ex = dx - along * float(r.u.x()), ey = F4(dy) - along * float(r.u.y());
                d = min(d, sqrt(ex * ex + ey * ey));
                continue;
            }
            const ArcRows &a = arcs[k - runs.size()];
            const F4 rx = px - float(a.c.x());
            const float ry = float(y - a.c.y());
            const F4 ring = abs(sqrt(rx * rx + ry * ry) - float(a.R));
            if (a.whole) {
                d = min(d, ring);
                continue;
            }
            // Off the arc's ends the nearest point is an end.
            const F4 in0 = rx * float(a.n0.x()) + ry * float(a.n0.y()), in1 = rx * float(a.n1.x()) + ry * float(a.n1.y());
            const F4 within = a.wide ? max(in0, in1) : min(in0, in1);
            if (allAtLeast0(within)) {
                d = min(d, ring);
                continue;
            }
            const F4 dx0 = rx - float(a.e0.x()), dx1 = rx - float(a.e1.x());
            const float dy0 = ry - float(a.e0.y()), dy1 = ry - float(a.e1.y());
            const F4 end = sqrt(min(dx0 * dx0 + dy0 * dy0, dx1 * dx1 + dy1 * dy1));
            d = min(d, pick(within, ring, end));
        }
        return d;
    };

    // Columns of a row, and the pieces within reach of them.
    struct Columns {
        int first, last;
        quint32 pieces;
    };
    const auto record = [&](RowRuns &out) {
        std::vector<Columns> row; // kept from row to row, with its room
        for (int y = out.top; y < out.bottom; ++y) {
            const double yc = y + 0.5;
            row.clear();
            // Pixels whose centres lie within the range.
            const auto add = [&](Range r, int piece) {
                const int first = std::max(ceilInt(r.from - 0.5), _clip.left());
                const int last = std::min(floorInt(r.to - 0.5), _clip.right());
                if (first <= last) row.push_back({first, last, 1u << piece});
            };
            for (qsizetype k = 0; k < runs.size(); ++k)
                if (runs[k].top < yc && yc < runs[k].bottom) add(runRange(runs[k], yc), int(k));
            for (qsizetype k = 0; k < arcs.size(); ++k) {
                const ArcRows &a = arcs[k];
                const double y = yc - a.c.y();
                if (yc <= arcRows[k].first || yc >= arcRows[k].second) continue;
                Ranges<8> r;
                a.pieces(r, y, a.R + reach, std::max(a.R - reach, 0.0), 0);
                a.ends(r, y, reach);
                for (int i = 0; i < r.n; ++i) add({r.r[i].from + a.c.x(), r.r[i].to + a.c.x()}, int(runs.size() + k));
            }
            if (row.empty()) continue;
            // Overlapping columns go as one, near all the pieces of either.
            std::sort(row.begin(), row.end(), [](const Columns &u, const Columns &v) { return u.first < v.first; });
            qsizetype n = 0;
            for (const Columns &c : row) {
                if (n > 0 && c.first <= row[n - 1].last + 1) {
                    row[n - 1].last = std::max(row[n - 1].last, c.last);
                    row[n - 1].pieces |= c.pieces;
                } else {
                    row[n++] = c;
                }
            }
            out.startRow(y);
            for (qsizetype i = 0; i < n; ++i) {
                const int count = row[i].last - row[i].first + 1, stride = RowRuns::padded(count);
                quint8 *bytes = out.edge(row[i].first, count);
                for (int x = row[i].first; x <= row[i].last; x += 4) {
                    const F4 d = distance(x, yc, row[i].pieces);
                    for (qsizetype k = 0; k < inks.size(); ++k) {
                        const quint32 l = levels(min(inks[k].reach - d, inks[k].thin));
                        std::memcpy(bytes + k * stride + (x - row[i].first), &l, 4);
                    }
                }
            }
        }
    };
    ShapeKey key;
    key << ShapeKind::routeRows << double(runs.size()) << double(arcs.size());
    for (const Run &r : runs) key << r.a.x() << r.a.y() << r.u.x() << r.u.y() << r.length;
    for (const ArcRows &a : arcs) key << a.c.x() << a.c.y() << a.R << a.lo << a.span;
    for (const Ink &ink : inks) key << ink.reach << ink.thin;
    _blend(_rowRuns(key.bytes(), floorInt(high), ceilInt(low), int(inks.size()), record), colors.data());
    return true;
}

} // namespace tamsel
