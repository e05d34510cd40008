/*
 * Feeds the coverage sweep's rows with the edges of a shape, cut to the clip's columns, and finds
 * the bounds of contours. addEdge cuts an edge where it crosses the clip's left and right sides,
 * drops the pieces right of the clip and lays those left of it along the left side; addPiece then
 * walks each piece into its rows' cells.
 */
#include "render/raster/coverage.h"

#include "render/raster/pixels.h"

namespace tamsel::raster {

namespace {

// Adds a piece of an edge that lies across the clip's columns (device
// pixels), clipped to its rows.
void addPiece(Rows &rows, QPointF a, QPointF b, const QRect &clip) {
    // The row callback hands back the sink for that row's cells; the columns the piece touches go
    // unused here.
    walkEdge(a, b, clip.left(), clip.top(), clip.right() + 1.0, clip.bottom() + 1.0, [&rows](int row, int, int) {
        std::vector<Cell> &cells = rows.at(row);
        return [&cells](int x, float cover, float area) { cells.push_back({x, cover, area}); };
    });
}

} // namespace

void addEdge(Rows &rows, QPointF a, QPointF b, const QRect &clip) {
    if (a.y() == b.y()) return;
    const double left = clip.left(), right = clip.right() + 1.0;
    // Where along the edge it crosses the sides, in order.
    double cuts[4] = {0};
    int n = 1;
    for (const double side : {left, right})
        if ((a.x() - side) * (b.x() - side) < 0) cuts[n++] = (side - a.x()) / (b.x() - a.x());
    // With both sides crossed, the cut fractions are put in order along the edge: a.x = −5, b.x =
    // 15 and sides 0 and 10 give cuts 0, 0.25, 0.75 and 1.
    if (n == 3 && cuts[1] > cuts[2]) std::swap(cuts[1], cuts[2]);
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i) {
        QPointF p = a + (b - a) * cuts[i - 1], q = a + (b - a) * cuts[i];
        const double mid = (p.x() + q.x()) / 2;
        if (mid >= right) continue;
        // A piece left of the clip keeps its height but lies on the left side, so the pixels to
        // its right still count its winding.
        if (mid <= left) p.rx() = q.rx() = left;
        addPiece(rows, p, q, clip);
    }
}

std::optional<QRectF> boundsOf(const QList<QPolygonF> &contours) {
    double top = std::numeric_limits<double>::infinity(), bottom = -top, left = top, right = -top;
    for (const QPolygonF &contour : contours)
        for (const QPointF &p : contour) {
            // Any coordinate that is not finite gives no bounds at all.
            if (!finite(p)) return std::nullopt;
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace tamsel::raster
