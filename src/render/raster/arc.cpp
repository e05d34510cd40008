#include "render/shape_fill.h"

#include "render/raster/blend.h"
#include "render/raster/f4.h"
#include "render/raster/pixels.h"
#include "render/raster/arc_rows.h"
#include "render/raster/runs.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tamsel {

using namespace raster;

void ShapeFill::fillArc(QPointF c, double r, double a0, double a1, double width, bool roundCaps,
                        const QColor &color) const {
    if (_recording) {
        _record(ArcBand{c, r, a0, a1, width, roundCaps, color});
        return;
    }
    if (!_arc(c, r, a0, a1, width, roundCaps, color))
        fill(shapes::arcBand(c, r, a0, a1, width, roundCaps, _scale), color);
}

bool ShapeFill::_arc(QPointF center, double radius, double a0, double a1, double width, bool roundCaps,
                     const QColor &color) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    const double lo = std::min(a0, a1), span = std::min(std::abs(a1 - a0), 360.0);
    const double R = radius * s, pen = width * s / 2;
    if (color.alpha() == 0 || !(span > 0) || !std::isfinite(lo) || !(pen > 0) || !std::isfinite(R)) return true;
    const QPointF c = _p.deviceTransform().map(center);
    // Circles too large to step through keep the polygon.
    if (!finite(c) || std::abs(R) + pen > 1e5) return false;
    const ArcRows arc(c, R, lo, span);
    const double reach = pen + 0.5;
    roundCaps = roundCaps && !arc.whole;
    // Coverage of the four pixels from column x on, at height y from the
    // centre, as a pixel-wide box sees straight edges, or a pen narrower than the pixel.
    const float ox = float(0.5 - c.x()), fr = float(R), freach = float(reach), thin = float(2 * pen);
    const float n0x = float(arc.n0.x()), n0y = float(arc.n0.y()), n1x = float(arc.n1.x()), n1y = float(arc.n1.y());
    const std::pair<float, float> ends[2] = {{float(arc.e0.x()), float(arc.e0.y())}, {float(arc.e1.x()), float(arc.e1.y())}};
    const auto coverage = [&](int x, float y) {
        const F4 px = F4::ramp(float(x) + ox);
        F4 v = clamp01(min(freach - abs(sqrt(px * px + y * y) - fr), thin));
        if (arc.whole) return levels(v);
        const F4 in0 = clamp01(px * n0x + (y * n0y + 0.5f)), in1 = clamp01(px * n1x + (y * n1y + 0.5f));
        v = v * (arc.wide ? max(in0, in1) : min(in0, in1));
        if (roundCaps)
            for (const auto &[ex, ey] : ends)
                if (const float dy = y - ey; std::abs(dy) < freach) {
                    const F4 dx = px - ex;
                    v = max(v, clamp01(min(freach - sqrt(dx * dx + dy * dy), thin)));
                }
        return levels(v);
    };
    const auto [high, low] = arc.rows(reach);
    if (ceilInt(low) <= _clip.top() || floorInt(high) > _clip.bottom()) return true; // in another strip
    // Whole coverage lies between the circles half a pixel inside the pen's
    // edges, and half a pixel inside both ends (or either end, past half a turn).
    const double outer = R + reach, inner = R - reach, fullOuter = R + pen - 0.5, fullInner = R - pen + 0.5;
    // Pixels whose centres lie at or after (before) x from the centre.
    const double left = c.x() - 0.5;
    const auto firstPixel = [&](double x) { return ceilInt(left + x); };
    const auto lastPixel = [&](double x) { return floorInt(left + x); };
    const auto record = [&](RowRuns &out) {
        for (int y = out.top; y < out.bottom; ++y) {
            const double yc = y + 0.5 - c.y();
            if (std::abs(yc) >= outer) continue;
            Ranges<6> shape, full;
            arc.pieces(shape, yc, outer, std::max(inner, 0.0), 0.5);
            if (roundCaps) arc.ends(shape, yc, reach);
            // A pen of a pixel or two is all edge: no run of whole coverage is worth finding.
            if (pen >= 1.5 && fullOuter > std::abs(yc)) arc.pieces(full, yc, fullOuter, std::max(fullInner, 0.0), -0.5);
            out.startRow(y);
            const float fy = float(yc);
            const auto edge = [&](int from, int to) {
                if (from > to) return;
                quint8 *bytes = out.edge(from, to - from + 1);
                for (int x = from; x <= to; x += 4) {
                    const quint32 l = coverage(x, fy);
                    std::memcpy(bytes + (x - from), &l, 4);
                }
            };
            int done = _clip.left() - 1; // pixels up to here are recorded
            for (int i = 0; i < shape.n; ++i) {
                const Range &r = shape.r[i];
                int x = std::max({firstPixel(r.from), _clip.left(), done + 1});
                const int x1 = std::min(lastPixel(r.to), _clip.right());
                for (int j = 0; j < full.n; ++j) {
                    const int f0 = std::max(firstPixel(full.r[j].from), x), f1 = std::min(lastPixel(full.r[j].to), x1);
                    if (f0 > f1) continue;
                    edge(x, f0 - 1);
                    out.whole(f0, f1 - f0 + 1);
                    x = f1 + 1;
                }
                edge(x, x1);
                done = std::max(done, x1);
            }
        }
    };
    ShapeKey key;
    key << ShapeKind::arcRows << c.x() << c.y() << R << lo << span << pen << roundCaps;
    _blend(_rowRuns(key.bytes(), floorInt(high), ceilInt(low), 1, record), &color);
    return true;
}

} // namespace tamsel
