#pragma once

#include "render/raster/simd.h"

#include <QColor>

#include <algorithm>

namespace tamsel::raster {

// x × a / 255 for each byte of x, rounded to the nearest.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a + 0x800080;
    t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + 0x800080;
    x = (x + ((x >> 8) & 0xff00ff)) & 0xff00ff00;
    return x | t;
}

#ifdef TAMSEL_SSE2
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

#ifdef TAMSEL_AVX2
// Long runs of translucent pixels, most of what a bar chart blends, go eight
// at a time where the processor can: blends the leading multiple of eight of
// n pixels as src + pixel × keep / 255 (byteMul's rounding); returns how many it did.
int blendAvx2(quint32 *pixels, int n, quint32 src, quint32 keep, quint32 opaqueBits);
#endif

// Source-over of a premultiplied colour at a coverage of 0…255. Each form
// gives the same pixels: the portable ones are what processors without
// SIMD run.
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
#ifdef TAMSEL_SSE2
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
#else
        (void)room;
#endif
        quadPortable(pixels, n, levels);
    }

    void quadPortable(quint32 *pixels, int n, quint32 levels) const {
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
#ifdef TAMSEL_AVX2
        if (hasAvx2()) i = blendAvx2(pixels, n, src, keep, opaqueBits);
#endif
#ifdef TAMSEL_SSE2
        const __m128i s4 = _mm_set1_epi32(int(src)), o4 = _mm_set1_epi32(int(opaqueBits));
        const __m128i k4 = _mm_set1_epi16(short(keep));
        for (; i + 4 <= n; i += 4) {
            auto *p = reinterpret_cast<__m128i *>(pixels + i);
            _mm_storeu_si128(p, _mm_or_si128(_mm_add_epi32(byteMul4(_mm_loadu_si128(p), k4), s4), o4));
        }
#endif
        for (; i < n; ++i) pixels[i] = (src + byteMul(pixels[i], keep)) | opaqueBits;
    }

    void spanPortable(quint32 *pixels, int n, int coverage) const {
        for (int i = 0; i < n; ++i) pixel(pixels[i], coverage);
    }
};

} // namespace tamsel::raster
