// Scaling a picture once, to the size it is shown at, with a filter that
// keeps its look: each shown pixel is the average of the picture's pixels it
// covers, weighted by how much of each it covers (area averaging), where the
// picture is made smaller, and the linear blend of the nearest two, on each
// axis, where it is made larger. Colours are averaged weighted by their
// alpha, so a transparent pixel's colour never bleeds into its neighbours.
// A part shown at its own size is copied unchanged.
//
// Pixels are 32-bit words, as SDL's ARGB8888 keeps them (alpha in the top
// byte); rows may be padded (`pitch`, in bytes).
#pragma once

#include "platform/services/Renderer.h"

#include <cstdint>

namespace tsuzuri {

// Writes the `part` of `source` (`sourcePitch` bytes a row), scaled to
// `width` x `height`, into `out` (`outPitch` bytes a row). `part` must lie
// inside the source and every size be at least 1.
void ScalePixels(const uint32_t* source, int32_t sourcePitch, const PictureRect& part,
                 uint32_t* out, int32_t outPitch, int32_t width, int32_t height);

// Blends a picture up to a larger size as it is drawn, a window of it at a
// time: writes the rectangle `window` of `source` (`sourceWidth` x
// `sourceHeight` pixels, `sourcePitch` bytes a row) shown at `width` x
// `height` into `out` (`outPitch` bytes a row). Each shown pixel is the
// linear blend of the nearest two source pixels on each axis, weighted by
// their alpha; an axis at the source's own size is copied. A shown pixel
// depends only on its place in the whole, so windows drawn one by one give
// exactly the pixels of the whole drawn at once. `window` must lie inside
// the shown size, which is no smaller than the source on either axis.
void BlendUpPixels(const uint32_t* source, int32_t sourcePitch, int32_t sourceWidth,
                   int32_t sourceHeight, int32_t width, int32_t height, const PictureRect& window,
                   uint32_t* out, int32_t outPitch);

} // namespace tsuzuri
