// What the blend loops of GlyphBlend and FadeBlend share: whether a loop is
// built a second time for AVX2, the inlining that lets each build vectorise
// its own copy, the exact division by 255 and row addressing.
#pragma once

#include <cstdint>

// On x86-64 the loops are built twice: for the baseline and, taken where the
// processor has it, for AVX2. Integer arithmetic alone, so both builds give
// the same bytes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define TSUZURI_BLEND_AVX2 1
#define TSUZURI_BLEND_INLINE inline __attribute__((always_inline))
#else
#define TSUZURI_BLEND_INLINE inline
#endif

namespace tsuzuri::blend {

// x / 255 rounded down, exact for every x up to 255 * 255, with no division
// (so it vectorises on 16-bit lanes).
TSUZURI_BLEND_INLINE uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// Row `y` of 32-bit pixels `pitch` bytes a row.
TSUZURI_BLEND_INLINE const uint32_t* rowOf(const uint32_t* pixels, int pitch, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                             static_cast<long>(y) * pitch);
}

TSUZURI_BLEND_INLINE uint32_t* rowOf(uint32_t* pixels, int pitch, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                       static_cast<long>(y) * pitch);
}

#ifdef TSUZURI_BLEND_AVX2
// Whether this processor runs the AVX2 builds.
inline const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace tsuzuri::blend
