// Blending a picture at partial opacity (an alpha modulation between 0 and
// 255, exclusive) onto 32-bit pixels as SDL's software renderer blends a
// texture drawn with that modulation: SDL's generic blitter's arithmetic,
// so the same bytes, in a loop that does only that and that the compiler
// can vectorise. Whether a given SDL draws these bytes is found by trying
// (SdlDrawing checks each opacity against SDL's own drawing before it uses
// the loop).
#pragma once

#include <cstdint>

namespace tsuzuri {

// Blends `width` x `height` ARGB source words (`srcPitch` bytes a row) at
// opacity `alpha` (1 to 254) onto `dst` (ARGB or XRGB words, `dstPitch`
// bytes a row; `dstAlpha` when its top byte is alpha). The source alpha is
// first modulated, a = sa * alpha / 255; then each channel becomes
// s * a / 255 + d * (255 - a) / 255, and the destination's alpha
// a + da * (255 - a) / 255 when it has one, else 0. With `srcOpaque` every
// source alpha must be 255 (a is then `alpha` itself, the same for every
// byte of the row). An opaque source at full opacity (255) is copied word
// for word, its alpha byte too, on either kind of destination: SDL's
// per-pixel-alpha blitter, which draws it, gives the source pixel there.
void BlendFaded(const uint32_t* src, int srcPitch, bool srcOpaque, uint8_t alpha, int width,
                int height, uint32_t* dst, int dstPitch, bool dstAlpha);

// Blends a rectangle of the colour `rgb` (0xRRGGBB) at opacity `alpha`
// (1 to 255) onto `width` x `height` words of `dst`, as BlendFaded blends an
// opaque source of that colour: each channel c * a / 255 + d * (255 - a) /
// 255, the destination's alpha a + da * (255 - a) / 255 when it has one,
// else 0. (SDL's software renderer fills a rectangle in this arithmetic.)
void BlendFill(uint32_t rgb, uint8_t alpha, int width, int height, uint32_t* dst, int dstPitch,
               bool dstAlpha);

// True when every alpha byte of the `width` x `height` ARGB words is 255.
bool AllOpaque(const uint32_t* pixels, int pitch, int width, int height);

} // namespace tsuzuri
