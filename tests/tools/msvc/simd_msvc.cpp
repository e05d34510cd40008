// The rasteriser's SIMD code as MSVC on x86-64 sees it: compiled for syntax
// only, with the compiler's own intrinsic headers and the stubs beside this file.
#include "render/raster/blend.h"
#include "render/raster/f4.h"

#if !defined(TAMSEL_SSE2) || !defined(TAMSEL_AVX2) || defined(__GNUC__) || defined(__clang__)
#error "not the MSVC branch"
#endif

namespace tamsel::raster {
static_assert(sizeof(sse::F4) == 16);
inline bool avx2() { return hasAvx2(); }
} // namespace tamsel::raster
