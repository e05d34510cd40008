/*
 * Works out, for the recorded shape values, the logical box each lies in and how far its pen
 * reaches past that box, and cuts a polyline into runs, each carrying the directions of the runs
 * on either side.
 */
#include "render/raster/primitives.h"

#include "render/shape_fill.h"

#include <algorithm>

namespace tamsel {

QRectF ArcBand::bounds() const { return shapes::arcBounds(center, radius, a0, a1); }

QRectF Rings::bounds() const {
    double outer = 0;
    // The absolute value covers a negative outer radius. The box is a square about the centre with
    // the largest one as half its side. With no rings it is empty at the centre.
    for (const Ring &r : rings) outer = std::max(outer, std::abs(r.outer));
    return QRectF(center - QPointF(outer, outer), center + QPointF(outer, outer));
}

QRectF RouteStroke::bounds() const {
    QRectF r;
    for (const QLineF &run : route.runs) r |= QRectF(run.p1(), run.p2()).normalized();
    for (const Route::Arc &a : route.arcs) r |= shapes::arcBounds(a.center, a.radius, a.a0, a.a1);
    return r;
}

double RouteStroke::reach() const {
    double reach = 0;
    // Every pen strokes the same route, so the widest one sets how far ink reaches.
    for (const RoutePen &pen : pens) reach = std::max(reach, std::abs(pen.width) / 2);
    return reach;
}

QList<PolylineRun> Polyline::parts() const {
    QList<PolylineRun> runs;
    const qsizetype n = points.size();
    runs.reserve(std::max<qsizetype>(n - 1, 0));
    for (qsizetype i = 0; i + 1 < n; ++i) {
        PolylineRun run{width, color, points[i], points[i + 1], std::nullopt, std::nullopt};
        // Three points give two runs: the first has only after, the second only before. The line's
        // ends have no normal, so caps are drawn there.
        if (i > 0) run.before = shapes::leftNormal(points[i - 1], points[i]);
        if (i + 2 < n) run.after = shapes::leftNormal(points[i + 1], points[i + 2]);
        runs.append(run);
    }
    return runs;
}

} // namespace tamsel
