#pragma once

#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tamsel::raster {

// The coverage sweep: the exact area of each pixel a shape covers, found
// from the pieces of its edges that cross the pixel.

// Where an edge piece lies in one pixel of a row: `cover` is its signed height,
// `area` that height times how far into the pixel it runs on average. The
// winding of a point is the sum of `cover` over the pieces to its left, so a
// pixel's coverage is that sum over the pixels before it, plus cover − area
// for its own pieces; their area passes on to the next pixel.
struct Cell {
    int x;
    float cover;
    float area;
};

// Walks the edge from a to b through the pixels within [left, right] ×
// [top, bottom] (device pixels, not negative, so truncation is the floor);
// x outside is clamped onto the sides. For each row it crosses, row(r, first,
// last) names the columns its piece touches and returns where that piece's
// cells go: cell(x, cover, area) in the terms of Cell.
template <typename RowSink>
void walkEdge(QPointF a, QPointF b, double left, double top, double right, double bottom, RowSink &&row) {
    if (a.y() == b.y()) return;
    float dir = 1;
    if (a.y() > b.y()) {
        std::swap(a, b);
        dir = -1;
    }
    top = std::max(a.y(), top);
    bottom = std::min(b.y(), bottom);
    if (top >= bottom) return;
    const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    const auto xAt = [&](double y) { return std::clamp(a.x() + (y - a.y()) * dxdy, left, right); };
    double y0 = top, x0 = xAt(top);
    for (int r = int(top); y0 < bottom; ++r) {
        const double y1 = std::min(bottom, r + 1.0);
        const double x1 = xAt(y1);
        const float dy = float((y1 - y0) * dir);
        const double lo = std::min(x0, x1), hi = std::max(x0, x1);
        const int first = int(lo);
        int last = int(hi);
        if (last > first && last == hi) --last; // a piece ending on a pixel's edge stays out of it
        auto &&cell = row(r, first, last);
        if (first == last) {
            cell(first, dy, float(dy * ((x0 + x1) / 2 - first)));
        } else {
            // Along a straight piece the height is shared out in proportion to the width.
            const double perUnit = dy / (hi - lo);
            double x = lo;
            for (int i = first; i <= last; ++i) {
                const double next = std::min(hi, i + 1.0);
                const double h = (next - x) * perUnit;
                cell(i, float(h), float(h * ((x + next) / 2 - i)));
                x = next;
            }
        }
        y0 = y1;
        x0 = x1;
    }
}

// Cells of the rows a shape touches, kept between fills: a paint makes thousands of them.
struct Rows {
    std::vector<std::vector<Cell>> cells;
    int top = 0;

    void start(int first, int count) {
        top = first;
        if (int(cells.size()) < count) cells.resize(size_t(count));
    }
    std::vector<Cell> &at(int y) { return cells[size_t(y - top)]; }
};

// Adds the edge from a to b (device pixels): what lies left of the clip
// counts along its left side, for it covers every pixel to its right; what
// lies right of it covers none.
void addEdge(Rows &rows, QPointF a, QPointF b, const QRect &clip);

// The bounds of contours, or nothing when a point is not a number.
std::optional<QRectF> boundsOf(const QList<QPolygonF> &contours);

// Hands one row's cells on as runs of pixels of one coverage (0…255) within
// the clip's columns, clearing them.
template <typename Span>
void sweep(std::vector<Cell> &cells, const QRect &clip, Qt::FillRule rule, Span &&span) {
    std::sort(cells.begin(), cells.end(), [](const Cell &u, const Cell &v) { return u.x < v.x; });
    const auto coverage = [rule](float winding) {
        float a = std::abs(winding);
        if (rule == Qt::OddEvenFill) {
            a = std::fmod(a, 2.0f);
            if (a > 1) a = 2 - a;
        }
        return int(std::min(a, 1.0f) * 255 + 0.5f);
    };
    float winding = 0;
    int x = clip.left();
    const auto run = [&](int end) {
        if (end > x)
            if (const int c = coverage(winding)) span(x, end - x, c);
    };
    for (size_t k = 0; k < cells.size();) {
        const int cx = cells[k].x;
        if (cx > clip.right()) break;
        float cover = 0, area = 0;
        for (; k < cells.size() && cells[k].x == cx; ++k) {
            cover += cells[k].cover;
            area += cells[k].area;
        }
        run(cx);
        winding += cover - area;
        if (const int c = coverage(winding)) span(cx, 1, c);
        winding += area;
        x = cx + 1;
    }
    // Up to the clip's edge when the shape runs on beyond it.
    run(clip.right() + 1);
    cells.clear();
}

// Rasterises contours given in device pixels, moved by shift, within clip,
// whose left and top are not negative, handing each row's runs of one
// coverage to span(y, x, n, coverage). bounds are the moved contours'.
template <typename Span>
void rasterise(Rows &rows, const QList<QPolygonF> &device, QPointF shift, const QRectF &bounds, const QRect &clip,
               Qt::FillRule rule, Span &&span) {
    if (bounds.right() <= clip.left() || bounds.left() >= clip.right() + 1 || bounds.bottom() <= clip.top()
        || bounds.top() >= clip.bottom() + 1)
        return;
    const int first = int(std::max(std::floor(bounds.top()), double(clip.top())));
    const int last = int(std::min(std::ceil(bounds.bottom()), clip.bottom() + 1.0));
    rows.start(first, last - first);
    for (const QPolygonF &contour : device) {
        if (contour.size() < 3) continue;
        QPointF a = contour.last() + shift;
        for (const QPointF &p : contour) {
            const QPointF b = p + shift;
            addEdge(rows, std::exchange(a, b), b, clip);
        }
    }
    for (int y = first; y < last; ++y)
        if (std::vector<Cell> &cells = rows.at(y); !cells.empty())
            sweep(cells, clip, rule, [&](int x, int n, int c) { span(y, x, n, c); });
}

} // namespace tamsel::raster
