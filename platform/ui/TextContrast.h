// How well a drawn text stands out of what is behind it: the contrast ratio
// of relative luminance (as WCAG defines both) between the text's ink and
// the pixels right behind it. The ink is where a glyph run of the role Ink
// covers at least half of a pixel, in its run's colour; behind it is the
// frame drawn without those runs, so a picture, a panel, a shadow and an
// outline all count as background, and so does whatever is drawn over the
// ink (an icon that covers a letter brings the ratio there down to that of
// the icon's pixels). Each ink pixel is compared with the pixel behind it,
// and a text's figure is its lowest: one glyph lost on a bright patch is
// enough to fail it.
#pragma once

#include "platform/services/Renderer.h"

#include <cstdint>
#include <vector>

namespace tsuzuri {

// Relative luminance of an 8-bit sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b);
// (lighter + 0.05) / (darker + 0.05): 1 to 21.
double ContrastRatio(double luminanceA, double luminanceB);

struct TextContrast {
    const void* source = nullptr; // the widget whose runs these are (GlyphRun::source)
    double lowest = 21;           // the lowest ratio of an ink pixel against the pixel behind it
    int64_t inkPixels = 0;
    int32_t x = 0, y = 0; // where the lowest stands, list pixels
};

// Draws `list` without its ink through `renderer` (the renderer's last frame
// is then that picture) and measures every source's ink: one entry a source
// that has ink pixels, in the order of their first run.
std::vector<TextContrast> MeasureTextContrast(Renderer& renderer, const DrawList& list);

} // namespace tsuzuri
