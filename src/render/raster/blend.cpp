/*
 * The eight-pixel form of Blender::span's blend, built only with TAMSEL_AVX2: each pixel's four
 * bytes are widened to 16-bit lanes, scaled by keep / 255 with byteMul's rounding, packed back to
 * bytes, then given src and the opaque bits.
 */
#include "render/raster/blend.h"

namespace tamsel::raster {

#ifdef TAMSEL_AVX2
TAMSEL_TARGET_AVX2 int blendAvx2(quint32 *pixels, int n, quint32 src, quint32 keep, quint32 opaqueBits) {
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80), k = _mm256_set1_epi16(short(keep));
    const __m256i s = _mm256_set1_epi32(int(src)), o = _mm256_set1_epi32(int(opaqueBits));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *p = reinterpret_cast<__m256i *>(pixels + i);
        const __m256i d = _mm256_loadu_si256(p);
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), k), half);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), k), half);
        // Adding t >> 8 and shifting by 8 rounds t / 255 to the nearest, as byteMul does: 200 ×
        // 128 + 128 = 25728, plus 100 is 25828, shifted gives 100.
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(p, _mm256_or_si256(_mm256_add_epi32(_mm256_packus_epi16(lo, hi), s), o));
    }
    // The last n mod 8 pixels are left to the caller.
    return i;
}
#endif

} // namespace tamsel::raster
