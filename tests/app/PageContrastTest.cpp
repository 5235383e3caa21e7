// The page measure sees what covers the text, so an icon drawn over the line
// above its letter shows as lost ink: a box of the icon's full size at the
// font's own line height does; the demo's art at its line pitch of 1.6 does not.
#include "app/PageContrast.h"
#include "core/GameLayout.h"
#include "core/IconWidget.h"
#include "platform/engine/Engine.h"
#include "platform/ui/TextWidget.h"
#include "tests/app/PlayRunner.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace layout = GameLayout;

namespace {

TEST(PageContrast, AnIconOverTheLineAboveShowsAsLostInk) {
    struct Case {
        const char* what;
        float linePitch; // 0: the font's line height
        bool demoArt;    // the demo's arrow, else a white box filling the icon
        bool covered;
    };
    for (const Case& c : {Case{"a full white box at the font's pitch", 0, false, true},
                          Case{"the demo's arrow at a pitch of 1.6", 1.6f, true, false}}) {
        TestGame game;
        game.config.textBox[0].linePitch = c.linePitch;
        game.dir.Write("Image/icon/icon_arrow.png",
                       c.demoArt ? PlayRunner::ReadBytes(std::filesystem::path(TSUZURI_SOURCE_DIR) /
                                                         "game/Image/icon/icon_arrow.png")
                                 : ZeroPng(24, 24, 24, PngColor::Palette, 0xFFFFFF));
        Engine& engine = game.Start("main");
        TextWidget* text = engine.FindComponent<TextWidget>(layout::TextPaths[0]);
        ASSERT_NE(text, nullptr);
        if (!text->boxSettings().font) GTEST_SKIP() << "no font";
        // A long first line over a short second one; its last letter ends the page.
        text->SetText(u"あいうえおかきくけこさしす\nたちつて");
        const std::vector<TextVertex>& verts = text->Layout().verts();
        const size_t last = text->text().size() - 1;
        const float x = (verts[4 * last].x + verts[4 * last + 2].x) / 2;
        const float y = (verts[4 * last].y + verts[4 * last + 2].y) / 2;
        // The icon where the typing puts it: 40 right of and 10 above the letter's
        // centre.
        IconWidget* icon = engine.FindComponent<IconWidget>(layout::IconPaths[0]);
        ASSERT_NE(icon, nullptr);
        icon->Show({x + 40, y + 10, 0}, "Image/icon/icon_arrow");
        engine.DrawFrame();
        std::vector<ScreenContrast> screens = MeasurePageContrast(engine);
        ASSERT_EQ(screens.size(), 1u) << c.what;
        EXPECT_EQ(screens[0].screen, 0);
        if (c.covered)
            EXPECT_LT(screens[0].lowest, 1.5) << c.what;
        else
            EXPECT_GE(screens[0].lowest, 15) << c.what;
    }
}

} // namespace
