// The legibility of the story's screens as they stand: the lowest contrast
// ratio of each screen's text against what is behind it (TextContrast.h),
// with the page the screen shows. Used by `tsuzuri contrast`, and by
// whatever else draws a game's pages and wants to know how well they read.
#pragma once

#include <cstdint>
#include <vector>

namespace tsuzuri {

class Engine;

struct ScreenContrast {
    int32_t screen = 0; // 0 upper, 1 lower
    int32_t page = 0;   // the scenario row the screen shows
    double lowest = 21; // 1 to 21
};

// Measures the frame `engine` drew last (Engine::drawList) on its
// renderer, which then holds the frame without the text's ink. One entry a
// screen whose text has ink on the canvas; none outside a story scene.
std::vector<ScreenContrast> MeasurePageContrast(Engine& engine);

} // namespace tsuzuri
