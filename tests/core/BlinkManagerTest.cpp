/*
 * Checks how a blink changes the image or text on its own object: the smooth kind moves the alpha
 * along a sine of the game time, and the other kind switches the widget on and off. Blinking
 * builds a small headless engine with one widget of each sort, and a test starts a blink, runs
 * frames and compares the widget after each. Most checks read the widget's stored colour; the last
 * test reads the draw list, where the smooth alpha is rounded.
 */
#include "core/BlinkManager.h"
#include "core/GameLayout.h"
#include "platform/headless/HeadlessPlatform.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/SceneDrawing.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsuzuri;

namespace {

// An image and a text that blink, stepped in frames of 1/64 s, which add up exactly.
struct Blinking {
    // A step of 1/64 is a power of two, so sums of steps carry no rounding error and the frame
    // numbers expected below are exact.
    Engine engine{MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight, 1.0 / 64),
                  std::make_unique<Resources>("."), PrefStore::InMemory()};
    ImageWidget* image = nullptr;
    TextWidget* text = nullptr;
    BlinkManager* imageBlink = nullptr;
    BlinkManager* textBlink = nullptr;

    Blinking() {
        // Keeps the engine's messages out of the test output.
        engine.log().toStandardError = false;
        engine.RegisterScene("s", [this](Scene& scene) {
            Object& i = scene.CreateObject("Image");
            image = &i.AddComponent<ImageWidget>();
            image->SetColor({0.2f, 0.4f, 0.6f, 1});
            imageBlink = &i.AddComponent<BlinkManager>();
            Object& t = scene.CreateObject("Text");
            text = &t.AddComponent<TextWidget>();
            text->SetColor({0.9f, 0.5f, 0.1f, 1});
            textBlink = &t.AddComponent<BlinkManager>();
        });
        // The scene callback above fills the four pointers while the scene starts, so they are
        // null until this call.
        engine.StartScene("s");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame();
    }
    // The game time of the last frame run.
    double LastTime() const { return engine.clock().time - 1.0 / 64; }
};

} // namespace

TEST(BlinkManager, BindsTheImageOrElseTheTextOfItsObject) {
    Blinking b;
    EXPECT_EQ(b.imageBlink->blinkData.filetype, BlinkManager::FileType::image);
    EXPECT_EQ(b.imageBlink->blinkData.image, b.image);
    EXPECT_EQ(b.textBlink->blinkData.filetype, BlinkManager::FileType::text);
    EXPECT_EQ(b.textBlink->blinkData.text, b.text);
    // Binding alone does not start a blink; StartBlink must be called.
    EXPECT_FALSE(b.imageBlink->IsBlinking());
}

TEST(BlinkManager, SmoothBlinkFollowsTheClockAndChangesOnlyAlpha) {
    Blinking b;
    // Some time passes before the blink starts, so the test would notice a wave counted from
    // StartBlink and not from the game clock.
    b.Frames(5);
    b.imageBlink->StartBlink(true);
    b.textBlink->StartBlink(true);
    for (int frame = 0; frame < 40; ++frame) {
        b.Frames(1);
        // Alpha is |sin(3t)|: at t = 0.25 it is sin(0.75), about 0.68. The time is narrowed to
        // float before the multiplication so that rounding matches the widget's value.
        float expected = std::fabs(std::sin(static_cast<float>(b.LastTime()) * 3.0f));
        EXPECT_FLOAT_EQ(b.image->color().a, expected) << frame;
        EXPECT_FLOAT_EQ(b.text->color().a, expected) << frame;
        EXPECT_EQ(b.image->color().r, 0.2f);
        EXPECT_EQ(b.image->color().b, 0.6f);
        EXPECT_EQ(b.text->color().r, 0.9f);
        EXPECT_EQ(b.text->color().g, 0.5f);
        // The smooth kind works through alpha alone and leaves the widget switched on.
        EXPECT_TRUE(b.image->enabled());
    }
    b.imageBlink->StopBlink();
    // Stopping sets alpha to 1 wherever the wave was.
    EXPECT_EQ(b.image->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST(BlinkManager, OnAndOffSwitchesAfterMoreThanBlinkDispTimeAndStopKeepsTheFlag) {
    Blinking b;
    b.imageBlink->StartBlink(false);
    // Frames are counted from 0. Sixteen of them add up to exactly 0.25 s, which is not yet more
    // than the limit, so the seventeenth, number 16, switches. The timer then starts from zero,
    // giving 16 + 17 = 33 and 33 + 17 = 50.
    std::vector<int> switches;
    bool enabled = b.image->enabled();
    for (int frame = 0; frame < 60; ++frame) {
        b.Frames(1);
        if (b.image->enabled() != enabled) switches.push_back(frame);
        enabled = b.image->enabled();
    }
    // 0.25 s is 16 frames; the switch comes once the timer is past it.
    EXPECT_EQ(switches, (std::vector<int>{16, 33, 50}));
    // Three switches from "on" end at "off", which is the state the stop has to keep.
    ASSERT_FALSE(b.image->enabled());
    b.image->SetColor({0.2f, 0.4f, 0.6f, 0.3f});
    b.imageBlink->StopBlink();
    // Twenty frames are more than the seventeen between switches, so a blink still running would
    // turn the widget on again.
    b.Frames(20);
    EXPECT_FALSE(b.image->enabled()) << "a switched-off widget stays off";
    EXPECT_EQ(b.image->color().a, 1.0f);
}

// StopBlink sets alpha to 1 even when no blink was started, so an alpha the caller chose is lost.
TEST(BlinkManager, StopWithoutABlinkMakesTheWidgetOpaque) {
    Blinking b;
    b.text->SetColor({0.9f, 0.5f, 0.1f, 0.25f});
    b.textBlink->StopBlink();
    EXPECT_EQ(b.text->color(), (Color{0.9f, 0.5f, 0.1f, 1}));
}

TEST(BlinkManager, TheGamesBlinkSettingsReachTheScreenIcons) {
    tsuzuri::testing::TestGame game;
    // Both values differ from what the icons are expected to get by themselves, and they are set
    // before Start because the screens are built there.
    game.config.BlinkPeriod = 5;
    game.config.BlinkDispTime = 0.5f;
    game.Start();
    for (const char* icon : {"Canvas/Screen_Up/Text/Icon", "Canvas/Screen_Down/Text/Icon"}) {
        const BlinkManager* blink = game.engine().Find(icon)->GetComponent<BlinkManager>();
        ASSERT_NE(blink, nullptr) << icon;
        EXPECT_EQ(blink->BlinkPeriod, 5.0f);
        EXPECT_EQ(blink->BlinkDispTime, 0.5f);
        EXPECT_EQ(blink->blinkData.filetype, BlinkManager::FileType::image);
    }
}

// The smooth blink's image is drawn with its opacity rounded to 32 even
// steps, so frames a step apart are the same picture; its colour keeps the
// exact value. Stopped, it is drawn fully opaque again; the on-and-off blink
// draws the colour as it is.
TEST(BlinkManager, SmoothBlinkIsDrawnInEvenStepsOfOpacity) {
    Blinking b;
    b.image->object().width = 10;
    b.image->object().height = 10;
    // Finds the image by its red value of 0.2, which the text does not share, and returns the
    // alpha it would be drawn with.
    auto drawnAlpha = [&] {
        DrawList list;
        BuildDrawList(b.engine, GameLayout::CanvasWidth, GameLayout::CanvasHeight, list);
        for (const DrawList::Item& item : list.items)
            if (item.kind == DrawList::Item::Kind::Sprite && item.sprite.color.r == 0.2f)
                return item.sprite.color.a;
        ADD_FAILURE() << "the image is not in the draw list";
        // No real alpha is negative, so the comparisons that use this value fail as well.
        return -1.0f;
    };
    b.imageBlink->StartBlink(true);
    int between = 0;
    // The levels include both 0 and 1, so there is one interval fewer than levels. A drawn alpha
    // times this number must be whole.
    constexpr float steps = BlinkManager::SmoothBlinkLevels - 1;
    for (int frame = 0; frame < 64; ++frame) {
        b.Frames(1);
        const float exact = b.image->color().a, drawn = drawnAlpha();
        EXPECT_FLOAT_EQ(drawn * steps, std::round(drawn * steps))
            << "frame " << frame << ": " << drawn;
        // Rounding to the nearest level moves a value by at most half an interval; the small
        // addition allows for float error.
        EXPECT_LE(std::fabs(drawn - exact), 0.5f / steps + 1e-6f) << "frame " << frame;
        // Counts frames where rounding changed the alpha, so the test cannot pass on values that
        // were all exact levels.
        between += exact != drawn;
    }
    EXPECT_GT(between, 0) << "the colour keeps values between the steps";
    b.imageBlink->StopBlink();
    EXPECT_EQ(drawnAlpha(), 1.0f);
    b.imageBlink->StartBlink(false);
    Color c = b.image->color();
    // 0.3 lies between two levels, so drawing it unchanged shows that no rounding is applied to
    // this kind of blink.
    c.a = 0.3f;
    b.image->SetColor(c);
    EXPECT_FLOAT_EQ(drawnAlpha(), 0.3f);
}
