#pragma once

#include "render/raster/simd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QtGlobal>

namespace tamsel::raster {

// Four numbers, one for each of four pixels side by side: the coverage of
// the shapes computed from distances goes four pixels at a time.
namespace portable {
struct F4 {
    std::array<float, 4> v;
    F4(float a) : v{a, a, a, a} {} // NOLINT: a number stands for four alike
    template <typename Op> static F4 each(Op op) {
        F4 r(0);
        for (int i = 0; i < 4; ++i) r.v[size_t(i)] = op(size_t(i));
        return r;
    }
    static F4 ramp(float a) { return each([&](size_t i) { return a + float(i); }); }
    friend F4 operator+(F4 a, F4 b) { return each([&](size_t i) { return a.v[i] + b.v[i]; }); }
    friend F4 operator-(F4 a, F4 b) { return each([&](size_t i) { return a.v[i] - b.v[i]; }); }
    friend F4 operator*(F4 a, F4 b) { return each([&](size_t i) { return a.v[i] * b.v[i]; }); }
    // As minps and maxps: the second when either is not a number.
    friend F4 min(F4 a, F4 b) { return each([&](size_t i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; }); }
    friend F4 max(F4 a, F4 b) { return each([&](size_t i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; }); }
    friend F4 abs(F4 a) { return each([&](size_t i) { return std::abs(a.v[i]); }); }
    friend F4 sqrt(F4 a) { return each([&](size_t i) { return std::sqrt(a.v[i]); }); }
    friend F4 clamp01(F4 a) { return min(max(a, 0.0f), 1.0f); }
    float first() const { return v[0]; }
    static F4 load(const float *in) { return each([&](size_t i) { return in[i]; }); }
    void store(float *out) const { std::copy(v.begin(), v.end(), out); }
    void truncated(int (&out)[4]) const {
        for (size_t i = 0; i < 4; ++i) out[i] = int(v[i]);
    }
    friend bool allAtLeast0(F4 a) { return std::all_of(a.v.begin(), a.v.end(), [](float x) { return x >= 0; }); }
    // a where test ≥ 0, else b.
    friend F4 pick(F4 test, F4 a, F4 b) { return each([&](size_t i) { return test.v[i] >= 0 ? a.v[i] : b.v[i]; }); }
    // Coverages 0…1 as levels 0…255, rounded, a byte for each pixel in turn.
    friend quint32 levels(F4 a) {
        const F4 c = clamp01(a);
        quint32 r = 0;
        for (size_t i = 0; i < 4; ++i) r |= quint32(c.v[i] * 255 + 0.5f) << (8 * i);
        return r;
    }
};
} // namespace portable

#ifdef TAMSEL_SSE2
namespace sse {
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
} // namespace sse
using sse::F4;
#else
using portable::F4;
#endif

} // namespace tamsel::raster
