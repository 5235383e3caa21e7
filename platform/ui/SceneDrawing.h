// Turns the running scene into a draw list: every active object, kept ones
// first, then the scene's, parents before children, and on each object its
// widgets in the order they were added. It knows widgets only, never a
// back end, so a window and the headless renderer draw the same list.
//
// What each widget draws:
//   ImageWidget   (enabled) its picture stretched over its box, tinted by its
//                 colour; a plain box of its colour when it has no sprite;
//                 nothing when its picture is missing or cannot be decoded
//                 (one warning names the file)
//   TextWidget    (enabled) its glyphs where the layout put them, in the
//                 colours of the layout (its colour, mark-up colours)
//   SliderWidget  its background box and the fill for its value
// Positions: an object's place is the sum of its and its parents' local
// positions, from the canvas centre, y up; boxes are centred on it.
#pragma once

#include "platform/services/Renderer.h"

#include <cstdint>

namespace tsuzuri {

class Engine;

// Fills `list` with the scene of `engine` on a canvas of `width` x `height` pixels.
void BuildDrawList(Engine& engine, int32_t width, int32_t height, DrawList& list);

} // namespace tsuzuri
