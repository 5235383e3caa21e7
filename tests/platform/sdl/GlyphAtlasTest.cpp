// The glyph cache starts small and grows while a frame is drawn: glyphs drawn
// before it grew still show, and the frame equals the same frame drawn from
// the filled cache.
#include "core/GameLayout.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tsuzuri;

namespace {

// `count` distinct solid glyphs of `side` pixels, in rows over the canvas.
DrawList solidGlyphs(int32_t count, int32_t side, const std::vector<uint8_t>& coverage) {
    DrawList list;
    list.width = 540;
    list.height = 960;
    list.clear = {0, 0, 0, 1};
    GlyphRun run;
    run.fontFile = "solid.ttf";
    run.pixelSize = side;
    const int32_t perRow = 540 / (side + 2);
    for (int32_t i = 0; i < count; ++i) {
        GlyphRun::Glyph glyph;
        glyph.codepoint = 0x4E00 + static_cast<uint32_t>(i);
        glyph.x = (i % perRow) * (side + 2);
        glyph.y = (i / perRow) * (side + 2);
        glyph.image = {side, side, coverage.data()};
        run.glyphs.push_back(glyph);
    }
    DrawList::Item item;
    item.kind = DrawList::Item::Kind::Glyphs;
    item.glyphs = std::move(run);
    list.items.push_back(std::move(item));
    return list;
}

TEST(GlyphAtlasTest, GrowingInTheMiddleOfAFrameKeepsTheGlyphsDrawnBefore) {
    // 300 glyphs of 30 pixels fill ten shelves of the 1024-pixel-wide texture:
    // the first frame grows it twice from its first height of 128.
    const int32_t side = 30, count = 300;
    std::vector<uint8_t> coverage(static_cast<size_t>(side * side), 255);
    Platform platform = MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight);
    DrawList list = solidGlyphs(count, side, coverage);
    platform.renderer->Draw(list);
    PixelImage first = platform.renderer->ReadPixels();
    platform.renderer->Draw(list);
    PixelImage second = platform.renderer->ReadPixels();
    ASSERT_EQ(first.width, 540);
    ASSERT_EQ(first.height, 960);
    EXPECT_EQ(first.rgba, second.rgba);
    // Every glyph shows white at its centre.
    for (const GlyphRun::Glyph& glyph : list.items[0].glyphs.glyphs) {
        size_t at = (static_cast<size_t>(glyph.y + side / 2) * 540 +
                     static_cast<size_t>(glyph.x + side / 2)) *
                    4;
        ASSERT_EQ(first.rgba[at], 255) << "glyph " << glyph.codepoint;
        ASSERT_EQ(first.rgba[at + 1], 255) << "glyph " << glyph.codepoint;
    }
}

} // namespace
