#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamsel::raster {

constexpr double inf = std::numeric_limits<double>::infinity();

// Whole numbers below and above v, far quicker than std::floor and std::ceil
// where the processor has no instruction for them; v is clamped to what
// pixels can be (and not a number to the lowest).
inline int floorInt(double v) {
    v = v > -1e9 ? std::min(v, 1e9) : -1e9;
    const int i = int(v);
    return i - (v < i);
}
inline int ceilInt(double v) {
    v = v > -1e9 ? std::min(v, 1e9) : -1e9;
    const int i = int(v);
    return i + (v > i);
}

// Not a number anywhere (a hand-edited file) leaves nothing to draw.
inline bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Where along a row a shape lies; nothing when from ≥ to.
struct Range {
    double from, to;
    bool empty() const { return !(from < to); }
    // The smallest range holding both.
    Range hull(Range o) const {
        if (o.empty()) return *this;
        return empty() ? o : Range{std::min(from, o.from), std::max(to, o.to)};
    }
};

// k·x + c for x along a row, to find where it lies between bounds; the
// division is done once for all the rows.
struct Linear {
    double inverse = 0; // of k; 0 when k is
    Linear() = default;
    explicit Linear(double k) : inverse(std::abs(k) < 1e-12 ? 0 : 1 / k) {}
    // The x for which lo ≤ k·x + c ≤ hi.
    Range between(double c, double lo, double hi) const {
        if (inverse == 0) return lo <= c && c <= hi ? Range{-inf, inf} : Range{inf, -inf};
        const double u = (lo - c) * inverse, v = (hi - c) * inverse;
        return {std::min(u, v), std::max(u, v)};
    }
};

// Ranges along a row, sorted by their start; at most N of them.
template <int N> struct Ranges {
    Range r[N];
    int n = 0;
    // Adds the overlap of a and b, when there is one.
    void add(Range a, Range b) {
        const Range m{std::max(a.from, b.from), std::min(a.to, b.to)};
        if (m.empty() || n == N) return;
        int i = n++;
        for (; i > 0 && r[i - 1].from > m.from; --i) r[i] = r[i - 1];
        r[i] = m;
    }
};

} // namespace tamsel::raster
