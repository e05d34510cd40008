#pragma once

#include "render/raster/fingerprint.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace tamsel::raster {

// Rows of a shape recorded beyond the ones a paint needs, so that strips
// whose border moves a little still find it.
constexpr int kRowRunMargin = 64;

// What places a shape in device pixels, as bytes to look its runs up by.
struct ShapeKey {
    QVarLengthArray<double, 32> values;
    ShapeKey &operator<<(double v) {
        values.append(v);
        return *this;
    }
    ShapeKey &operator<<(ShapeKind kind) { return *this << double(kind); }
    QByteArray bytes() const {
        return QByteArray(reinterpret_cast<const char *>(values.constData()), values.size() * qsizetype(sizeof(double)));
    }
};

// A shape's coverage along device rows: runs of pixels each at a level of its
// own (a byte per pixel for each ink, padded to whole quads), or whole.
struct RowRuns {
    struct Run {
        int x, n;
        qsizetype levels; // where the run's levels start; -1 for whole coverage
    };
    int top = 0, bottom = 0; // the rows recorded
    int inks = 1;
    std::vector<qsizetype> rows; // each row's first run, and one past the last row's
    std::vector<Run> runs;
    std::vector<quint8> levels;

    static int padded(int n) { return (n + 3) & ~3; }
    void reset(int from, int to, int inkCount) {
        top = from;
        bottom = std::max(to, from);
        inks = inkCount;
        rows.clear();
        runs.clear();
        levels.clear();
    }
    // Runs from here on are row y's.
    void startRow(int y) {
        while (qsizetype(rows.size()) <= y - top) rows.push_back(qsizetype(runs.size()));
    }
    // Room for the levels of n pixels from x on, for each ink in turn.
    quint8 *edge(int x, int n) {
        runs.push_back({x, n, qsizetype(levels.size())});
        levels.resize(levels.size() + size_t(inks * padded(n)));
        return levels.data() + runs.back().levels;
    }
    void whole(int x, int n) { runs.push_back({x, n, -1}); }
    qsizetype bytes() const {
        return qsizetype(sizeof(RowRuns) + rows.size() * sizeof(qsizetype) + runs.size() * sizeof(Run) + levels.size());
    }
};

// What a pass over rows wrote, to write again: per row, in order, spans of a
// colour blended over, pixels set as they are, and up to four pixels of a
// colour blended at levels of their own.
struct PixelRuns {
    enum class Kind : quint8 { span, pixels, quad };
    struct Op {
        int x, n;
        quint32 color, data; // data: the levels of a quad, where the pixels start
        Kind kind;
    };
    int top = 0, bottom = 0; // the rows recorded
    std::vector<qsizetype> rows; // each row's first op, and one past the last row's
    std::vector<Op> ops;
    std::vector<quint32> pixels;

    void startRow(int y) {
        while (qsizetype(rows.size()) <= y - top) rows.push_back(qsizetype(ops.size()));
    }
    void span(int x, int n, quint32 color) { ops.push_back({x, n, color, 0, Kind::span}); }
    void quad(int x, int n, quint32 color, quint32 levels) { ops.push_back({x, n, color, levels, Kind::quad}); }
    // Room for n pixels from x on.
    quint32 *set(int x, int n) {
        ops.push_back({x, n, 0, quint32(pixels.size()), Kind::pixels});
        pixels.resize(pixels.size() + size_t(n));
        return pixels.data() + ops.back().data;
    }
    void reset(int from, int to) {
        top = from;
        bottom = std::max(to, from);
        rows.clear();
        ops.clear();
        pixels.clear();
    }
};

} // namespace tamsel::raster
