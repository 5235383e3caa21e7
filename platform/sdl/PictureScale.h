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

} // namespace tsuzuri
