#include "render/raster/coverage.h"

#include "render/raster/pixels.h"

namespace tamsel::raster {

namespace {

// Adds a piece of an edge that lies across the clip's columns (device
// pixels), clipped to its rows. Coordinates are then not negative, so
// truncation is the floor.
void addPiece(Rows &rows, QPointF a, QPointF b, const QRect &clip) {
    if (a.y() == b.y()) return;
    float dir = 1;
    if (a.y() > b.y()) {
        std::swap(a, b);
        dir = -1;
    }
    const double top = std::max(a.y(), double(clip.top())), bottom = std::min(b.y(), clip.bottom() + 1.0);
    if (top >= bottom) return;
    const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    const double left = clip.left(), right = clip.right() + 1.0;
    const auto xAt = [&](double y) { return std::clamp(a.x() + (y - a.y()) * dxdy, left, right); };
    double y0 = top, x0 = xAt(top);
    for (int row = int(top); y0 < bottom; ++row) {
        const double y1 = std::min(bottom, row + 1.0);
        const double x1 = xAt(y1);
        const float dy = float((y1 - y0) * dir);
        std::vector<Cell> &cells = rows.at(row);
        const double lo = std::min(x0, x1), hi = std::max(x0, x1);
        const int first = int(lo);
        int last = int(hi);
        if (last > first && last == hi) --last; // a piece ending on a pixel's edge stays out of it
        if (first == last) {
            cells.push_back({first, dy, float(dy * ((x0 + x1) / 2 - first))});
        } else {
            // Along a straight piece the height is shared out in proportion to the width.
            const double perUnit = dy / (hi - lo);
            double x = lo;
            for (int i = first; i <= last; ++i) {
                const double next = std::min(hi, i + 1.0);
                const double h = (next - x) * perUnit;
                cells.push_back({i, float(h), float(h * ((x + next) / 2 - i))});
                x = next;
            }
        }
        y0 = y1;
        x0 = x1;
    }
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
    if (n == 3 && cuts[1] > cuts[2]) std::swap(cuts[1], cuts[2]);
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i) {
        QPointF p = a + (b - a) * cuts[i - 1], q = a + (b - a) * cuts[i];
        const double mid = (p.x() + q.x()) / 2;
        if (mid >= right) continue;
        if (mid <= left) p.rx() = q.rx() = left;
        addPiece(rows, p, q, clip);
    }
}

std::optional<QRectF> boundsOf(const QList<QPolygonF> &contours) {
    double top = std::numeric_limits<double>::infinity(), bottom = -top, left = top, right = -top;
    for (const QPolygonF &contour : contours)
        for (const QPointF &p : contour) {
            if (!finite(p)) return std::nullopt;
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace tamsel::raster
