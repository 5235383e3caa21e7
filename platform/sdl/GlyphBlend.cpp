#include "platform/sdl/GlyphBlend.h"

namespace tsuzuri {

namespace {

void pixelAlpha(uint32_t rgb, const uint8_t* coverage, int coveragePitch, int width, int height,
                uint32_t* dst, int dstPitch) {
    const uint32_t s = 0xFF000000u | rgb;
    for (int y = 0; y < height; ++y) {
        const uint8_t* c = coverage + static_cast<long>(y) * coveragePitch;
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                  static_cast<long>(y) * dstPitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = c[x];
            if (a == 0) continue;
            if (a == 255) {
                d[x] = s;
                continue;
            }
            const uint32_t p = d[x], keep = 255 - a;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= (((s >> shift & 0xFF) * a >> 8) + ((p >> shift & 0xFF) * keep >> 8))
                       << shift;
            d[x] = out;
        }
    }
}

void generic(uint32_t rgb, const uint8_t* coverage, int coveragePitch, int width, int height,
             uint32_t* dst, int dstPitch, bool dstAlpha) {
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    for (int y = 0; y < height; ++y) {
        const uint8_t* c = coverage + static_cast<long>(y) * coveragePitch;
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                  static_cast<long>(y) * dstPitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t a = c[x], keep = 255 - a;
            // Clear and opaque pixels, as the blend below gives them.
            if (a == 0) {
                if (!dstAlpha) d[x] &= 0xFFFFFFu;
                continue;
            }
            if (a == 255) {
                d[x] = (dstAlpha ? 0xFF000000u : 0) | rgb;
                continue;
            }
            uint32_t sr = r, sg = g, sb = b;
            if (a < 255) {
                sr = sr * a / 255;
                sg = sg * a / 255;
                sb = sb * a / 255;
            }
            const uint32_t p = d[x];
            const uint32_t dr = sr + keep * (p >> 16 & 0xFF) / 255;
            const uint32_t dg = sg + keep * (p >> 8 & 0xFF) / 255;
            const uint32_t db = sb + keep * (p & 0xFF) / 255;
            const uint32_t da = dstAlpha ? a + keep * (p >> 24) / 255 : 0;
            d[x] = da << 24 | dr << 16 | dg << 8 | db;
        }
    }
}

} // namespace

void BlendGlyph(GlyphBlendRule rule, uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                int width, int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    if (rule == GlyphBlendRule::PixelAlpha)
        pixelAlpha(rgb, coverage, coveragePitch, width, height, dst, dstPitch);
    else
        generic(rgb, coverage, coveragePitch, width, height, dst, dstPitch, dstAlpha);
}

} // namespace tsuzuri
