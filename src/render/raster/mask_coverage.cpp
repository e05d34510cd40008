#include "render/raster/mask_coverage.h"

#include "render/raster/coverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamsel::raster {

namespace {
constexpr size_t kKeptSums = 1 << 20;
} // namespace

void MaskRows::addEdge(QPointF a, QPointF b, int width, int height) {
    const size_t stride = size_t(width) + 2;
    // Most pieces of a glyph's outline lie within one pixel: their one cell
    // is added straight away, as the walk would add it.
    const double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    const double lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
    if (top >= 0 && bottom <= height && lo >= 0 && hi <= width && top < bottom) {
        const int row = int(top), first = int(lo);
        if (bottom <= row + 1 && hi <= first + 1) {
            const float dy = float(b.y() > a.y() ? bottom - top : top - bottom);
            from[size_t(row)] = std::min(from[size_t(row)], first);
            to[size_t(row)] = std::max(to[size_t(row)], first + 2);
            float *sum = sums.data() + size_t(row) * stride;
            const float area = float(dy * ((a.x() + b.x()) / 2 - first));
            sum[first] += dy - area;
            sum[first + 1] += area;
            return;
        }
    }
    walkEdge(a, b, 0.0, 0.0, double(width), double(height), [&](int row, int first, int last) {
        from[size_t(row)] = std::min(from[size_t(row)], first);
        to[size_t(row)] = std::max(to[size_t(row)], last + 2);
        // A pixel takes its pieces' cover less their area; the area counts from the next pixel on.
        float *sum = sums.data() + size_t(row) * stride;
        return [sum](int x, float cover, float area) {
            sum[x] += cover - area;
            sum[x + 1] += area;
        };
    });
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
