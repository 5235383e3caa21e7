/*
 * Checks how InputScript turns text into actions: Parse reads lines of a frame number and an
 * action, and ActionsFor hands out those of one frame. Single actions also go through
 * ParseInputAction, which is given the same list of allowed buttons. Text that does not fit comes
 * back as an error naming the file and line.
 */
#include "core/GameLayout.h"
#include "platform/services/Input.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

TEST(InputScript, ActionsComeByFrameInFileOrder) {
    auto script = InputScript::Parse("# a comment\n"
                                     "5 tap:up   # trailing comment\n"
                                     "2 key:space\n"
                                     "\n"
                                     "5 release:select\n"
                                     "5 dialog:yes\n"
                                     "9 quit\n",
                                     "in.txt", GameLayout::InputButtons);
    ASSERT_TRUE(script) << script.error();
    std::vector<InputAction> actions;
    // The script lists frame 5 both before and after frame 2. The three actions of frame 5 still
    // come out together, in the order of their lines.
    script->ActionsFor(5, actions);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].kind, InputActionKind::Tap);
    EXPECT_EQ(actions[0].button, "up");
    EXPECT_EQ(actions[1].kind, InputActionKind::Release);
    EXPECT_EQ(actions[2].text, "dialog:yes");
    // The last action sits on frame 9, so the script still counts as running after 9 and is used
    // up from 10 on.
    EXPECT_FALSE(script->ExhaustedAfter(9));
    EXPECT_TRUE(script->ExhaustedAfter(10));
}

// The reader's controls are actions of their own, which never reach the
// scene as keys or buttons.
TEST(InputScript, ReaderControlsAreReaderActions) {
    for (const char* name : {"go", "wheel:up", "hold:on", "skip:off", "skipread", "menu", "close",
                             "speed:instant", "speed:0.5", "volume:bgm:0", "volume:se:100"}) {
        std::optional<InputAction> action = ParseInputAction(name, GameLayout::InputButtons);
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->kind, InputActionKind::Reader) << name;
        EXPECT_EQ(action->reader, name);
        EXPECT_FALSE(action->ReachesScene()) << name;
    }
}

TEST(InputScript, MalformedLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // 18446744073709551616 is 2^64, one more than a 64-bit frame number can hold. Volume 101 is
    // one past the 100 that the reader test above accepts.
    const Case cases[] = {
        {"1 key:up\nkey:down\n", "in.txt:2: expected FRAME ACTION"},
        {"x key:up\n", "in.txt:1: 'x' is not a frame number"},
        {"-1 key:up\n", "in.txt:1: '-1' is not a frame number"},
        {"18446744073709551616 key:up\n",
         "in.txt:1: frame 18446744073709551616 is out of range (at most 18446744073709551615)"},
        {"1 key:left\n", "in.txt:1: unknown action 'key:left'"},
        {"1 press:start\n", "in.txt:1: unknown action 'press:start'"},
        {"1 volume:bgm:101\n", "in.txt:1: unknown action 'volume:bgm:101'"},
        {"1 volume:se:-1\n", "in.txt:1: unknown action 'volume:se:-1'"},
        {"1 volume:bgm:\n", "in.txt:1: unknown action 'volume:bgm:'"},
        {"1 speed:3\n", "in.txt:1: unknown action 'speed:3'"},
        {"1 tap:reader:0\n", "in.txt:1: unknown action 'tap:reader:0'"},
    };
    for (const Case& c : cases) {
        Result<InputScript> script = InputScript::Parse(c.text, "in.txt", GameLayout::InputButtons);
        EXPECT_FALSE(script) << c.text;
        // rfind from position 0 can match nowhere but at the start, so this is a prefix test: the
        // message may go on after the expected words.
        EXPECT_EQ(script.error().rfind(c.error, 0), 0u) << script.error();
    }
}
