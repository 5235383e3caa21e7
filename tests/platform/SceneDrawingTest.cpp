#include "platform/ui/SceneDrawing.h"
#include "core/GameLayout.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace layout = GameLayout;

namespace {

DrawList draw(Engine& engine) {
    DrawList list;
    BuildDrawList(engine, layout::CanvasWidth, layout::CanvasHeight, list);
    return list;
}

std::vector<const GlyphRun*> runs(const DrawList& list) {
    std::vector<const GlyphRun*> out;
    for (const DrawList::Item& item : list.items)
        if (item.kind == DrawList::Item::Kind::Glyphs) out.push_back(&item.glyphs);
    return out;
}

// The sprite whose top-left corner is at (x, y), or null.
const Sprite* spriteAt(const DrawList& list, float x, float y) {
    for (const DrawList::Item& item : list.items)
        if (item.kind == DrawList::Item::Kind::Sprite && std::abs(item.sprite.x - x) < 1e-3f &&
            std::abs(item.sprite.y - y) < 1e-3f)
            return &item.sprite;
    return nullptr;
}

// The glyph runs of the upper screen (above the canvas centre).
std::vector<const GlyphRun*> upperRuns(const DrawList& list) {
    std::vector<const GlyphRun*> out;
    for (const GlyphRun* run : runs(list))
        if (run->glyphs.front().y < 420) out.push_back(run);
    return out;
}

TEST(SceneDrawing, ButtonsMoveWithTheirPressAndComeBack) {
    TestGame game;
    game.input = *InputScript::Parse("0 tap:up\n", "input", layout::InputButtons);
    Engine& engine = game.Start("main");
    // The up button's box: centre (-170, -410) from the canvas centre, 150 x 80.
    const float x = 270 - 170 - 75, y = 480 + 410 - 40;
    ASSERT_NE(spriteAt(draw(engine), x, y), nullptr);
    game.Frames(1);
    // Pressed: 960 / 400 = 2.4 canvas units right and down.
    DrawList pressed = draw(engine);
    EXPECT_EQ(spriteAt(pressed, x, y), nullptr);
    const Sprite* moved = spriteAt(pressed, x + 2.4f, y + 2.4f);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->color, layout::ButtonColor);
    game.Frames(20); // 0.2 s later it is back
    EXPECT_NE(spriteAt(draw(engine), x, y), nullptr);
}

TEST(SceneDrawing, TextsKeepTheirMarkUpColoursAndHiddenImagesDrawNothing) {
    TestGame game;
    Engine& engine = game.Start("main");
    TextWidget* text = engine.Find(layout::TextPaths[0])->GetComponent<TextWidget>();
    if (!text->font) GTEST_SKIP() << "no font";
    text->SetColor(Color::FromBytes(0, 255, 255));
    text->SetText(u"あ<color=#f792f2>い</color>う");
    DrawList list = draw(engine);
    std::vector<const GlyphRun*> upper = upperRuns(list);
    ASSERT_EQ(upper.size(), 3u);
    EXPECT_EQ(upper[0]->color, (Color32{0, 255, 255, 255}));
    EXPECT_EQ(upper[1]->color, (Color32{247, 146, 242, 255}));
    EXPECT_EQ(upper[1]->glyphs.front().codepoint, U'い');
    EXPECT_EQ(upper[2]->color, (Color32{0, 255, 255, 255}));
    // Upper left of the 470-wide box: the first glyph starts near x = 270 - 235.
    EXPECT_NEAR(upper[0]->glyphs.front().x, 35, 3);

    // A colour change after the layout reaches the drawing too.
    text->SetColor(Color::FromBytes(255, 0, 0));
    EXPECT_EQ(upperRuns(draw(engine)).front()->color, (Color32{255, 0, 0, 255}));

    // The screens' images start hidden: only the buttons' boxes are sprites.
    size_t sprites = 0;
    for (const DrawList::Item& item : list.items)
        sprites += item.kind == DrawList::Item::Kind::Sprite;
    EXPECT_EQ(sprites, 3u);
}

} // namespace
