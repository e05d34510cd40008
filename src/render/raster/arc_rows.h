#pragma once

#include "layout/layout.h"
#include "render/raster/pixels.h"

#include <QPointF>

#include <cmath>
#include <utility>

namespace tamsel::raster {

// An arc in device pixels, by rows: radius R about c, from angle lo on
// through span degrees (0° at twelve o'clock, clockwise).
struct ArcRows {
    QPointF c;
    double R = 0, lo = 0, span = 0;
    bool whole = false, wide = false;
    QPointF n0, n1; // across each end ray from the centre, into the arc
    QPointF e0, e1; // the ends, from the centre
    Linear side0, side1; // x·n.x along a row

    ArcRows() = default;
    ArcRows(QPointF centre, double radius, double from, double degrees)
        : c(centre), R(radius), lo(from), span(degrees), whole(degrees >= 360), wide(degrees > 180) {
        const QPointF u0 = polar({0, 0}, 1, lo), u1 = polar({0, 0}, 1, lo + span);
        n0 = QPointF(-u0.y(), u0.x());
        n1 = QPointF(u1.y(), -u1.x());
        e0 = u0 * R;
        e1 = u1 * R;
        side0 = Linear(n0.x());
        side1 = Linear(n1.x());
    }

    // The device rows from which to which anything lies within reach of the
    // arc: between its ends, and past the top or bottom of the circle when it
    // runs through 0° or 180°.
    std::pair<double, double> rows(double reach) const {
        const auto through = [&](double a) { return whole || std::fmod(std::fmod(a - lo, 360) + 360, 360) <= span; };
        double high = std::min(e0.y(), e1.y()), low = std::max(e0.y(), e1.y());
        if (through(0)) high = -std::abs(R);
        if (through(180)) low = std::abs(R);
        return {c.y() + high - reach, c.y() + low + reach};
    }

    // The pieces of the row at height y from the centre between circles
    // (radii outer and inner, the latter 0 for none) and within the ends,
    // each beyond its edge by m. x is from the centre too.
    template <int N> void pieces(Ranges<N> &out, double y, double outer, double inner, double m) const {
        const double xo = std::sqrt(outer * outer - y * y);
        const double xi = inner > std::abs(y) ? std::sqrt(inner * inner - y * y) : 0;
        const int rings = xi > 0 ? 2 : 1;
        const Range ring[2] = {{-xo, rings == 2 ? -xi : xo}, {xi, xo}};
        if (whole) {
            for (int i = 0; i < rings; ++i) out.add(ring[i], {-inf, inf});
            return;
        }
        // The side of each end ray that holds the arc: x·n.x + y·n.y ≥ −m.
        const Range h0 = side0.between(y * n0.y(), -m, inf), h1 = side1.between(y * n1.y(), -m, inf);
        for (int i = 0; i < rings; ++i) {
            if (wide) {
                out.add(ring[i], h0);
                out.add(ring[i], h1);
            } else {
                out.add(ring[i], {std::max(h0.from, h1.from), std::min(h0.to, h1.to)});
            }
        }
    }

    // The discs of radius reach about the ends, for round caps.
    template <int N> void ends(Ranges<N> &out, double y, double reach) const {
        if (whole) return;
        for (const QPointF e : {e0, e1})
            if (const double dy = y - e.y(); std::abs(dy) < reach) {
                const double half = std::sqrt(reach * reach - dy * dy);
                out.add({e.x() - half, e.x() + half}, {-inf, inf});
            }
    }
};

} // namespace tamsel::raster
