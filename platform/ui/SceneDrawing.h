// Turns the running scene into a draw list: every active object, kept ones
// first, then the scene's, parents before children, and on each object its
// widgets in the order they were added. It knows widgets only, never a
// back end, so a window and the headless renderer draw the same list.
//
// What each widget draws:
//   ImageWidget   (enabled) its picture over its box as its fit says
//                 (stretched, cut to cover it, or whole inside it), tinted by
//                 its colour; a plain box of its colour when it has no
//                 sprite; nothing when its picture is missing or cannot be
//                 decoded (one warning names the file). The renderer is asked
//                 for the picture at the size it is shown at.
//   TextWidget    (enabled) its glyphs where the layout put them, in the
//                 colours of the layout (its colour, mark-up colours), over
//                 its backing: a panel behind its lines, then a shadow and
//                 an outline of its glyphs (glyph runs of the role Backing),
//                 all faded with the text's colour
//   SliderWidget  its background box and the fill for its value
// Positions: an object's place is the sum of its and its parents' local
// positions, from the canvas centre, y up; boxes are centred on it.
//
// The list is built in the pixels of the picture it is shown in: the canvas
// scaled uniformly to fit and centred (CanvasPlacement::Fit). Boxes are
// scaled; a text keeps the lines and the characters on them of its canvas
// layout (the layout is the game's), its pen positions are scaled, and each
// glyph is rasterised at the font size times the scale with its own
// bearings, so text is sharp at any size. At the canvas's own size the list
// is exactly the canvas layout.
#pragma once

#include "platform/services/Renderer.h"

#include <cstdint>

namespace tsuzuri {

class Engine;

// Fills `list` with the scene of `engine` on a canvas of `canvasWidth` x
// `canvasHeight` pixels, for a picture of `pictureWidth` x `pictureHeight`.
void BuildDrawList(Engine& engine, int32_t canvasWidth, int32_t canvasHeight, int32_t pictureWidth,
                   int32_t pictureHeight, DrawList& list);
// For a picture of the canvas's own size.
inline void BuildDrawList(Engine& engine, int32_t width, int32_t height, DrawList& list) {
    BuildDrawList(engine, width, height, width, height, list);
}

} // namespace tsuzuri
