/*
 * Draws one glyph in a single colour, taking each coverage byte as the alpha of its pixel.
 * BlendGlyph picks the AVX2 build or the baseline by the processor, and either one picks the loop
 * by the rule. pixelAlpha divides by 256 with a shift and treats coverage 0 and 255 apart, while
 * generic divides by 255 exactly, so their results can differ and the rules are not
 * interchangeable.
 */
#include "platform/sdl/GlyphBlend.h"

#include "platform/sdl/BlendArithmetic.h"

namespace tsuzuri {

namespace {

// Each loop is free of branches on the pixels (a pixel's clear and opaque
// cases are selected, not jumped to), so that the compiler can vectorise it.
using blend::div255;
using blend::rowOf;

// Takes no dstAlpha: the top byte is blended like a colour channel on either kind of destination,
// so this rule ignores the caller's flag.
TSUZURI_BLEND_INLINE void pixelAlpha(uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                                     int width, int height, uint32_t* dst, int dstPitch) {
    const uint32_t s = 0xFF000000u | rgb;
    const uint32_t sa = 0xFF, sr = rgb >> 16 & 0xFF, sg = rgb >> 8 & 0xFF, sb = rgb & 0xFF;
    for (int y = 0; y < height; ++y) {
        const uint8_t* c = coverage + static_cast<long>(y) * coveragePitch;
        uint32_t* d = rowOf(dst, dstPitch, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = c[x], keep = 255 - a, p = d[x];
            // Coverage 128 of 200 over 100 gives 100 + 49 = 149. The shift loses a little at the
            // ends, though: full coverage of 255 would give 254, and zero coverage would turn 200
            // into 199. Hence the selection below.
            const uint32_t out = ((sa * a >> 8) + ((p >> 24) * keep >> 8)) << 24 |
                                 ((sr * a >> 8) + ((p >> 16 & 0xFF) * keep >> 8)) << 16 |
                                 ((sg * a >> 8) + ((p >> 8 & 0xFF) * keep >> 8)) << 8 |
                                 ((sb * a >> 8) + ((p & 0xFF) * keep >> 8));
            // A clear pixel is left, an opaque one copied.
            d[x] = a == 0 ? p : a == 255 ? s : out;
        }
    }
}

// The blend's formula gives a clear pixel's channels back (and a cleared
// alpha without one) and an opaque pixel the colour, so it needs no case.
TSUZURI_BLEND_INLINE void generic(uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                                  int width, int height, uint32_t* dst, int dstPitch,
                                  bool dstAlpha) {
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    const uint32_t alphaMask = dstAlpha ? 0xFFu : 0u;
    for (int y = 0; y < height; ++y) {
        const uint8_t* c = coverage + static_cast<long>(y) * coveragePitch;
        uint32_t* d = rowOf(dst, dstPitch, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = c[x], keep = 255 - a, p = d[x];
            // At coverage 0 a channel of 200 comes back as 200 * 255 / 255 = 200. The two parts
            // are rounded down separately, and since a + keep is 255 their sum cannot spill into
            // the next channel.
            const uint32_t dr = div255(r * a) + div255(keep * (p >> 16 & 0xFF));
            const uint32_t dg = div255(g * a) + div255(keep * (p >> 8 & 0xFF));
            const uint32_t db = div255(b * a) + div255(keep * (p & 0xFF));
            // Coverage 128 over an alpha of 100 gives 128 + 49 = 177; the mask makes it 0 on a
            // destination without alpha.
            const uint32_t da = (a + div255(keep * (p >> 24))) & alphaMask;
            d[x] = da << 24 | dr << 16 | dg << 8 | db;
        }
    }
}

void blendBaseline(GlyphBlendRule rule, uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                   int width, int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    if (rule == GlyphBlendRule::PixelAlpha)
        pixelAlpha(rgb, coverage, coveragePitch, width, height, dst, dstPitch);
    else
        generic(rgb, coverage, coveragePitch, width, height, dst, dstPitch, dstAlpha);
}

#ifdef TSUZURI_BLEND_AVX2
// Must choose its loop just as blendBaseline does, or the picture would depend on the processor.
__attribute__((target("avx2"))) void glyphAvx2(GlyphBlendRule rule, uint32_t rgb,
                                               const uint8_t* coverage, int coveragePitch,
                                               int width, int height, uint32_t* dst, int dstPitch,
                                               bool dstAlpha) {
    if (rule == GlyphBlendRule::PixelAlpha)
        pixelAlpha(rgb, coverage, coveragePitch, width, height, dst, dstPitch);
    else
        generic(rgb, coverage, coveragePitch, width, height, dst, dstPitch, dstAlpha);
}

#endif

} // namespace

void BlendGlyph(GlyphBlendRule rule, uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                int width, int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
#ifdef TSUZURI_BLEND_AVX2
    if (blend::HasAvx2) {
        glyphAvx2(rule, rgb, coverage, coveragePitch, width, height, dst, dstPitch, dstAlpha);
        return;
    }
#endif
    blendBaseline(rule, rgb, coverage, coveragePitch, width, height, dst, dstPitch, dstAlpha);
}

} // namespace tsuzuri
