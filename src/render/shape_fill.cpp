#include "render/shape_fill.h"

#include "layout/layout.h"

#include <QCache>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tamsel {

namespace {

double signedArea(const QPolygonF &p) {
    double a = 0;
    for (qsizetype i = 0, n = p.size(); i < n; ++i) {
        const QPointF u = p[i], v = p[(i + 1) % n];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return a / 2;
}

QPolygonF oriented(QPolygonF p) {
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// Segments per quarter circle so that the chords stay within a tenth of a device pixel.
int quarterSegments(double radius, double scale) {
    const double r = radius * scale;
    if (r <= 0.1) return 1;
    return std::clamp(int(std::ceil(std::numbers::pi / 2 / std::acos(1 - 0.1 / r))), 1, 64);
}

// cos and sin of i/n of a quarter turn, i = 0…n.
const QList<QPointF> &quarterTable(int n) {
    static thread_local QList<QList<QPointF>> tables(65);
    QList<QPointF> &t = tables[n];
    if (t.isEmpty())
        for (int i = 0; i <= n; ++i) {
            const double a = std::numbers::pi / 2 * i / n;
            t.append(QPointF(std::cos(a), std::sin(a)));
        }
    return t;
}

// Quarter k (0: from +x towards +y, clockwise on screen) of the circle about c.
void appendQuarter(QPolygonF &out, QPointF c, double r, int k, int n) {
    for (const QPointF &v : quarterTable(n)) {
        switch (k & 3) {
        case 0: out.append(QPointF(c.x() + v.x() * r, c.y() + v.y() * r)); break;
        case 1: out.append(QPointF(c.x() - v.y() * r, c.y() + v.x() * r)); break;
        case 2: out.append(QPointF(c.x() - v.x() * r, c.y() - v.y() * r)); break;
        default: out.append(QPointF(c.x() + v.y() * r, c.y() - v.x() * r)); break;
        }
    }
}

// Half a turn about c from the unit vector `from` through the unit vector
// `through` (at right angles to it) to -from.
void appendHalfTurn(QPolygonF &out, QPointF c, double r, QPointF from, QPointF through, int n) {
    const QList<QPointF> &t = quarterTable(n);
    for (int i = 0; i <= 2 * n; ++i) {
        // Past the quarter: cos(90° + x) = -sin x, sin(90° + x) = cos x.
        const QPointF v = i <= n ? t[i] : QPointF(-t[i - n].y(), t[i - n].x());
        out.append(c + (from * v.x() + through * v.y()) * r);
    }
}

// Degrees per chord that keep a circle of radius r within a tenth of a device pixel.
// At most 16384 chords a quarter turn: only circles tens of millions of pixels
// across (a zoom typed into a file) need more, and would take all memory.
double arcStep(double r, double scale) {
    const double rd = r * scale;
    return rd <= 0.1 ? 90 : std::clamp(2 * std::acos(1 - 0.1 / rd) * 180 / std::numbers::pi, 90.0 / 16384, 90.0);
}

} // namespace

// ---- Shapes ----

namespace shapes {

QPolygonF roundedRect(const QRectF &rect, double radius, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    if (!(rr > 0)) return QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const int n = quarterSegments(rr, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    appendQuarter(out, {r.left() + rr, r.top() + rr}, rr, 2, n);
    appendQuarter(out, {r.right() - rr, r.top() + rr}, rr, 3, n);
    appendQuarter(out, {r.right() - rr, r.bottom() - rr}, rr, 0, n);
    appendQuarter(out, {r.left() + rr, r.bottom() - rr}, rr, 1, n);
    return out;
}

QPolygonF roundedOutline(const QRectF &rect, double radius, double width, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    const double h = width / 2;
    QPolygonF out = roundedRect(r.adjusted(-h, -h, h, h), rr + h, scale);
    const QRectF inner = r.adjusted(h, h, -h, -h);
    if (inner.width() > 0 && inner.height() > 0) {
        // The hole, run the other way and reached over a bridge from the outer edge.
        const QPolygonF hole = roundedRect(inner, std::max(rr - h, 0.0), scale);
        out.append(out.first());
        out.append(hole.first());
        for (qsizetype i = hole.size() - 1; i >= 0; --i) out.append(hole[i]);
    }
    return out;
}

QPolygonF disc(QPointF center, double radius, double scale) {
    const int n = quarterSegments(radius, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    for (int k = 0; k < 4; ++k) appendQuarter(out, center, radius, k, n);
    return out;
}

QPolygonF polylineStroke(QList<QPointF> points, double width, double scale) {
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const double h = width / 2;
    if (points.size() < 2) return points.isEmpty() ? QPolygonF() : disc(points.first(), h, scale);
    const qsizetype n = points.size();
    QList<QPointF> normals; // left of each segment
    normals.reserve(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double len = std::hypot(d.x(), d.y());
        normals.append(QPointF(-d.y() / len, d.x() / len));
    }
    // Offset of vertex i on the left side: the mitre point of its two segments.
    auto offset = [&](qsizetype i) {
        if (i == 0) return normals.first() * h;
        if (i == n - 1) return normals.last() * h;
        const QPointF a = normals[i - 1], b = normals[i];
        const double dot = a.x() * b.x() + a.y() * b.y();
        return dot > -0.5 ? (a + b) * (h / (1 + dot)) : b * h;
    };
    // The direction a segment runs in, from its left normal.
    const auto forward = [](QPointF normal) { return QPointF(normal.y(), -normal.x()); };
    const int segments = quarterSegments(h, scale);
    QPolygonF out;
    out.reserve(2 * n + 4 * segments + 2);
    for (qsizetype i = 0; i < n; ++i) out.append(points[i] + offset(i));
    appendHalfTurn(out, points.last(), h, normals.last(), forward(normals.last()), segments);
    for (qsizetype i = n - 1; i >= 0; --i) out.append(points[i] - offset(i));
    appendHalfTurn(out, points.first(), h, -normals.first(), -forward(normals.first()), segments);
    return oriented(out);
}

QPolygonF segment(QPointF a, QPointF b, double width) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0)) return {};
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    return oriented(QPolygonF{a + n, b + n, b - n, a - n});
}

QPolygonF arcBand(QPointF c, double r, double a0, double a1, double width, bool roundCaps, double scale) {
    // The band is the same whichever way round the arc runs. Its corners lie
    // on the circles at whole steps of angle, the same for any piece of the
    // circle: an arc cut short where the device ends (a strip of the canvas,
    // say) keeps exactly the edges of the whole arc.
    const double lo = std::min(a0, a1);
    // More than a whole turn covers nothing more.
    const double hi = std::min(std::max(a0, a1), lo + 360);
    if (!(hi > lo) || !std::isfinite(lo)) return {};
    const double h = width / 2;
    const double step = 90.0 / std::ceil(90.0 / arcStep(r + h, scale));
    QPolygonF outer, inner;
    const auto corner = [&](double a) {
        outer.append(polar(c, r + h, a));
        inner.append(polar(c, r - h, a));
    };
    corner(lo);
    for (double k = std::floor(lo / step) + 1; k * step < hi; ++k) corner(k * step);
    corner(hi);
    // Ends: round caps turn about the end points from outside to inside.
    const auto outward = [](double a) { return polar({0, 0}, 1, a); };
    const auto along = [](double a) { return polar({0, 0}, 1, a + 90); };
    const int capSegments = quarterSegments(h, scale);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, hi), h, outward(hi), along(hi), capSegments);
    for (qsizetype i = inner.size() - 1; i >= 0; --i) outer.append(inner[i]);
    if (roundCaps) appendHalfTurn(outer, polar(c, r, lo), h, -outward(lo), -along(lo), capSegments);
    return outer;
}

} // namespace shapes

// ---- Rasterising ----

namespace {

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
bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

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

// Adds the edge from a to b (device pixels): what lies left of the clip
// counts along its left side, for it covers every pixel to its right; what
// lies right of it covers none.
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

// x × a / 255 for each byte of x, rounded to the nearest.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a + 0x800080;
    t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + 0x800080;
    x = (x + ((x >> 8) & 0xff00ff)) & 0xff00ff00;
    return x | t;
}

#ifdef __SSE2__
// x × a / 255 in each 16-bit lane, rounded as byteMul rounds it.
inline __m128i mul255(__m128i x, __m128i a) {
    x = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// byteMul of four pixels at once, each channel in a 16-bit lane.
inline __m128i byteMul4(__m128i x, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(mul255(_mm_unpacklo_epi8(x, zero), a), mul255(_mm_unpackhi_epi8(x, zero), a));
}
#endif

// Four numbers, one for each of four pixels side by side: the coverage of
// the shapes computed from distances goes four pixels at a time.
#ifdef __SSE2__
struct F4 {
    __m128 v;
    F4(float a) : v(_mm_set1_ps(a)) {} // NOLINT: a number stands for four alike
    explicit F4(__m128 a) : v(a) {}
    // a, a + 1, a + 2, a + 3
    static F4 ramp(float a) { return F4(_mm_setr_ps(a, a + 1, a + 2, a + 3)); }
    friend F4 operator+(F4 a, F4 b) { return F4(_mm_add_ps(a.v, b.v)); }
    friend F4 operator-(F4 a, F4 b) { return F4(_mm_sub_ps(a.v, b.v)); }
    friend F4 operator*(F4 a, F4 b) { return F4(_mm_mul_ps(a.v, b.v)); }
    friend F4 min(F4 a, F4 b) { return F4(_mm_min_ps(a.v, b.v)); }
    friend F4 max(F4 a, F4 b) { return F4(_mm_max_ps(a.v, b.v)); }
    friend F4 abs(F4 a) { return F4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
    friend F4 sqrt(F4 a) { return F4(_mm_sqrt_ps(a.v)); }
    friend F4 clamp01(F4 a) { return F4(_mm_min_ps(_mm_max_ps(a.v, _mm_setzero_ps()), _mm_set1_ps(1))); }
    float first() const { return _mm_cvtss_f32(v); }
    static F4 load(const float *in) { return F4(_mm_loadu_ps(in)); }
    void store(float *out) const { _mm_storeu_ps(out, v); }
    // The lanes cut to whole numbers.
    void truncated(int (&out)[4]) const { _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_cvttps_epi32(v)); }
    friend bool allAtLeast0(F4 a) { return _mm_movemask_ps(_mm_cmpge_ps(a.v, _mm_setzero_ps())) == 0xf; }
    // a where test ≥ 0, else b.
    friend F4 pick(F4 test, F4 a, F4 b) {
        const __m128 m = _mm_cmpge_ps(test.v, _mm_setzero_ps());
        return F4(_mm_or_ps(_mm_and_ps(m, a.v), _mm_andnot_ps(m, b.v)));
    }
    // Coverages 0…1 as levels 0…255, rounded, a byte for each pixel in turn.
    friend quint32 levels(F4 a) {
        __m128i i = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamp01(a).v, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
        i = _mm_packs_epi32(i, i);
        return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(i, i)));
    }
};
#else
struct F4 {
    std::array<float, 4> v;
    F4(float a) : v{a, a, a, a} {} // NOLINT: a number stands for four alike
    template <typename Op> static F4 each(Op op) {
        F4 r(0);
        for (int i = 0; i < 4; ++i) r.v[size_t(i)] = op(i);
        return r;
    }
    static F4 ramp(float a) { return each([&](int i) { return a + float(i); }); }
    friend F4 operator+(F4 a, F4 b) { return each([&](int i) { return a.v[i] + b.v[i]; }); }
    friend F4 operator-(F4 a, F4 b) { return each([&](int i) { return a.v[i] - b.v[i]; }); }
    friend F4 operator*(F4 a, F4 b) { return each([&](int i) { return a.v[i] * b.v[i]; }); }
    friend F4 min(F4 a, F4 b) { return each([&](int i) { return std::min(a.v[i], b.v[i]); }); }
    friend F4 max(F4 a, F4 b) { return each([&](int i) { return std::max(a.v[i], b.v[i]); }); }
    friend F4 abs(F4 a) { return each([&](int i) { return std::abs(a.v[i]); }); }
    friend F4 sqrt(F4 a) { return each([&](int i) { return std::sqrt(a.v[i]); }); }
    friend F4 clamp01(F4 a) { return each([&](int i) { return std::clamp(a.v[i], 0.0f, 1.0f); }); }
    float first() const { return v[0]; }
    static F4 load(const float *in) { return each([&](int i) { return in[i]; }); }
    void store(float *out) const { std::copy(v.begin(), v.end(), out); }
    void truncated(int (&out)[4]) const {
        for (size_t i = 0; i < 4; ++i) out[i] = int(v[i]);
    }
    friend bool allAtLeast0(F4 a) { return std::all_of(a.v.begin(), a.v.end(), [](float x) { return x >= 0; }); }
    friend F4 pick(F4 test, F4 a, F4 b) { return each([&](int i) { return test.v[i] >= 0 ? a.v[i] : b.v[i]; }); }
    friend quint32 levels(F4 a) {
        quint32 r = 0;
        for (int i = 0; i < 4; ++i) r |= quint32(std::clamp(a.v[i], 0.0f, 1.0f) * 255 + 0.5f) << (8 * i);
        return r;
    }
};
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Long runs of translucent pixels, most of what a bar chart blends, go eight
// at a time where the processor can.
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Blends the leading multiple of eight of n pixels as src + pixel × keep / 255
// (byteMul4's rounding); returns how many it did.
__attribute__((target("avx2"))) int blendAvx2(quint32 *pixels, int n, quint32 src, quint32 keep, quint32 opaqueBits) {
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80), k = _mm256_set1_epi16(short(keep));
    const __m256i s = _mm256_set1_epi32(int(src)), o = _mm256_set1_epi32(int(opaqueBits));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *p = reinterpret_cast<__m256i *>(pixels + i);
        const __m256i d = _mm256_loadu_si256(p);
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), k), half);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), k), half);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(p, _mm256_or_si256(_mm256_add_epi32(_mm256_packus_epi16(lo, hi), s), o));
    }
    return i;
}
#endif

// Source-over of a premultiplied colour at a coverage of 0…255.
struct Blender {
    quint32 color;
    quint32 opaqueBits; // alpha forced on in an image without it

    static Blender of(const QColor &color, double opacity, quint32 opaqueBits) {
        const QColor c = opacity < 1 ? QColor::fromRgbF(color.redF(), color.greenF(), color.blueF(),
                                                        color.alphaF() * float(opacity))
                                     : color;
        return {qPremultiply(c.rgba()), opaqueBits};
    }

    void pixel(quint32 &p, int coverage) const {
        const quint32 src = coverage >= 255 ? color : byteMul(color, quint32(coverage));
        p = (src + byteMul(p, 255 - qAlpha(src))) | opaqueBits;
    }

    // Blends up to four pixels, each at its own coverage: byte i of levels
    // for pixel i. With room for four, the ones past n are read and written
    // back as they were.
    void quad(quint32 *pixels, int n, quint32 levels, bool room) const {
#ifdef __SSE2__
        if (n == 4 || room) {
            if (n < 4) levels &= (1u << (8 * n)) - 1;
            const __m128i zero = _mm_setzero_si128();
            // Each pixel's level in its four channel lanes.
            const __m128i l = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(levels)), zero);
            const __m128i l2 = _mm_unpacklo_epi16(l, l);
            const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
            const __m128i slo = mul255(c, _mm_unpacklo_epi32(l2, l2)), shi = mul255(c, _mm_unpackhi_epi32(l2, l2));
            const __m128i all = _mm_set1_epi16(255);
            const auto keep = [&](__m128i s) { return _mm_sub_epi16(all, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff)); };
            auto *p = reinterpret_cast<__m128i *>(pixels);
            const __m128i d = _mm_loadu_si128(p);
            const __m128i lo = _mm_add_epi16(slo, mul255(_mm_unpacklo_epi8(d, zero), keep(slo)));
            const __m128i hi = _mm_add_epi16(shi, mul255(_mm_unpackhi_epi8(d, zero), keep(shi)));
            _mm_storeu_si128(p, _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(opaqueBits))));
            return;
        }
#endif
        for (int i = 0; i < n; ++i, levels >>= 8)
            if (levels & 0xff) pixel(pixels[i], int(levels & 0xff));
    }

    void span(quint32 *pixels, int n, int coverage) const {
        const quint32 src = coverage >= 255 ? color : byteMul(color, quint32(coverage));
        const quint32 keep = 255 - qAlpha(src);
        if (keep == 0) {
            std::fill_n(pixels, n, src | opaqueBits);
            return;
        }
        int i = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasAvx2()) i = blendAvx2(pixels, n, src, keep, opaqueBits);
#endif
#ifdef __SSE2__
        const __m128i s4 = _mm_set1_epi32(int(src)), o4 = _mm_set1_epi32(int(opaqueBits));
        const __m128i k4 = _mm_set1_epi16(short(keep));
        for (; i + 4 <= n; i += 4) {
            auto *p = reinterpret_cast<__m128i *>(pixels + i);
            _mm_storeu_si128(p, _mm_or_si128(_mm_add_epi32(byteMul4(_mm_loadu_si128(p), k4), s4), o4));
        }
#endif
        for (; i < n; ++i) pixels[i] = (src + byteMul(pixels[i], keep)) | opaqueBits;
    }
};

constexpr double inf = std::numeric_limits<double>::infinity();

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

// An arc in device pixels, by rows: radius R about c, from angle lo on
// through span degrees (0° at twelve o'clock, clockwise).
struct ArcRows {
    QPointF c;
    double R = 0, lo = 0, span = 0;
    bool whole = false, wide = false;
    QPointF n0, n1; // across each end ray from the centre, into the arc
    QPointF e0, e1; // the ends, from the centre
    Linear side0, side1; // x·n.x along a row

    ArcRows() = default;
    ArcRows(QPointF centre, double radius, double from, double degrees)
        : c(centre), R(radius), lo(from), span(degrees), whole(degrees >= 360), wide(degrees > 180) {
        const QPointF u0 = polar({0, 0}, 1, lo), u1 = polar({0, 0}, 1, lo + span);
        n0 = QPointF(-u0.y(), u0.x());
        n1 = QPointF(u1.y(), -u1.x());
        e0 = u0 * R;
        e1 = u1 * R;
        side0 = Linear(n0.x());
        side1 = Linear(n1.x());
    }

    // The device rows from which to which anything lies within reach of the
    // arc: between its ends, and past the top or bottom of the circle when it
    // runs through 0° or 180°.
    std::pair<double, double> rows(double reach) const {
        const auto through = [&](double a) { return whole || std::fmod(std::fmod(a - lo, 360) + 360, 360) <= span; };
        double high = std::min(e0.y(), e1.y()), low = std::max(e0.y(), e1.y());
        if (through(0)) high = -std::abs(R);
        if (through(180)) low = std::abs(R);
        return {c.y() + high - reach, c.y() + low + reach};
    }

    // The pieces of the row at height y from the centre between circles
    // (radii outer and inner, the latter 0 for none) and within the ends,
    // each beyond its edge by m. x is from the centre too.
    template <int N> void pieces(Ranges<N> &out, double y, double outer, double inner, double m) const {
        const double xo = std::sqrt(outer * outer - y * y);
        const double xi = inner > std::abs(y) ? std::sqrt(inner * inner - y * y) : 0;
        const int rings = xi > 0 ? 2 : 1;
        const Range ring[2] = {{-xo, rings == 2 ? -xi : xo}, {xi, xo}};
        if (whole) {
            for (int i = 0; i < rings; ++i) out.add(ring[i], {-inf, inf});
            return;
        }
        // The side of each end ray that holds the arc: x·n.x + y·n.y ≥ −m.
        const Range h0 = side0.between(y * n0.y(), -m, inf), h1 = side1.between(y * n1.y(), -m, inf);
        for (int i = 0; i < rings; ++i) {
            if (wide) {
                out.add(ring[i], h0);
                out.add(ring[i], h1);
            } else {
                out.add(ring[i], {std::max(h0.from, h1.from), std::min(h0.to, h1.to)});
            }
        }
    }

    // The discs of radius reach about the ends, for round caps.
    template <int N> void ends(Ranges<N> &out, double y, double reach) const {
        if (whole) return;
        for (const QPointF e : {e0, e1})
            if (const double dy = y - e.y(); std::abs(dy) < reach) {
                const double half = std::sqrt(reach * reach - dy * dy);
                out.add({e.x() - half, e.x() + half}, {-inf, inf});
            }
    }
};

// A ring in device pixels: its middle circle, half its width (0 for a
// disc) and reach beyond its edges, as fillArc's pens have them.
struct RingInk {
    double R, half, reach;
    quint32 color;          // premultiplied
    float fR, freach, thin; // freach: for a disc, its edge and a half pixel

    static RingInk of(double inner, double outer, quint32 color) {
        const bool disc = inner == 0;
        const double R = disc ? outer : (inner + outer) / 2, half = disc ? 0 : (outer - inner) / 2;
        const double reach = disc ? 0.5 : half + 0.5;
        return {R, half, reach, color, float(R), float(disc ? R + reach : reach), float(2 * half)};
    }
    bool operator==(const RingInk &) const = default;

    // Coverage at distance rho from the centre.
    F4 coverage(F4 rho) const { return half > 0 ? clamp01(min(freach - abs(rho - fR), thin)) : clamp01(freach - rho); }
    // Whether it covers whole, in part or not at all the pixels at distance rho.
    bool reaches(double rho) const { return (half > 0 ? std::abs(rho - R) : rho - R) < reach; }
    bool whole(double rho) const { return (half > 0 ? std::abs(rho - R) : rho - R) <= half - 0.5; }
};

// Source over of premultiplied colours, in floats.
struct Mix {
    float r = 0, g = 0, b = 0, a = 0;
    void over(quint32 c, float coverage) {
        const float keep = 1 - qAlpha(c) / 255.0f * coverage;
        r = qRed(c) * coverage + r * keep;
        g = qGreen(c) * coverage + g * keep;
        b = qBlue(c) * coverage + b * keep;
        a = qAlpha(c) * coverage + a * keep;
    }
    quint32 argb() const {
        const auto level = [](float v) { return quint32(std::clamp(int(v + 0.5f), 0, 255)); };
        return level(a) << 24 | level(r) << 16 | level(g) << 8 | level(b);
    }
};

// Between two distances from the centre each ring covers a pixel whole, or
// nothing, or in part. A zone without parts is one colour, the rings over
// each other. Zones with parts next to each other go as one; over a ring
// that covers all of it whole and is opaque, their colour depends on the
// distance alone, and is looked up.
struct RingZone {
    double inner, outer;
    quint32 color = 0; // of the whole, premultiplied
    bool solid = true;
    QVarLengthArray<qsizetype, 4> parts;  // in a zone with parts, the rings that show
    QVarLengthArray<qsizetype, 4> opaque; // rings covering it whole and opaque
    std::vector<quint32> lookup;          // colours by distance, RingZones::steps to a pixel
};

struct RingZones {
    static constexpr int steps = 64; // lookups per pixel of distance
    std::vector<RingInk> inks;
    quint32 opaqueBits = 0;
    std::vector<RingZone> zones;
    std::vector<double> outer2; // each zone's outer radius squared
    std::vector<float> outer;   // and as it is, in floats, with three more to read four at a time

    RingZones() = default;
    RingZones(std::vector<RingInk> rings, quint32 bits) : inks(std::move(rings)), opaqueBits(bits) {
        // Coverage runs from none to whole between these distances, and back.
        std::vector<double> radii{0};
        for (const RingInk &ink : inks) {
            radii.push_back(std::max(ink.R - ink.reach, 0.0));
            radii.push_back(ink.R + ink.reach);
            if (ink.half > 0.5) {
                radii.push_back(ink.R - (ink.half - 0.5));
                radii.push_back(ink.R + (ink.half - 0.5));
            }
        }
        std::sort(radii.begin(), radii.end());
        radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
        std::vector<RingZone> parts(radii.size() - 1);
        std::vector<Mix> mixes(parts.size());
        for (size_t z = 0; z < parts.size(); ++z) parts[z].inner = radii[z], parts[z].outer = radii[z + 1];
        // Each ring in turn, over the zones it reaches.
        for (size_t k = 0; k < inks.size(); ++k) {
            const RingInk &ink = inks[k];
            const double nearest = ink.half > 0 ? std::max(ink.R - ink.reach, 0.0) : 0; // a disc reaches the centre
            const auto from = std::upper_bound(radii.begin(), radii.end(), nearest) - radii.begin() - 1;
            for (size_t z = size_t(std::max<qsizetype>(from, 0)); z < parts.size() && radii[z] < ink.R + ink.reach; ++z) {
                const double mid = (radii[z] + radii[z + 1]) / 2;
                if (!ink.reaches(mid)) continue;
                RingZone &zone = parts[z];
                const bool whole = ink.whole(mid);
                zone.solid = zone.solid && whole;
                zone.parts.append(qsizetype(k));
                if (!whole) continue;
                if (qAlpha(ink.color) == 255) zone.opaque.append(qsizetype(k));
                mixes[z].over(ink.color, 1);
            }
        }
        for (size_t z = 0; z < parts.size(); ++z) {
            RingZone &zone = parts[z];
            zone.color = mixes[z].argb();
            if (zone.solid || zones.empty() || zones.back().solid) {
                zones.push_back(std::move(zone));
                continue;
            }
            RingZone &last = zones.back();
            last.outer = zone.outer;
            for (const qsizetype k : zone.parts)
                if (!last.parts.contains(k)) last.parts.append(k);
            std::sort(last.parts.begin(), last.parts.end());
            last.opaque.erase(std::remove_if(last.opaque.begin(), last.opaque.end(),
                                             [&](qsizetype k) { return !zone.opaque.contains(k); }),
                              last.opaque.end());
        }
        for (const RingZone &zone : zones) {
            outer2.push_back(zone.outer * zone.outer);
            outer.push_back(float(zone.outer));
        }
        outer.resize(outer.size() + 3);
        for (RingZone &zone : zones) {
            if (zone.solid || zone.opaque.isEmpty() || (zone.outer - zone.inner) * steps > 4096) continue;
            // What lies under the last opaque ring does not show.
            zone.parts.erase(zone.parts.begin(), std::find(zone.parts.begin(), zone.parts.end(), zone.opaque.last()));
            zone.lookup.resize(size_t(std::ceil((zone.outer - zone.inner) * steps)) + 1);
            for (size_t i = 0; i < zone.lookup.size(); ++i) {
                const F4 rho = float(zone.inner + (double(i) + 0.5) / steps);
                Mix mix;
                for (const qsizetype k : zone.parts) mix.over(inks[size_t(k)].color, inks[size_t(k)].coverage(rho).first());
                zone.lookup[i] = mix.argb() | opaqueBits;
            }
        }
    }
};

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

// Rasterises contours given in device pixels within clip, whose left and top
// are not negative, handing each row's runs of one coverage to span(y, x, n, coverage).
template <typename Span>
void rasterise(const QList<QPolygonF> &device, const QRectF &bounds, const QRect &clip, Qt::FillRule rule,
               Span &&span) {
    if (bounds.right() <= clip.left() || bounds.left() >= clip.right() + 1 || bounds.bottom() <= clip.top()
        || bounds.top() >= clip.bottom() + 1)
        return;
    static thread_local Rows rows;
    const int first = int(std::max(std::floor(bounds.top()), double(clip.top())));
    const int last = int(std::min(std::ceil(bounds.bottom()), clip.bottom() + 1.0));
    rows.start(first, last - first);
    for (const QPolygonF &contour : device) {
        if (contour.size() < 3) continue;
        QPointF a = contour.last();
        for (const QPointF &b : contour) addEdge(rows, std::exchange(a, b), b, clip);
    }
    for (int y = first; y < last; ++y)
        if (std::vector<Cell> &cells = rows.at(y); !cells.empty())
            sweep(cells, clip, rule, [&](int x, int n, int c) { span(y, x, n, c); });
}

// The bounds of contours, or nothing when a point is not a number.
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

// Rows of a shape recorded beyond the ones a paint needs, so that strips
// whose border moves a little still find it; and the bytes kept per thread.
constexpr int kRowRunMargin = 64;
constexpr qsizetype kRowRunBytes = 24 << 20;
constexpr qsizetype kSeenShapes = 1 << 14;

// What places a shape in device pixels, as bytes to look its runs up by.
struct ShapeKey {
    QVarLengthArray<double, 32> values;
    ShapeKey &operator<<(double v) {
        values.append(v);
        return *this;
    }
    QByteArray bytes() const {
        return QByteArray(reinterpret_cast<const char *>(values.constData()), values.size() * qsizetype(sizeof(double)));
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

} // namespace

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

// ---- ShapeFill ----

ShapeFill::ShapeFill(QPainter &painter) : _p(painter) {
    constexpr double huge = 1e9;
    const QTransform t = painter.deviceTransform();
    _scale = t.type() <= QTransform::TxScale ? std::abs(t.m22()) : std::sqrt(std::abs(t.determinant()));
    if (!(_scale > 0)) _scale = 1;
    QPaintDevice *d = painter.device();
    QRectF device(-huge, -huge, 2 * huge, 2 * huge);
    // Images and pixmaps measure themselves in device pixels; for other
    // devices only a clip tells what can show.
    if (d && (d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap))
        device = QRectF(0, 0, d->width(), d->height());
    const bool rectClip = !painter.hasClipping() || painter.clipRegion().rectCount() <= 1;
    if (painter.hasClipping()) device &= t.mapRect(painter.clipBoundingRect());
    bool invertible = false;
    const QTransform toLogical = t.inverted(&invertible);
    _visible = invertible && device.width() < huge ? toLogical.mapRect(device) : QRectF(-huge, -huge, 2 * huge, 2 * huge);
    if (painter.hasClipping()) _visible &= painter.clipBoundingRect();

    // Pixels are written directly into an image of one the blending above
    // serves, unless a clip of several pieces or a copy of the image that
    // shares its pixels stands in the way.
    if (d && d->devType() == QInternal::Image && rectClip) {
        auto *image = static_cast<QImage *>(d);
        const QImage::Format f = image->format();
        if ((f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32) && image->isDetached()) {
            _bits = image->bits();
            _stride = image->bytesPerLine();
            _width = image->width();
            _height = image->height();
            _opaqueBits = f == QImage::Format_RGB32 ? 0xff000000u : 0;
            // A pixel counts as inside the clip when its centre is.
            const QRectF c = device & QRectF(image->rect());
            _clip = QRect(QPoint(int(std::lround(c.left())), int(std::lround(c.top()))),
                          QPoint(int(std::lround(c.right())) - 1, int(std::lround(c.bottom())) - 1));
        }
    }
}

void ShapeFill::fillRoundedRect(const QRectF &rect, double radius, const QColor &color) const {
    if (!_roundedRect(rect, radius, 0, color)) fill(shapes::roundedRect(rect, radius, _scale), color);
}

void ShapeFill::strokeRoundedRect(const QRectF &rect, double radius, double width, const QColor &color) const {
    if (!_roundedRect(rect, radius, width, color)) fill(shapes::roundedOutline(rect, radius, width, _scale), color);
}

double ShapeFill::_uniformScale() const {
    const QTransform t = _p.deviceTransform();
    if (!direct() || t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0)) return 0;
    return t.m11();
}

const RowRuns &ShapeFill::_rowRuns(const QByteArray &key, int top, int bottom, int inks,
                                  const std::function<void(RowRuns &)> &record) const {
    static thread_local QCache<QByteArray, RowRuns> kept(kRowRunBytes);
    // Shapes are kept when they are painted a second time: while the view
    // zooms, nothing is.
    static thread_local QSet<size_t> seen;
    static thread_local RowRuns scratch; // recorded here, its room kept
    // The columns recorded are the clip's, so they place the shape too.
    ShapeKey place;
    place << _clip.left() << _clip.right() << inks;
    const QByteArray k = key + place.bytes();
    const int from = std::max(top, _clip.top()), to = std::min(bottom, _clip.bottom() + 1);
    static const RowRuns none;
    if (from >= to) return none;
    if (const RowRuns *r = kept.object(k); r && r->top <= from && to <= r->bottom) return *r;
    scratch.reset(std::max({top, from - kRowRunMargin, 0}), std::min({bottom, to + kRowRunMargin, _height}), inks);
    record(scratch);
    scratch.startRow(scratch.bottom);
    const size_t hash = qHash(k);
    const qsizetype cost = scratch.bytes();
    if (!seen.contains(hash)) {
        if (seen.size() >= kSeenShapes) seen.clear();
        seen.insert(hash);
        return scratch;
    }
    if (cost > kept.maxCost()) return scratch;
    auto *runs = new RowRuns(scratch);
    kept.insert(k, runs, cost);
    return *runs;
}

void ShapeFill::_blend(const RowRuns &runs, const QColor *colors) const {
    QVarLengthArray<Blender, 4> blenders;
    for (int i = 0; i < runs.inks; ++i) blenders.append(Blender::of(colors[i], _p.opacity(), _opaqueBits));
    const int top = std::max(runs.top, _clip.top()), bottom = std::min(runs.bottom, _clip.bottom() + 1);
    for (int y = top; y < bottom; ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        const qsizetype first = runs.rows[size_t(y - runs.top)], last = runs.rows[size_t(y - runs.top + 1)];
        // Shapes run on into rows that the image's size keeps far from the
        // cache: they are fetched a few rows ahead.
        if (y + 8 < bottom)
            for (qsizetype k = first; k < last; ++k) __builtin_prefetch(line + 8 * _stride / 4 + runs.runs[size_t(k)].x, 1);
        for (qsizetype k = first; k < last; ++k) {
            const RowRuns::Run &run = runs.runs[size_t(k)];
            if (run.levels < 0) {
                for (const Blender &b : blenders) b.span(line + run.x, run.n, 255);
                continue;
            }
            const quint8 *levels = runs.levels.data() + run.levels;
            for (const Blender &b : blenders) {
                for (int x = 0; x < run.n; x += 4) {
                    quint32 l;
                    std::memcpy(&l, levels + x, 4);
                    if (l) b.quad(line + run.x + x, std::min(run.n - x, 4), l, run.x + x + 4 <= _width);
                }
                levels += RowRuns::padded(run.n);
            }
        }
    }
}

bool ShapeFill::_roundedRect(const QRectF &rect, double radius, double width, const QColor &color) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    if (color.alpha() == 0) return true;
    const QRectF r = _p.deviceTransform().mapRect(rect.normalized());
    if (!(std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) && std::isfinite(r.bottom())
          && std::isfinite(radius) && std::isfinite(width)))
        return true;
    // Distances in device pixels from the centre c, half sizes b, corner radius k.
    const double cx = r.center().x(), cy = r.center().y(), bx = r.width() / 2, by = r.height() / 2;
    const double k = std::clamp(radius * s, 0.0, std::min(bx, by));
    const double pen = width * s / 2; // half the pen; 0 fills
    // Coverage of four pixels from the signed distance of their centres to
    // the edge (negative inside), as a box a pixel wide sees a straight edge,
    // or a pen narrower than the pixel.
    const auto coverage = [&](int x, double y) {
        const F4 qx = abs(F4::ramp(float(x + 0.5 - cx))) - float(bx - k);
        const float qy = float(std::abs(y - cy) - (by - k));
        const F4 ox = max(qx, 0), oy = std::max(qy, 0.0f);
        const F4 d = sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0) - float(k);
        return levels(pen > 0 ? min(float(pen + 0.5) - abs(d), float(2 * pen)) : 0.5f - d);
    };
    // Half the width, at height y, of the shape grown by g (shrunk when negative); -1 above or below it.
    const auto halfWidth = [&](double y, double g) {
        const double dy = std::abs(y - cy);
        if (g < -k) return dy <= by + g && bx + g >= 0 ? bx + g : -1.0;
        const double rad = k + g, over = dy - (by - k);
        if (over <= 0) return bx - k + rad;
        return over < rad ? bx - k + std::sqrt(rad * rad - over * over) : -1.0;
    };
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    const double reach = pen + 0.5;
    const int top = std::max(floorInt(cy - by - reach), _clip.top());
    const int bottom = std::min(ceilInt(cy + by + reach), _clip.bottom() + 1);
    // Pixels whose centres lie within x ± w, clipped; empty when w < 0.
    const auto columns = [&](double w) {
        if (w < 0) return std::pair(_clip.right() + 1, _clip.right());
        return std::pair(std::max(ceilInt(cx - w - 0.5), _clip.left()), std::min(floorInt(cx + w - 0.5), _clip.right()));
    };
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        const auto [x0, x1] = columns(halfWidth(yc, reach));
        if (x0 > x1) continue;
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        const auto pixels = [&](int from, int to) {
            for (int x = from; x <= to; x += 4)
                blender.quad(line + x, std::min(to - x + 1, 4), coverage(x, yc), x + 4 <= _width);
        };
        // The middle of the row is one coverage. Where the row runs through
        // the inside, whole for a fill and empty for a pen, that is as far
        // as the shape shrunk by half a pixel (by the pen's reach) goes, round
        // the corners too; where it runs along the straight top or bottom
        // edge, it is the part between the corners.
        const double over = std::abs(yc - cy) - (by - k);
        const double inside = over >= 0 ? (pen > 0 ? std::min(pen + 0.5 - std::abs(over - k), 2 * pen) : 0.5 - (over - k)) : pen > 0 ? 0 : 1;
        const int middle = int(std::clamp(inside, 0.0, 1.0) * 255 + 0.5);
        const bool within = middle == (pen > 0 ? 0 : 255);
        const double flat = over >= 0 ? bx - k : -1;
        const auto [m0, m1] = columns(within ? std::max(halfWidth(yc, pen > 0 ? -reach : -0.5), flat) : flat);
        if (m0 > m1) {
            pixels(x0, x1);
            continue;
        }
        pixels(x0, std::min(m0 - 1, x1));
        if (middle > 0) blender.span(line + m0, m1 - m0 + 1, middle);
        pixels(std::max(m1 + 1, x0), x1);
    }
    return true;
}

void ShapeFill::fillArc(QPointF c, double r, double a0, double a1, double width, bool roundCaps,
                        const QColor &color) const {
    if (!_arc(c, r, a0, a1, width, roundCaps, color))
        fill(shapes::arcBand(c, r, a0, a1, width, roundCaps, _scale), color);
}

bool ShapeFill::_arc(QPointF center, double radius, double a0, double a1, double width, bool roundCaps,
                     const QColor &color) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    const double lo = std::min(a0, a1), span = std::min(std::abs(a1 - a0), 360.0);
    const double R = radius * s, pen = width * s / 2;
    if (color.alpha() == 0 || !(span > 0) || !std::isfinite(lo) || !(pen > 0) || !std::isfinite(R)) return true;
    const QPointF c = _p.deviceTransform().map(center);
    // Circles too large to step through keep the polygon.
    if (!finite(c) || std::abs(R) + pen > 1e5) return false;
    const ArcRows arc(c, R, lo, span);
    const double reach = pen + 0.5;
    roundCaps = roundCaps && !arc.whole;
    // Coverage of the four pixels from column x on, at height y from the
    // centre, as a pixel-wide box sees straight edges, or a pen narrower than the pixel.
    const float ox = float(0.5 - c.x()), fr = float(R), freach = float(reach), thin = float(2 * pen);
    const float n0x = float(arc.n0.x()), n0y = float(arc.n0.y()), n1x = float(arc.n1.x()), n1y = float(arc.n1.y());
    const std::pair<float, float> ends[2] = {{float(arc.e0.x()), float(arc.e0.y())}, {float(arc.e1.x()), float(arc.e1.y())}};
    const auto coverage = [&](int x, float y) {
        const F4 px = F4::ramp(float(x) + ox);
        F4 v = clamp01(min(freach - abs(sqrt(px * px + y * y) - fr), thin));
        if (arc.whole) return levels(v);
        const F4 in0 = clamp01(px * n0x + (y * n0y + 0.5f)), in1 = clamp01(px * n1x + (y * n1y + 0.5f));
        v = v * (arc.wide ? max(in0, in1) : min(in0, in1));
        if (roundCaps)
            for (const auto &[ex, ey] : ends)
                if (const float dy = y - ey; std::abs(dy) < freach) {
                    const F4 dx = px - ex;
                    v = max(v, clamp01(min(freach - sqrt(dx * dx + dy * dy), thin)));
                }
        return levels(v);
    };
    const auto [high, low] = arc.rows(reach);
    // Whole coverage lies between the circles half a pixel inside the pen's
    // edges, and half a pixel inside both ends (or either end, past half a turn).
    const double outer = R + reach, inner = R - reach, fullOuter = R + pen - 0.5, fullInner = R - pen + 0.5;
    // Pixels whose centres lie at or after (before) x from the centre.
    const double left = c.x() - 0.5;
    const auto firstPixel = [&](double x) { return ceilInt(left + x); };
    const auto lastPixel = [&](double x) { return floorInt(left + x); };
    const auto record = [&](RowRuns &out) {
        for (int y = out.top; y < out.bottom; ++y) {
            const double yc = y + 0.5 - c.y();
            if (std::abs(yc) >= outer) continue;
            Ranges<6> shape, full;
            arc.pieces(shape, yc, outer, std::max(inner, 0.0), 0.5);
            if (roundCaps) arc.ends(shape, yc, reach);
            // A pen of a pixel or two is all edge: no run of whole coverage is worth finding.
            if (pen >= 1.5 && fullOuter > std::abs(yc)) arc.pieces(full, yc, fullOuter, std::max(fullInner, 0.0), -0.5);
            out.startRow(y);
            const float fy = float(yc);
            const auto edge = [&](int from, int to) {
                if (from > to) return;
                quint8 *bytes = out.edge(from, to - from + 1);
                for (int x = from; x <= to; x += 4) {
                    const quint32 l = coverage(x, fy);
                    std::memcpy(bytes + (x - from), &l, 4);
                }
            };
            int done = _clip.left() - 1; // pixels up to here are recorded
            for (int i = 0; i < shape.n; ++i) {
                const Range &r = shape.r[i];
                int x = std::max({firstPixel(r.from), _clip.left(), done + 1});
                const int x1 = std::min(lastPixel(r.to), _clip.right());
                for (int j = 0; j < full.n; ++j) {
                    const int f0 = std::max(firstPixel(full.r[j].from), x), f1 = std::min(lastPixel(full.r[j].to), x1);
                    if (f0 > f1) continue;
                    edge(x, f0 - 1);
                    out.whole(f0, f1 - f0 + 1);
                    x = f1 + 1;
                }
                edge(x, x1);
                done = std::max(done, x1);
            }
        }
    };
    ShapeKey key;
    key << 1 << c.x() << c.y() << R << lo << span << pen << roundCaps;
    _blend(_rowRuns(key.bytes(), floorInt(high), ceilInt(low), 1, record), &color);
    return true;
}

void ShapeFill::fillRings(QPointF c, const QList<Ring> &rings) const {
    if (_rings(c, rings)) return;
    for (const Ring &r : rings) {
        if (r.inner <= 0) fill(shapes::disc(c, r.outer, _scale), r.color);
        else fill(shapes::arcBand(c, (r.inner + r.outer) / 2, 0, 360, r.outer - r.inner, false, _scale), r.color);
    }
}

bool ShapeFill::_rings(QPointF center, const QList<Ring> &rings) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    const QPointF c = _p.deviceTransform().map(center);
    if (!finite(c)) return true;
    std::vector<RingInk> inks;
    inks.reserve(size_t(rings.size()));
    for (const Ring &r : rings) {
        const double inner = std::max(r.inner, 0.0) * s, outer = r.outer * s;
        if (r.color.alpha() == 0 || !(outer > inner) || !std::isfinite(outer)) continue;
        // Circles too large to step through keep the polygons.
        if (outer > 1e5) return false;
        inks.push_back(RingInk::of(inner, outer, Blender::of(r.color, _p.opacity(), 0).color));
    }
    if (inks.empty()) return true;
    // The zones depend on the rings alone: a painting thread keeps the last
    // ones for the next paint, which mostly has the same dial.
    static thread_local RingZones kept;
    if (kept.inks != inks || kept.opaqueBits != _opaqueBits) kept = RingZones(std::move(inks), _opaqueBits);
    const std::vector<RingInk> &ink = kept.inks;
    const std::vector<RingZone> &zones = kept.zones;
    const double outermost = zones.back().outer;
    const int high = floorInt(c.y() - outermost), low = ceilInt(c.y() + outermost);
    const int top = std::max(high, _clip.top()), bottom = std::min(low, _clip.bottom() + 1);
    if (top >= bottom) return true;
    // A zone's pixels on a row: on the left (or through the middle), and on the right.
    struct Stretch {
        const RingZone *zone;
        int first, last, rightFirst, rightLast;
    };
    const auto record = [&](PixelRuns &out) {
        QVarLengthArray<Stretch, 256> stretches;
        std::vector<float> outsides;
        for (int y = out.top; y < out.bottom; ++y) {
            out.startRow(y);
            const double dy = y + 0.5 - c.y();
            const float fdy = float(dy);
            const auto paint = [&](const RingZone &zone, int first, int last) {
                first = std::max(first, _clip.left());
                last = std::min(last, _clip.right());
                if (first > last) return;
                if (zone.solid) {
                    if (qAlpha(zone.color)) out.span(first, last - first + 1, zone.color);
                    return;
                }
                const float cx = float(c.x() - 0.5), inner = float(zone.inner);
                if (!zone.lookup.empty()) {
                    const float most = float(zone.lookup.size() - 1);
                    quint32 *pixels = out.set(first, last - first + 1);
                    for (int x = first; x <= last; x += 4) {
                        const F4 px = F4::ramp(float(x) - cx);
                        const F4 at = min(max((sqrt(px * px + fdy * fdy) - inner) * float(RingZones::steps), 0.0f), most);
                        int at4[4];
                        at.truncated(at4);
                        const int n = std::min(last - x + 1, 4);
                        for (int i = 0; i < n; ++i) pixels[x - first + i] = zone.lookup[size_t(at4[i])];
                    }
                    return;
                }
                for (int x = first; x <= last; x += 4) {
                    const F4 px = F4::ramp(float(x) - cx);
                    const F4 rho = sqrt(px * px + fdy * fdy);
                    for (const qsizetype k : zone.parts)
                        if (const quint32 l = levels(ink[size_t(k)].coverage(rho)))
                            out.quad(x, std::min(last - x + 1, 4), ink[size_t(k)].color, l);
                }
            };
            // Zones from the one holding the row's nearest point outwards: one
            // stretch through the middle, then one either side. They are painted
            // from left to right, the way memory runs.
            // The zones that reach the row and the clip: up to the first that
            // runs past both its sides.
            const double dy2 = dy * dy, wide = std::max(c.x() - _clip.left(), _clip.right() + 1 - c.x()) + 1;
            const auto z0 = size_t(std::upper_bound(kept.outer2.begin(), kept.outer2.end(), dy2) - kept.outer2.begin());
            const auto z1 = std::min(
                size_t(std::upper_bound(kept.outer2.begin(), kept.outer2.end(), dy2 + wide * wide) - kept.outer2.begin()) + 1,
                zones.size());
            // Half the row's stretch within each zone's outer radius, four at a time.
            outsides.resize(z1 - z0 + 3);
            const float ady = float(std::abs(dy));
            for (size_t z = z0; z < z1; z += 4) {
                const F4 r = F4::load(&kept.outer[z]);
                sqrt(max((r - ady) * (r + ady), 0.0f)).store(&outsides[z - z0]);
            }
            // Pixels whose centres lie at distances from a zone's inner radius up
            // to its outer one; inside them, those of the zone before.
            stretches.clear();
            for (int z = int(z0), innerFirst = 0, innerLast = -1; z < int(z1); ++z) {
                const double outside = outsides[size_t(z) - z0];
                const int first = floorInt(c.x() - outside - 0.5) + 1, last = ceilInt(c.x() + outside - 0.5) - 1;
                if (z == int(z0)) stretches.append({&zones[size_t(z)], first, last, 0, -1});
                else stretches.append({&zones[size_t(z)], first, innerFirst - 1, innerLast + 1, last});
                if (first < _clip.left() && last > _clip.right()) break;
                innerFirst = first;
                innerLast = last;
            }
            for (qsizetype i = stretches.size() - 1; i >= 0; --i) paint(*stretches[i].zone, stretches[i].first, stretches[i].last);
            for (const Stretch &t : stretches) paint(*t.zone, t.rightFirst, t.rightLast);
        }
    };
    // What the pass writes, kept with the dial it drew, rows beyond the clip
    // too: the next paint of the same dial only writes it again.
    static thread_local struct {
        std::vector<RingInk> inks;
        quint32 opaqueBits = 0;
        QPointF c;
        int left = 0, right = -1;
        PixelRuns runs;
    } written;
    if (written.inks != ink || written.opaqueBits != _opaqueBits || written.c != c || written.left != _clip.left()
        || written.right != _clip.right() || top < written.runs.top || bottom > written.runs.bottom) {
        written.inks = ink;
        written.opaqueBits = _opaqueBits;
        written.c = c;
        written.left = _clip.left();
        written.right = _clip.right();
        written.runs.reset(std::max({high, top - kRowRunMargin, 0}), std::min({low, bottom + kRowRunMargin, _height}));
        record(written.runs);
        written.runs.startRow(written.runs.bottom);
    }
    const PixelRuns &runs = written.runs;
    for (int y = top; y < bottom; ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        for (qsizetype k = runs.rows[size_t(y - runs.top)], end = runs.rows[size_t(y - runs.top + 1)]; k < end; ++k) {
            const PixelRuns::Op &op = runs.ops[size_t(k)];
            switch (op.kind) {
            case PixelRuns::Kind::span: Blender{op.color, _opaqueBits}.span(line + op.x, op.n, 255); break;
            case PixelRuns::Kind::pixels: std::memcpy(line + op.x, runs.pixels.data() + op.data, size_t(op.n) * 4); break;
            case PixelRuns::Kind::quad: Blender{op.color, _opaqueBits}.quad(line + op.x, op.n, op.data, op.x + 4 <= _width); break;
            }
        }
    }
    return true;
}

void ShapeFill::strokeRoute(const Route &route, const QList<RoutePen> &pens) const {
    if (_route(route, pens)) return;
    for (const RoutePen &pen : pens) {
        QList<QPolygonF> parts;
        for (const QLineF &run : route.runs) parts.append(shapes::polylineStroke({run.p1(), run.p2()}, pen.width, _scale));
        for (const Route::Arc &a : route.arcs)
            parts.append(shapes::arcBand(a.center, a.radius, a.a0, a.a1, pen.width, true, _scale));
        fill(parts, pen.color);
    }
}

bool ShapeFill::_route(const Route &route, const QList<RoutePen> &pens) const {
    const double s = _uniformScale();
    if (s == 0) return false;
    // Each pen's reach beyond the line and its coverage cap, as for arcs.
    struct Ink {
        float reach, thin;
    };
    QVarLengthArray<Ink, 4> inks;
    QVarLengthArray<QColor, 4> colors;
    double reach = 0; // the widest pen's
    for (const RoutePen &pen : pens) {
        const double half = pen.width * s / 2;
        if (pen.color.alpha() == 0 || !(half > 0) || !std::isfinite(half)) continue;
        inks.append({float(half + 0.5), float(2 * half)});
        colors.append(pen.color);
        reach = std::max(reach, half + 0.5);
    }
    // A straight run in device pixels: from a along u for length, n across
    // it; rows from top to bottom come within reach.
    struct Run {
        QPointF a, u, n;
        double length, top, bottom;
        Linear across, along; // x·n.x and x·u.x along a row
    };
    const QTransform t = _p.deviceTransform();
    QVarLengthArray<Run, 4> runs;
    QVarLengthArray<ArcRows, 4> arcs;
    QVarLengthArray<std::pair<double, double>, 4> arcRows; // from top to bottom within reach
    double high = inf, low = -inf;
    for (const QLineF &line : route.runs) {
        const QPointF a = t.map(line.p1()), b = t.map(line.p2());
        if (!finite(a) || !finite(b)) continue;
        // Pixels are measured from the ends in floats: ends too far away keep the polygons.
        if (std::max({std::abs(a.x()), std::abs(a.y()), std::abs(b.x()), std::abs(b.y())}) > 1e5) return false;
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const QPointF u = length > 0 ? (b - a) / length : QPointF(1, 0);
        runs.append({a, u, QPointF(-u.y(), u.x()), length, std::min(a.y(), b.y()) - reach, std::max(a.y(), b.y()) + reach,
                     Linear(-u.y()), Linear(u.x())});
        high = std::min(high, runs.last().top);
        low = std::max(low, runs.last().bottom);
    }
    for (const Route::Arc &arc : route.arcs) {
        const double lo = std::min(arc.a0, arc.a1), span = std::min(std::abs(arc.a1 - arc.a0), 360.0);
        const QPointF c = t.map(arc.center);
        const double R = arc.radius * s;
        if (!(span > 0) || !std::isfinite(lo) || !finite(c) || !std::isfinite(R)) continue;
        // Circles too large to step through keep the polygons.
        if (std::abs(R) + reach > 1e5) return false;
        arcs.append(ArcRows(c, std::abs(R), lo, span));
        const auto [top, bottom] = arcs.last().rows(reach);
        arcRows.append({top, bottom});
        high = std::min(high, top);
        low = std::max(low, bottom);
    }
    // Pieces are told apart by a bit each.
    if (runs.size() + arcs.size() > 32) return false;
    if (inks.isEmpty() || high > low) return true;

    // The x (device) along row y within reach of a run.
    const auto runRange = [&](const Run &r, double y) {
        const double dy = y - r.a.y(), dyb = dy - r.u.y() * r.length;
        // Within reach of the line through the run, and level with it.
        const Range band = r.across.between(dy * r.n.y(), -reach, reach), along = r.along.between(dy * r.u.y(), 0, r.length);
        Range x{std::max(band.from, along.from), std::min(band.to, along.to)};
        // Round ends.
        for (const auto &[ex, ey] : {std::pair(0.0, dy), std::pair(r.u.x() * r.length, dyb)})
            if (std::abs(ey) < reach) {
                const double half = std::sqrt(reach * reach - ey * ey);
                x = x.hull({ex - half, ex + half});
            }
        return Range{x.from + r.a.x(), x.to + r.a.x()};
    };
    // Distances of the four pixels from column x on to the pieces flagged in `which`.
    const auto distance = [&](int x, double y, quint32 which) {
        const F4 px = F4::ramp(float(x) + 0.5f);
        F4 d = float(inf);
        for (; which; which &= which - 1) {
            const int k = std::countr_zero(which);
            if (k < runs.size()) {
                const Run &r = runs[k];
                const F4 dx = px - float(r.a.x());
                const float dy = float(y - r.a.y());
                const F4 along = max(min(dx * float(r.u.x()) + dy * float(r.u.y()), float(r.length)), 0.0f);
                const F4 ex = dx - along * float(r.u.x()), ey = F4(dy) - along * float(r.u.y());
                d = min(d, sqrt(ex * ex + ey * ey));
                continue;
            }
            const ArcRows &a = arcs[k - runs.size()];
            const F4 rx = px - float(a.c.x());
            const float ry = float(y - a.c.y());
            const F4 ring = abs(sqrt(rx * rx + ry * ry) - float(a.R));
            if (a.whole) {
                d = min(d, ring);
                continue;
            }
            // Off the arc's ends the nearest point is an end.
            const F4 in0 = rx * float(a.n0.x()) + ry * float(a.n0.y()), in1 = rx * float(a.n1.x()) + ry * float(a.n1.y());
            const F4 within = a.wide ? max(in0, in1) : min(in0, in1);
            if (allAtLeast0(within)) {
                d = min(d, ring);
                continue;
            }
            const F4 dx0 = rx - float(a.e0.x()), dx1 = rx - float(a.e1.x());
            const float dy0 = ry - float(a.e0.y()), dy1 = ry - float(a.e1.y());
            const F4 end = sqrt(min(dx0 * dx0 + dy0 * dy0, dx1 * dx1 + dy1 * dy1));
            d = min(d, pick(within, ring, end));
        }
        return d;
    };

    // Columns of a row, and the pieces within reach of them.
    struct Columns {
        int first, last;
        quint32 pieces;
    };
    const auto record = [&](RowRuns &out) {
        std::vector<Columns> row; // kept from row to row, with its room
        for (int y = out.top; y < out.bottom; ++y) {
            const double yc = y + 0.5;
            row.clear();
            // Pixels whose centres lie within the range.
            const auto add = [&](Range r, int piece) {
                const int first = std::max(ceilInt(r.from - 0.5), _clip.left());
                const int last = std::min(floorInt(r.to - 0.5), _clip.right());
                if (first <= last) row.push_back({first, last, 1u << piece});
            };
            for (qsizetype k = 0; k < runs.size(); ++k)
                if (runs[k].top < yc && yc < runs[k].bottom) add(runRange(runs[k], yc), int(k));
            for (qsizetype k = 0; k < arcs.size(); ++k) {
                const ArcRows &a = arcs[k];
                const double y = yc - a.c.y();
                if (yc <= arcRows[k].first || yc >= arcRows[k].second) continue;
                Ranges<8> r;
                a.pieces(r, y, a.R + reach, std::max(a.R - reach, 0.0), 0);
                a.ends(r, y, reach);
                for (int i = 0; i < r.n; ++i) add({r.r[i].from + a.c.x(), r.r[i].to + a.c.x()}, int(runs.size() + k));
            }
            if (row.empty()) continue;
            // Overlapping columns go as one, near all the pieces of either.
            std::sort(row.begin(), row.end(), [](const Columns &u, const Columns &v) { return u.first < v.first; });
            qsizetype n = 0;
            for (const Columns &c : row) {
                if (n > 0 && c.first <= row[n - 1].last + 1) {
                    row[n - 1].last = std::max(row[n - 1].last, c.last);
                    row[n - 1].pieces |= c.pieces;
                } else {
                    row[n++] = c;
                }
            }
            out.startRow(y);
            for (qsizetype i = 0; i < n; ++i) {
                const int count = row[i].last - row[i].first + 1, stride = RowRuns::padded(count);
                quint8 *bytes = out.edge(row[i].first, count);
                for (int x = row[i].first; x <= row[i].last; x += 4) {
                    const F4 d = distance(x, yc, row[i].pieces);
                    for (qsizetype k = 0; k < inks.size(); ++k) {
                        const quint32 l = levels(min(inks[k].reach - d, inks[k].thin));
                        std::memcpy(bytes + k * stride + (x - row[i].first), &l, 4);
                    }
                }
            }
        }
    };
    ShapeKey key;
    key << 2 << double(runs.size()) << double(arcs.size());
    for (const Run &r : runs) key << r.a.x() << r.a.y() << r.u.x() << r.u.y() << r.length;
    for (const ArcRows &a : arcs) key << a.c.x() << a.c.y() << a.R << a.lo << a.span;
    for (const Ink &ink : inks) key << ink.reach << ink.thin;
    _blend(_rowRuns(key.bytes(), floorInt(high), ceilInt(low), int(inks.size()), record), colors.data());
    return true;
}

bool ShapeFill::direct() const {
    return _bits && !_clip.isEmpty() && _p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void ShapeFill::fill(const QPolygonF &shape, const QColor &color, Qt::FillRule rule) const {
    _fill(&shape, 1, color, rule);
}

void ShapeFill::fill(const QList<QPolygonF> &contours, const QColor &color, Qt::FillRule rule) const {
    _fill(contours.constData(), contours.size(), color, rule);
}

void ShapeFill::_fill(const QPolygonF *contours, qsizetype count, const QColor &color, Qt::FillRule rule) const {
    if (color.alpha() == 0) return;
    if (!direct()) {
        for (qsizetype k = 0; k < count; ++k)
            if (!std::all_of(contours[k].cbegin(), contours[k].cend(), finite)) return;
        _p.setPen(Qt::NoPen);
        _p.setBrush(color);
        if (count == 1) {
            _p.drawPolygon(contours[0], rule);
            return;
        }
        QPainterPath path;
        path.setFillRule(rule);
        for (qsizetype k = 0; k < count; ++k) path.addPolygon(contours[k]);
        _p.drawPath(path);
        return;
    }
    static thread_local QList<QPolygonF> device;
    const QTransform t = _p.deviceTransform();
    device.resize(count);
    for (qsizetype k = 0; k < count; ++k) device[k] = t.map(contours[k]);
    const std::optional<QRectF> bounds = boundsOf(device);
    if (!bounds) return;
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    rasterise(device, *bounds, _clip, rule, [&](int y, int x, int n, int c) {
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        if (n == 1) blender.pixel(line[x], c);
        else blender.span(line + x, n, c);
    });
}

CoverageMask ShapeFill::mask(const QList<QPolygonF> &deviceContours) {
    std::optional<QRectF> bounds = boundsOf(deviceContours);
    // Nothing, or a shape too large to keep: an empty mask.
    if (!bounds || bounds->isEmpty() || bounds->width() * bounds->height() > (1 << 22)) return {};
    // The rasteriser works in columns and rows from 0.
    const QPoint origin(int(std::floor(bounds->left())), int(std::floor(bounds->top())));
    const QRect clip(0, 0, int(std::ceil(bounds->right())) - origin.x(), int(std::ceil(bounds->bottom())) - origin.y());
    QList<QPolygonF> moved = deviceContours;
    for (QPolygonF &contour : moved) contour.translate(-origin);
    CoverageMask m{origin, clip.width(), clip.height(), QByteArray(qsizetype(clip.width()) * clip.height(), 0),
                   QList<QPair<int, int>>(clip.height(), {clip.width(), 0})};
    rasterise(moved, bounds->translated(-origin), clip, Qt::WindingFill, [&](int y, int x, int n, int c) {
        std::memset(m.coverage.data() + qsizetype(y) * m.width + x, c, size_t(n));
        QPair<int, int> &ink = m.ink[y];
        ink = {std::min(ink.first, x), std::max(ink.second, x + n)};
    });
    return m;
}

void ShapeFill::fill(const CoverageMask &mask, QPoint offset, const QColor &color) const {
    if (!direct() || color.alpha() == 0) return;
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    const QPoint at = mask.origin + offset;
    const int top = std::max(at.y(), _clip.top()), bottom = std::min(at.y() + mask.height, _clip.bottom() + 1);
    for (int y = top; y < bottom; ++y) {
        const int row = y - at.y();
        const int from = std::max(mask.ink[row].first, _clip.left() - at.x());
        const int to = std::min(mask.ink[row].second, _clip.right() + 1 - at.x());
        const uchar *coverage = reinterpret_cast<const uchar *>(mask.coverage.constData()) + qsizetype(row) * mask.width;
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride) + at.x();
        for (int x = from; x < to; x += 4) {
            const int n = std::min(to - x, 4);
            // Four at once where the row has them: quad() leaves out those past n.
            quint32 levels = 0;
            if (x + 4 <= mask.width) std::memcpy(&levels, coverage + x, 4);
            else std::memcpy(&levels, coverage + x, size_t(n));
            if (levels) blender.quad(line + x, n, qFromLittleEndian(levels), at.x() + x + 4 <= _width);
        }
    }
}

} // namespace tamsel
