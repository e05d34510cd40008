#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tamsel::test {

// The largest difference of the three colour channels.
inline int distance(const QColor &a, const QColor &b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// `over` at `alpha` painted on `under`.
inline QColor blend(const QColor &under, QRgb over, double alpha) {
    const QColor o = QColor::fromRgb(over);
    auto mix = [alpha](int u, int v) { return int(std::lround(u + (v - u) * alpha)); };
    return QColor(mix(under.red(), o.red()), mix(under.green(), o.green()), mix(under.blue(), o.blue()));
}

} // namespace tamsel::test
