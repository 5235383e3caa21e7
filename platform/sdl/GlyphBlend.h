// Blending an opaque-coloured glyph's coverage onto 32-bit pixels as SDL's
// software renderer blends a white glyph texture (the coverage as alpha)
// drawn with a colour modulation: the same arithmetic, so the same bytes,
// in a loop that does only that. SDL picks its blitter by the modulation
// (a white glyph takes its per-pixel-alpha blitter, any other colour its
// generic one); `GlyphBlendRule` names the arithmetic of each. Which one a
// given SDL gives is found by trying (SdlDrawing checks every colour against
// SDL's own drawing before it uses a rule).
#pragma once

#include <cstdint>

namespace tsuzuri {

enum class GlyphBlendRule : uint8_t {
    // Each channel s * a / 256 + d * (255 - a) / 256, each part rounded
    // down, the destination's alpha blended as a channel of 255; an opaque
    // pixel copied, a clear one left.
    PixelAlpha,
    // Each channel s * a / 255 + d * (255 - a) / 255 (s the colour's), the
    // destination's alpha a + d * (255 - a) / 255 when it has one, else 0.
    Generic,
};

// Blends `width` x `height` coverage bytes (`coveragePitch` a row) in the
// colour `rgb` (0xRRGGBB) onto `dst` (ARGB or XRGB words, `dstPitch` bytes a
// row; `dstAlpha` when its top byte is alpha).
void BlendGlyph(GlyphBlendRule rule, uint32_t rgb, const uint8_t* coverage, int coveragePitch,
                int width, int height, uint32_t* dst, int dstPitch, bool dstAlpha);

} // namespace tsuzuri
