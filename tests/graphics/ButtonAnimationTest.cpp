/*
 * Runs scripted input through a whole test game and checks what on-screen buttons do after a
 * press. The input text must be set before Start; each test then steps frame by frame and records
 * a button's position or held state for comparison with the expected frames. The movement lasts a
 * fixed time from the press, while the held state lasts until the release.
 */
#include "graphics/ButtonAnimation.h"
#include "core/GameLayout.h"

#include "core/ActionButton.h"
#include "platform/engine/Object.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// The parse result is dereferenced at once, so the text must be valid and may name only buttons
// listed in GameLayout::InputButtons.
void SetInput(TestGame& game, const std::string& lines) {
    game.input = *InputScript::Parse(lines, "input", GameLayout::InputButtons);
}

} // namespace

TEST(ButtonAnimation, APressMovesTheButtonDownRightUntil0_2SecondsHavePassed) {
    TestGame game;
    game.frameTime = 1.0f / 64; // 0.2 s is past after 13 frames
    game.screenHeight = 1920;
    // The second press comes while the button is down and must not move it further.
    SetInput(game, "5 press:up\n6 release:up\n8 press:up\n9 release:up\n30 tap:up\n");
    game.Start();
    Object& button = *game.engine().Find("Button_Up");
    ButtonAnimation& animation = *button.GetComponent<ButtonAnimation>();
    EXPECT_FLOAT_EQ(animation.buttonPos, 4.8f);
    const Vector3 rest = button.localPosition;
    // Down-right means x grows and y shrinks by the same offset. The z of 1 is a fixed value, not
    // an offset from the rest position.
    const Vector3 down = {rest.x + 4.8f, rest.y - 4.8f, 1};
    std::vector<Vector3> positions;
    for (int frame = 0; frame < 44; ++frame) {
        game.Frames(1);
        positions.push_back(button.localPosition);
    }
    for (int frame = 0; frame < 44; ++frame) {
        // The 13 frames from 5 to 17 add up to 13/64 = 0.203 s, so the button is back by the end
        // of frame 17. The second press at frame 8 does not extend this.
        bool pressed = (frame >= 5 && frame < 17) || (frame >= 30 && frame < 42);
        // After the first press z stays 1 even at rest, so only frames 0 to 4 show the original z.
        Vector3 expected = pressed ? down : Vector3{rest.x, rest.y, frame < 5 ? rest.z : 1};
        EXPECT_EQ(positions[size_t(frame)], expected) << "frame " << frame;
    }
}

TEST(ButtonAnimation, EveryOnScreenButtonMovesAndOnlyUpAndDownAreHoldable) {
    TestGame game;
    game.Start();
    for (const char* name : {"Button_Up", "Button_Down", "Button_Select"}) {
        Object& button = *game.engine().Find(name);
        EXPECT_NE(button.GetComponent<ButtonAnimation>(), nullptr) << name;
        EXPECT_EQ(button.GetComponent<ActionButton>() != nullptr,
                  std::string(name) != "Button_Select")
            << name;
    }
}

TEST(ButtonHeldState, HeldFromTheFrameOfThePressUntilTheRelease) {
    TestGame game;
    SetInput(game, "0 press:down\n3 release:down\n5 key:up\n5 key:down\n6 tap:up\n");
    game.Start();
    ActionButton& down = *game.engine().Find("Button_Down")->GetComponent<ActionButton>();
    ActionButton& up = *game.engine().Find("Button_Up")->GetComponent<ActionButton>();
    std::vector<bool> held;
    for (int frame = 0; frame < 8; ++frame) {
        game.Frames(1);
        // The tap at frame 6 presses and releases within one frame, so a check after that frame
        // sees nothing held.
        held.push_back(down.IsButtonLongTap() || up.IsButtonLongTap());
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, false, false, false, false}))
        << "the keys never hold a button";
}
