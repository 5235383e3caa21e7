/*
 * Plays the textdisplay fixture with scripted keys and checks which texts, icons and rows its
 * trace reports, and at which frames. `SetUp` makes a new run for each test and the tests only
 * read it, so one input script serves them all and a changed key or frame can affect each of them.
 */
#include "platform/base/Unicode.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using nlohmann::json;

namespace {

// Stops at "。" and goes on, types both screens, answers a choice with the
// second answer and lets an automatic choice settle on its second answer.
// The story starts at frame 1: the start-up scene hands over at the end of frame 0.
constexpr const char* Input = "10 key:up\n"
                              "20 key:down\n"
                              "60 key:up\n"
                              "200 key:down\n"
                              "210 key:space\n";

std::string Repeat(const std::string& character, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += character;
    return out;
}

// The first frame at which `screen` showed `text`, or -1.
int Shown(const RunResult& run, int screen, const std::string& text) {
    // Compares the whole text, not a part of it, so each typed step has its own frame.
    for (const json& e : run.Events("text"))
        if (e["screen"] == screen && e["text"] == text) return e["frame"];
    return -1;
}

class TextDisplayEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        PlayRunner runner;
        std::filesystem::path input = runner.WriteFile("input.txt", Input);
        run = runner.Play(PlayRunner::FixtureGame("textdisplay"),
                          {"--frames", "1100", "--input", input.string()});
        // A fatal failure here keeps the test body from running on an incomplete trace.
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    RunResult run;
};

} // namespace

// う comes on the frame of the key, 10, and え two frames later.
TEST_F(TextDisplayEndToEnd, APageStopsAtKutenWithTheArrowAndGoesOnWithUp) {
    EXPECT_EQ(Shown(run, 1, "あい。"), 5);
    EXPECT_EQ(Shown(run, 1, "あい。う"), 10);
    EXPECT_EQ(Shown(run, 1, "あい。うえ"), 12);
    std::vector<std::pair<int, std::string>> shown;
    // The bound at frame 12 leaves out the icons of later pages.
    for (const json& e : run.Events("icon"))
        if (e["screen"] == 1 && e["visible"] == true && e["frame"] <= 12)
            shown.emplace_back(e["frame"], e["sprite"]);
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{5, "Image/icon/icon_arrow"},
                                                               {12, "Image/icon/icon_page"}}));
}

TEST_F(TextDisplayEndToEnd, TwoScreensTypeTogether) {
    int upFirst = Shown(run, 0, "か"), upLast = Shown(run, 0, "かき");
    int downFirst = Shown(run, 1, "さ"), downLast = Shown(run, 1, "さしすせ");
    // Also stops on -1, a text never shown, which would make the comparisons below meaningless.
    ASSERT_GT(upFirst, 20);
    EXPECT_EQ(downFirst, upFirst + 1) << "the lower page starts on the next row, a frame later";
    EXPECT_LT(upLast, downLast);
    // The upper text ends after the lower one starts, so the two overlap.
    EXPECT_GT(upLast, downFirst);
}

TEST_F(TextDisplayEndToEnd, ThePlayersAndTheAutomaticChoiceReachTheirRows) {
    std::vector<int> rows;
    for (const json& e : run.Events("row"))
        rows.push_back(e["index"]);
    // The list is exact: running row 4 or 7, or repeating a row, fails.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 5, 6, 8}));
    EXPECT_EQ(Shown(run, 1, "　Ａはい\n　<color=#f792f2>Ｂいいえ</color>"), 200);
    EXPECT_GT(Shown(run, 1, "　Ａみぎ\n　<color=#f792f2>Ｂひだり</color>\n　Ｃまえ"), 0);
}

TEST_F(TextDisplayEndToEnd, TheLineStartRuleMovesAToutenOffTheSecondLine) {
    Result<std::shared_ptr<Font>> installed = Font::ResolveInstalled("");
    if (!installed) GTEST_SKIP() << installed.error();
    std::shared_ptr<Font> font = *installed;
    TextSettings box;
    box.font = font;
    box.width = 470;
    box.height = 360;
    TextGenerator layout;
    layout.Populate(std::u16string(40, u'あ'), box, Color32{});
    ASSERT_EQ(layout.lines()[1].startCharIdx, 19) << "the fixture's text is made for 19 a line";

    // Nineteen あ would fill the first line and leave 、 to start the second, so the break comes
    // after 18 and the last あ goes down with it.
    std::string prepared = Repeat("あ", 18) + "\nあ、" + Repeat("い", 30);
    const json last = run.Events("text").back();
    EXPECT_EQ(last["screen"], 1);
    EXPECT_EQ(last["text"], prepared);
    EXPECT_GT(Shown(run, 1, Repeat("あ", 18) + "\n"), 0) << "the line feed is typed";
}
