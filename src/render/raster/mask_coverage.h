#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPolygonF>

#include <vector>

namespace tamsel::raster {

// The coverage of a small shape, as a line of text, over the whole of its
// own few pixels. The same sums as the coverage sweep, but each edge piece
// adds into a row of numbers instead of a list of cells to sort: text has
// many short edges over few pixels, and the sort and the lists were most of
// its cost. Each row is then summed from left to right between the first
// and the last column an edge touched.
struct MaskRows {
    std::vector<float> sums; // (width + 2) per row, left at 0 between shapes
    std::vector<int> from, to; // per row, the columns edges touched

    // Writes the coverage (0…255, nonzero winding) of contours moved by shift
    // into width × height bytes, and per row the columns from which to which
    // it is not empty ({width, 0} for an empty row). Bytes outside those
    // columns are left as they were. The moved contours lie within
    // [0, width] × [0, height].
    void cover(const QList<QPolygonF> &contours, QPointF shift, int width, int height, uchar *coverage,
               QPair<int, int> *ink);

private:
    void addEdge(QPointF a, QPointF b, int width, int height);
};

} // namespace tamsel::raster
