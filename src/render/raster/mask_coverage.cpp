#include "render/raster/mask_coverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamsel::raster {

namespace {
constexpr size_t kKeptSums = 1 << 20;
} // namespace

void MaskRows::addEdge(QPointF a, QPointF b, int width, int height) {
    if (a.y() == b.y()) return;
    float dir = 1;
    if (a.y() > b.y()) {
        std::swap(a, b);
        dir = -1;
    }
    const double top = std::max(a.y(), 0.0), bottom = std::min(b.y(), double(height));
    if (top >= bottom) return;
    const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    const auto xAt = [&](double y) { return std::clamp(a.x() + (y - a.y()) * dxdy, 0.0, double(width)); };
    const size_t stride = size_t(width) + 2;
    double y0 = top, x0 = xAt(top);
    for (int row = int(top); y0 < bottom; ++row) {
        const double y1 = std::min(bottom, row + 1.0);
        const double x1 = xAt(y1);
        const float dy = float((y1 - y0) * dir);
        float *sum = sums.data() + size_t(row) * stride;
        const double lo = std::min(x0, x1), hi = std::max(x0, x1);
        const int first = int(lo);
        int last = int(hi);
        if (last > first && last == hi) --last; // a piece ending on a pixel's edge stays out of it
        // A pixel takes its pieces' cover less their area; the area counts from the next pixel on.
        const auto add = [&](int x, float cover, float area) {
            sum[x] += cover - area;
            sum[x + 1] += area;
        };
        if (first == last) {
            add(first, dy, float(dy * ((x0 + x1) / 2 - first)));
        } else {
            // Along a straight piece the height is shared out in proportion to the width.
            const double perUnit = dy / (hi - lo);
            double x = lo;
            for (int i = first; i <= last; ++i) {
                const double next = std::min(hi, i + 1.0);
                const double h = (next - x) * perUnit;
                add(i, float(h), float(h * ((x + next) / 2 - i)));
                x = next;
            }
        }
        from[size_t(row)] = std::min(from[size_t(row)], first);
        to[size_t(row)] = std::max(to[size_t(row)], last + 2);
        y0 = y1;
        x0 = x1;
    }
}

void MaskRows::cover(const QList<QPolygonF> &contours, QPointF shift, int width, int height, uchar *coverage,
                     QPair<int, int> *ink) {
    const size_t stride = size_t(width) + 2;
    if (sums.size() < stride * size_t(height)) sums.resize(stride * size_t(height), 0.0f);
    from.assign(size_t(height), width + 2);
    to.assign(size_t(height), 0);
    for (const QPolygonF &contour : contours) {
        if (contour.size() < 3) continue;
        QPointF a = contour.last() + shift;
        for (const QPointF &p : contour) {
            const QPointF b = p + shift;
            addEdge(std::exchange(a, b), b, width, height);
        }
    }
    for (int y = 0; y < height; ++y) {
        float *sum = sums.data() + size_t(y) * stride;
        uchar *out = coverage + qsizetype(y) * width;
        int first = width, last = 0;
        float winding = 0;
        const int end = to[size_t(y)];
        for (int x = from[size_t(y)]; x < end; ++x) {
            winding += std::exchange(sum[x], 0.0f);
            if (x >= width) continue;
            const int c = int(std::min(std::abs(winding), 1.0f) * 255 + 0.5f);
            out[x] = uchar(c);
            if (c) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        ink[y] = {first, last};
    }
    // The room a label zoomed far in took is not kept for the small ones after it.
    if (sums.size() > kKeptSums) sums = {};
}

} // namespace tamsel::raster
