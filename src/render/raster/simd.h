#pragma once

// What the processor can do that the rasteriser uses, as the compiler tells
// it: SSE2 on every x86-64 (GCC and Clang say __SSE2__, MSVC _M_X64), AVX2
// chosen at run time, and prefetching. Elsewhere everything has a portable
// form, which the tests also run here.

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TAMSEL_SSE2 1
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_MSC_VER)
#define TAMSEL_AVX2 1
#include <immintrin.h>
// Lets one function use AVX2 in a file built for plain x86-64.
#define TAMSEL_TARGET_AVX2 __attribute__((target("avx2")))
#elif defined(_M_X64) && defined(_MSC_VER) && !defined(__clang__)
// MSVC emits AVX2 intrinsics in any function. (clang-cl keeps to SSE2: it
// would need both the target attribute and its own CPUID.)
#define TAMSEL_AVX2 1
#include <immintrin.h>
#include <intrin.h>
#define TAMSEL_TARGET_AVX2
#endif

namespace tamsel::raster {

// Fetches the cache line at p ahead of writing it.
inline void prefetchForWrite(const void *p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p, 1);
#elif defined(TAMSEL_SSE2)
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

#ifdef TAMSEL_AVX2
// Whether the processor runs AVX2, asked once.
inline bool hasAvx2() {
#if defined(__GNUC__) || defined(__clang__)
    static const bool has = __builtin_cpu_supports("avx2");
#else
    static const bool has = [] {
        int info[4];
        __cpuid(info, 0);
        if (info[0] < 7) return false;
        __cpuid(info, 1);
        // The system saves the AVX registers (OSXSAVE, and XCR0's bits 1 and 2).
        if (!(info[2] & (1 << 27)) || (_xgetbv(0) & 6) != 6) return false;
        __cpuidex(info, 7, 0);
        return (info[1] & (1 << 5)) != 0;
    }();
#endif
    return has;
}
#endif

} // namespace tamsel::raster
