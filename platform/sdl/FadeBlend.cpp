/*
 * Blends pictures and plain colours onto 32-bit pixels in integer arithmetic. BlendFaded copies an
 * opaque picture at full opacity; otherwise it takes the opaque loop, with one alpha for the whole
 * picture, or the general one, with an alpha for each pixel. BlendFill has a loop of its own. Both
 * take the AVX2 build where the processor has it. AllOpaque tells whether a picture meets the
 * condition for the opaque loop.
 */
#include "platform/sdl/FadeBlend.h"

#include "platform/sdl/BlendArithmetic.h"

#include <cstring>

namespace tsuzuri {

namespace {

using blend::div255;
using blend::rowOf;

// Opaque source: the modulated alpha is `alpha` for every pixel, and the
// source's alpha byte (255) blended by the channels' own formula gives the
// destination's alpha, so every byte of the row takes one formula.
TSUZURI_BLEND_INLINE void opaque(const uint32_t* src, int srcPitch, uint8_t alpha, int width,
                                 int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    const uint16_t a = alpha, keep = static_cast<uint16_t>(255 - alpha);
    const int n = width * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(rowOf(src, srcPitch, y));
        uint8_t* d = reinterpret_cast<uint8_t*>(rowOf(dst, dstPitch, y));
        for (int i = 0; i < n; ++i) {
            // The products fit 16 bits: 255 * 255 is 65025, and the division's sum, 65025 + 1 +
            // 254 = 65280, fits too.
            const uint16_t sp = static_cast<uint16_t>(s[i] * a),
                           dp = static_cast<uint16_t>(d[i] * keep);
            // With a = 128, a source of 200 over 100 gives 100 + 49 = 149. Each part is rounded
            // down by itself, so 200 over 200 gives 100 + 99 = 199; one division of the whole sum
            // would change the bytes.
            d[i] = static_cast<uint8_t>(((sp + 1 + (sp >> 8)) >> 8) + ((dp + 1 + (dp >> 8)) >> 8));
        }
        // The byte loop has blended the unused top byte as well; clearing it apart keeps that loop
        // free of cases.
        if (!dstAlpha) {
            uint32_t* w = rowOf(dst, dstPitch, y);
            for (int x = 0; x < width; ++x)
                w[x] &= 0xFFFFFFu;
        }
    }
}

// Any source: the alpha modulated pixel by pixel, each channel weighted by it.
TSUZURI_BLEND_INLINE void general(const uint32_t* src, int srcPitch, uint8_t alpha, int width,
                                  int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    const uint32_t m = alpha, alphaMask = dstAlpha ? 0xFFu : 0u;
    for (int y = 0; y < height; ++y) {
        const uint32_t* s = rowOf(src, srcPitch, y);
        uint32_t* d = rowOf(dst, dstPitch, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            // A source alpha of 128 at opacity 128 gives a = 64 and keep = 191. A clear pixel
            // gives a = 0, and the destination's colour comes back exactly.
            const uint32_t a = div255((sp >> 24) * m), keep = 255 - a;
            const uint32_t r = div255((sp >> 16 & 0xFF) * a) + div255((dp >> 16 & 0xFF) * keep);
            const uint32_t g = div255((sp >> 8 & 0xFF) * a) + div255((dp >> 8 & 0xFF) * keep);
            const uint32_t b = div255((sp & 0xFF) * a) + div255((dp & 0xFF) * keep);
            // As a + keep is 255, no sum passes 255 and nothing carries into a neighbouring
            // channel.
            const uint32_t da = (a + div255((dp >> 24) * keep)) & alphaMask;
            d[x] = da << 24 | r << 16 | g << 8 | b;
        }
    }
}

// A colour over every byte of a row: the colour's part of each byte, for a
// run of words, is laid out once so that the row is a loop over bytes.
TSUZURI_BLEND_INLINE void fill(uint32_t rgb, uint8_t alpha, int width, int height, uint32_t* dst,
                               int dstPitch, bool dstAlpha) {
    constexpr int Words = 16, Bytes = Words * 4;
    const uint16_t keep = static_cast<uint16_t>(255 - alpha);
    const uint32_t word = 0xFF000000u | rgb;
    uint8_t part[Bytes];
    // Byte 0 of a word is blue and byte 3 alpha, the order of little-endian memory. For 0xFF8000
    // at opacity 128 the four parts are 0, 64, 128 and 128.
    for (int i = 0; i < Bytes; ++i)
        part[i] = static_cast<uint8_t>(div255((word >> (8 * (i % 4)) & 0xFF) * alpha));
    const uint32_t alphaMask = dstAlpha ? 0xFFFFFFFFu : 0xFFFFFFu;
    for (int y = 0; y < height; ++y) {
        uint8_t* d = reinterpret_cast<uint8_t*>(rowOf(dst, dstPitch, y));
        int x = 0;
        // A fixed 64 bytes a turn suits vector code. A width of 40 takes two turns here and leaves
        // 8 words to the loop below.
        for (; x + Words <= width; x += Words) {
            uint8_t* run = d + static_cast<long>(x) * 4;
            for (int i = 0; i < Bytes; ++i) {
                const uint16_t dp = static_cast<uint16_t>(run[i] * keep);
                run[i] = static_cast<uint8_t>(part[i] + ((dp + 1 + (dp >> 8)) >> 8));
            }
        }
        for (; x < width; ++x)
            for (int i = 0; i < 4; ++i) {
                uint8_t& b = d[static_cast<long>(x) * 4 + i];
                b = static_cast<uint8_t>(part[i] + div255(b * keep));
            }
        if (!dstAlpha) {
            uint32_t* w = rowOf(dst, dstPitch, y);
            for (int i = 0; i < width; ++i)
                w[i] &= alphaMask;
        }
    }
}

void blendBaseline(const uint32_t* src, int srcPitch, bool srcOpaque, uint8_t alpha, int width,
                   int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    if (srcOpaque)
        opaque(src, srcPitch, alpha, width, height, dst, dstPitch, dstAlpha);
    else
        general(src, srcPitch, alpha, width, height, dst, dstPitch, dstAlpha);
}

#ifdef TSUZURI_BLEND_AVX2
// Call only where HasAvx2 is true: another processor cannot run these instructions.
__attribute__((target("avx2"))) void blendAvx2(const uint32_t* src, int srcPitch, bool srcOpaque,
                                               uint8_t alpha, int width, int height, uint32_t* dst,
                                               int dstPitch, bool dstAlpha) {
    if (srcOpaque)
        opaque(src, srcPitch, alpha, width, height, dst, dstPitch, dstAlpha);
    else
        general(src, srcPitch, alpha, width, height, dst, dstPitch, dstAlpha);
}

__attribute__((target("avx2"))) void fillAvx2(uint32_t rgb, uint8_t alpha, int width, int height,
                                              uint32_t* dst, int dstPitch, bool dstAlpha) {
    fill(rgb, alpha, width, height, dst, dstPitch, dstAlpha);
}

#endif

} // namespace

void BlendFaded(const uint32_t* src, int srcPitch, bool srcOpaque, uint8_t alpha, int width,
                int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    // The loops would clear the top byte on a destination without alpha, where this copy leaves
    // 255. Rows are copied one by one because the pitches may differ, and source and destination
    // must not overlap.
    if (srcOpaque && alpha == 255) {
        for (int y = 0; y < height; ++y)
            std::memcpy(rowOf(dst, dstPitch, y), rowOf(src, srcPitch, y),
                        static_cast<size_t>(width) * 4);
        return;
    }
#ifdef TSUZURI_BLEND_AVX2
    if (blend::HasAvx2) {
        blendAvx2(src, srcPitch, srcOpaque, alpha, width, height, dst, dstPitch, dstAlpha);
        return;
    }
#endif
    blendBaseline(src, srcPitch, srcOpaque, alpha, width, height, dst, dstPitch, dstAlpha);
}

// Opacity 255 needs no case of its own: keep is then 0, and the colour replaces what was there.
void BlendFill(uint32_t rgb, uint8_t alpha, int width, int height, uint32_t* dst, int dstPitch,
               bool dstAlpha) {
#ifdef TSUZURI_BLEND_AVX2
    if (blend::HasAvx2) {
        fillAvx2(rgb, alpha, width, height, dst, dstPitch, dstAlpha);
        return;
    }
#endif
    fill(rgb, alpha, width, height, dst, dstPitch, dstAlpha);
}

bool AllOpaque(const uint32_t* pixels, int pitch, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = rowOf(pixels, pitch, y);
        // Joined by AND, a single alpha of 254 leaves a cleared bit for the rest of the row.
        // Testing once a row keeps the inner loop free of branches. An empty picture counts as
        // opaque.
        uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (all >> 24 != 0xFF) return false;
    }
    return true;
}

} // namespace tsuzuri
