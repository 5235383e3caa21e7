/*
 * Runs small made-up scenarios through the text display frame by frame and checks on which frame
 * each character, icon and script row appears. A test gives a DisplayGame its pages, script rows
 * and input before Start, advances it with Frames, then compares the recorded events and the live
 * widgets with worked-out numbers. Frames count from 0, so Frames(29) after Start runs 0 to 28 and
 * a key listed for frame 30 is still to come. Screen 0 is the upper one and screen 1 the lower,
 * which is active unless a script row changes that. Adding a script row or moving a key shifts the
 * expected frames after it.
 */
#include "script/ScriptManager.h"
#include "tests/text/DisplayGame.h"

#include "platform/ui/ImageWidget.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using SM = ScriptManager;
using GS = ScenarioManager::GameStatus;

namespace {

// Marks a stop in the middle of a running page, where a press types on; PageIcon marks a finished
// page, where a press dismisses it.
constexpr const char* Arrow = "Image/icon/icon_arrow";
constexpr const char* PageIcon = "Image/icon/icon_page";

// A visible icon event: when, which sprite, and the character it stands beside.
struct IconShown {
    int frame;
    std::string sprite;
    int beside; // index of the character in the page text
};

// Checks the visible icon events of `screen` against `expected`, placed 40
// right of and 10 above the centre of the character they stand beside.
void ExpectIcons(DisplayGame& game, int screen, const std::u16string& page,
                 const std::vector<IconShown>& expected) {
    // Events that hide the icon are dropped here, so `expected` lists only the moments when it
    // appears.
    std::vector<nlohmann::json> shown;
    for (auto& icon : game.Icons(screen))
        if (icon["visible"] == true) shown.push_back(icon);
    // The size is asserted before the loop because the loop indexes `shown` by the positions of
    // `expected`. A failure here leaves only this helper; the calling test carries on.
    ASSERT_EQ(shown.size(), expected.size()) << ::testing::PrintToString(shown);
    for (size_t i = 0; i < expected.size(); ++i) {
        const IconShown& e = expected[i];
        // The page is cut just after the character, since that is how much text was showing when
        // the icon appeared: `beside` 2 in あい。うえ measures あい。 alone.
        Vector3 c = CharCentre(game.text(screen), page.substr(0, e.beside + 1), e.beside);
        EXPECT_EQ(shown[i]["frame"], e.frame) << i;
        EXPECT_EQ(shown[i]["sprite"], e.sprite) << i;
        EXPECT_EQ(shown[i]["blink"], "smooth") << i;
        EXPECT_FLOAT_EQ(shown[i]["x"].get<float>(), c.x + 40) << i;
        EXPECT_FLOAT_EQ(shown[i]["y"].get<float>(), c.y + 10) << i;
    }
}

} // namespace

// At 60 frames a second: 0.0333 s is 2 frames, 0.1667 s 11, 0.333 s 20 and 0.5 s 30.
TEST(ScenarioTyping, EachCharacterWaitsByItsClass) {
    struct Case {
        const char* name;
        int kind;
        std::string text;
        // One event a line: the frame, then the action and the button. A `press` lasts until its
        // `release`, while `key` and `tap` are single presses.
        std::string input;
        std::vector<int> frames; // at which 1, 2, ... characters show
    };
    // The gap between two entries is the wait of the character shown first. In the running text 、
    // shows on 4 and う on 15, a wait of 11, while Ａ waits only 2. On a choice page Ａ waits 30 (3
    // to 33) and 。 waits 20 (61 to 81), without stopping for a press. The #n counts as one
    // character, shown on 81, which makes twelve entries. Holding the button cuts each wait to one
    // frame.
    const Case cases[] = {
        {"running text", 0, "あい、う…えＡお", "", {0, 2, 4, 15, 17, 28, 30, 32}},
        {"choice page",
         1,
         "　Ａ「は」、…。#n　Ｂい",
         "",
         {1, 3, 33, 35, 37, 39, 50, 61, 81, 83, 85, 115}},
        {"choice page, button held",
         1,
         "　Ａ「は」、…。#n　Ｂい",
         "0 press:up\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.SetInput(c.input);
        game.WriteScenario({Page(0, "", c.kind, c.text)});
        // SetParameter uses up frame 0, so the choice page begins typing on frame 1, whereas
        // DispText in row 0 begins on frame 0.
        game.WriteScript(
            1, {c.kind == 1 ? Csv({.cmd = SetParameter}) : Csv({.cmd = DispText, .a1 = 1}),
                c.kind == 1 ? Csv({.cmd = DispSelect, .a1 = 1}) : Park, Park});
        game.Start();
        game.Frames(130);
        // The page is read back from the display because #n has become a single character there;
        // converting c.text directly would count two and put the list out of step.
        std::u16string page = game.display().scenarioData[0].scenarioText_Down;
        EXPECT_EQ(game.TypingFrames(1, page), c.frames) << c.name;
    }
}

TEST(ScenarioTyping, RunningTextStopsAfterKutenAndCloseQuoteUntilUpOrDown) {
    struct Case {
        const char* name;
        std::string text;
        std::string input;
        std::vector<int> frames;
        std::vector<IconShown> icons;
    };
    // In the first case the page halts at 。 on frame 4 and the press on 10 shows う in that same
    // frame. In the second, 。 and 」 each halt, so two presses are needed, and the last character
    // brings the page icon at once. In the third, 。 is also the last character, so the page icon
    // appears instead of the arrow and a single press is enough.
    const Case cases[] = {
        {"kuten mid-page",
         "あい。うえ",
         "10 key:up\n30 key:down\n",
         {0, 2, 4, 10, 12},
         {{4, Arrow, 2}, {12, PageIcon, 4}}},
        {"kuten then close quote stops twice",
         "あ。」い",
         "10 key:down\n20 key:up\n30 key:down\n",
         {0, 2, 10, 20},
         {{2, Arrow, 1}, {10, Arrow, 2}, {20, PageIcon, 3}}},
        {"kuten at the end is the page's end",
         "あい。",
         "30 key:down\n",
         {0, 2, 4},
         {{4, PageIcon, 2}}},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.WriteScenario({Page(0, "", 0, c.text)});
        game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
        game.SetInput(c.input);
        game.Start();
        game.Frames(29);
        std::u16string page = Utf8ToUtf16(c.text);
        EXPECT_EQ(game.TypingFrames(1, page), c.frames) << c.name;
        ExpectIcons(game, 1, page, c.icons);
        // The page is complete but still waits for its press, so the script has not gone past row
        // 0.
        EXPECT_EQ(game.display().GetStatus().gameStatus, GS::ReadScenario) << c.name;
        EXPECT_EQ(game.Rows(), std::vector<int>{0}) << c.name;

        game.Frames(3); // frame 30 dismisses the finished page
        EXPECT_EQ(game.Texts(1).back().frame, 30) << c.name;
        EXPECT_EQ(game.text(1).text(), u"") << c.name;
        EXPECT_FALSE(game.icon(1).GetComponent<ImageWidget>()->enabled()) << c.name;
        EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript) << c.name;
        // A key dismisses the page during frame 30, and the next row runs one frame later.
        EXPECT_EQ(game.RowFrame(1), 31) << c.name;
    }
}

TEST(ScenarioTyping, HeldButtonShowsACharacterAFrameWithoutStopsAndStillWaits) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 0, "あ。」い、う")});
    game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
    // The button stays down through frame 39, long after the last character on 5. Holding it
    // hurries the typing but does not dismiss the page.
    game.SetInput("0 press:down\n40 release:down\n");
    game.Start();
    game.Frames(40);
    std::u16string page = u"あ。」い、う";
    EXPECT_EQ(game.TypingFrames(1, page), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A single event proves that no arrow was shown at 。 or 」 on the way.
    ExpectIcons(game, 1, page, {{5, PageIcon, 5}});
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::ReadScenario);
    EXPECT_EQ(game.Rows(), std::vector<int>{0}) << "the page waits for a press";

    game.Frames(1); // the release is the down button's click
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
    EXPECT_EQ(game.RowFrame(1), 40) << "a click comes before the frame's steps, unlike a key";
}

TEST(ScenarioTyping, OnlyTheActiveScreenShowsThePageIconAndIsCleared) {
    for (bool upActive : {false, true}) {
        DisplayGame game;
        // Only the upper half has text, so the test can compare that screen as active and as
        // inactive.
        game.WriteScenario({Page(0, "あい", 0, "")});
        // FlagOn merely fills row 0, so that DispText runs on frame 1 in both rounds and い shows
        // on 3 either way.
        game.WriteScript(
            1, {upActive ? Csv({.cmd = SetActiveScreen, .a1 = 0}) : Csv({.cmd = FlagOn, .a1 = 5}),
                Csv({.cmd = DispText, .a1 = 0}), Park});
        game.SetInput("20 key:down\n");
        game.Start();
        game.Frames(20);
        if (upActive)
            ExpectIcons(game, 0, u"あい", {{3, PageIcon, 1}});
        else
            ExpectIcons(game, 0, u"あい", {});
        game.Frames(2);
        EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
        // The press ends the page in both rounds, but only the active screen loses its text; on
        // the inactive one it stays readable.
        EXPECT_EQ(game.text(0).text(), upActive ? u"" : u"あい");
        EXPECT_EQ(game.RowFrame(2), 21);
    }
}

// With "pressCues" a page that ends on the screen that is not the active one
// shows its end-of-page icon, and so does the story's click wait: beside the
// last character shown, or in the active box's corner when no text is shown.
TEST(ScenarioTyping, WithPressCuesEveryWaitForAPressShowsThePageIcon) {
    for (bool cues : {false, true}) {
        DisplayGame game;
        game.config.pressCues = cues;
        game.WriteScenario({Page(0, "あい", 0, "")});
        // The upper page while the lower screen is active, a click wait, then the
        // upper screen cleared and a click wait with no text at all.
        game.WriteScript(1,
                         {Csv({.cmd = DispText, .a1 = 0}), Csv({.cmd = WaitClick}),
                          Csv({.cmd = ClearScreenText, .a1 = 0}), Csv({.cmd = WaitClick}), Park});
        game.SetInput("20 key:down\n30 key:down\n40 key:down\n");
        game.Start();
        game.Frames(45);
        // Checked with and without cues, since the icons must not change the script's timing.
        EXPECT_EQ(game.RowFrame(4), 41) << "each press went on: " << cues;
        std::vector<nlohmann::json> up = game.Icons(0), down = game.Icons(1);
        if (!cues) {
            EXPECT_TRUE(up.empty() && down.empty()) << ::testing::PrintToString(up);
            continue;
        }
        // The upper text has been cleared by now, so the position is worked out from the page's
        // text and not from what the widget shows.
        const Vector3 beside = CharCentre(game.text(0), u"あい", 1);
        ASSERT_EQ(up.size(), 4u) << ::testing::PrintToString(up);
        for (size_t i = 0; i < 4; ++i) {
            // Events alternate between shown and hidden, starting with shown.
            EXPECT_EQ(up[i]["visible"], i % 2 == 0) << i;
            EXPECT_EQ(up[i]["sprite"], PageIcon) << i;
            EXPECT_FLOAT_EQ(up[i]["x"].get<float>(), beside.x + 40) << i;
        }
        // Shown when the page ends and when the click wait begins; hidden by each press.
        EXPECT_EQ(up[0]["frame"], 2);
        EXPECT_EQ(up[1]["frame"], 20);
        EXPECT_EQ(up[2]["frame"], 21);
        EXPECT_EQ(up[3]["frame"], 30);
        // The last click wait shows it again.
        ASSERT_EQ(down.size(), 3u) << ::testing::PrintToString(down);
        EXPECT_EQ(down[0]["frame"], 32);
        EXPECT_EQ(down[0]["visible"], true);
        // Positions are measured from the middle of the text box with y upwards, so this is the
        // bottom right corner, one icon size in from both edges.
        EXPECT_FLOAT_EQ(down[0]["x"].get<float>(),
                        GameLayout::TextWidth / 2 - GameLayout::IconSize);
        EXPECT_FLOAT_EQ(down[0]["y"].get<float>(),
                        -GameLayout::TextHeight / 2 + GameLayout::IconSize);
        EXPECT_EQ(down[1]["frame"], 40);
        EXPECT_EQ(down[1]["visible"], false);
        // This event falls on the frame in which row 4 runs.
        EXPECT_EQ(down[2]["frame"], 41);
    }
}

TEST(ScenarioTyping, PressesWhileTypingOnlyEndAClickWait) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 0, "あいうえお")});
    game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
    game.SetInput("3 key:up\n3 key:down\n3 key:space\n5 tap:up\n5 tap:down\n5 tap:select\n");
    game.Start();
    game.Frames(3);
    // The wait is set by hand between frames 2 and 3, so that a click wait and a typing page
    // overlap.
    SM::SetGameStatus(SM::GameStatus::ClickWait);
    game.Frames(1);
    EXPECT_EQ(SM::gameData.status, SM::GameStatus::None) << "frame 3's press ended the wait";
    game.Frames(20);
    // The rhythm of one character every 2 frames is untouched by the presses on 3 and 5. Nor are
    // they remembered: after the last character on 8 the page still waits for a new press.
    EXPECT_EQ(game.TypingFrames(1, u"あいうえお"), (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::ReadScenario);
}

TEST(ScenarioTyping, SelectNeverAdvancesRunningText) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 0, "あ。い")});
    game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
    // Space and select are tried at both kinds of wait: on 5 and 6 at the stop after 。, and on 15
    // and 16 at the finished page. Only up on 10 and down on 25 have an effect.
    game.SetInput("5 key:space\n6 tap:select\n10 key:up\n15 key:space\n16 tap:select\n"
                  "25 key:down\n");
    game.Start();
    game.Frames(25);
    EXPECT_EQ(game.TypingFrames(1, u"あ。い"), (std::vector<int>{0, 2, 10}));
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::ReadScenario);
    game.Frames(1);
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
}

TEST(ScenarioTyping, TextColourColoursTextAndIcon) {
    const Color32 expected[] = {{255, 255, 255, 255}, {255, 165, 0, 255},   {139, 246, 230, 255},
                                {255, 255, 0, 255},   {217, 151, 187, 255}, {0, 0, 255, 255}};
    for (int color = 0; color < 6; ++color) {
        DisplayGame game;
        // The list index is the colour number given to the script. The second row asks for 6, one
        // past the last colour, and must leave the first row's choice in place.
        game.WriteScript(1, {Csv({.cmd = SetTextColor, .a1 = 1, .a2 = color}),
                             Csv({.cmd = SetTextColor, .a1 = 1, .a2 = 6}), Park});
        game.Start();
        game.Frames(3);
        const Color32 c = expected[color];
        EXPECT_EQ(game.text(1).color().ToBytes(), c) << color;
        EXPECT_EQ(game.icon(1).GetComponent<ImageWidget>()->color().ToBytes(), c) << color;
        std::vector<nlohmann::json> styles = game.Trace("style");
        // Colour 0 is the white that the untouched screen 0 also has, so no style event is
        // demanded for it. For the others, exactly one event shows that the row with colour 6
        // recorded none.
        if (color != 0) {
            ASSERT_EQ(styles.size(), 1u) << color;
            EXPECT_EQ(styles[0]["screen"], 1);
            EXPECT_EQ(styles[0]["color"], nlohmann::json({c.r, c.g, c.b, c.a}));
        }
        EXPECT_EQ(game.text(0).color().ToBytes(), (Color32{255, 255, 255, 255}));
        EXPECT_EQ(game.Errors().size(), 1u) << "colour 6 is outside the table";
    }
}

TEST(ScenarioTyping, AlignmentStaysAcrossPages) {
    struct Case {
        int alignment;
        TextAnchor widget;
    };
    // Only 1 moves the text to the middle; 0 and the unlisted value 7 both end as upper left and
    // record no style event.
    for (Case c : {Case{1, TextAnchor::MiddleLeft}, Case{0, TextAnchor::UpperLeft},
                   Case{7, TextAnchor::UpperLeft}}) {
        DisplayGame game;
        game.WriteScenario({Page(0, "", 0, "あい")});
        game.WriteScript(1, {Csv({.cmd = SetTextAlign, .a1 = 1, .a2 = c.alignment}),
                             Csv({.cmd = DispText, .a1 = 1}), Park});
        game.Start();
        game.Frames(6);
        EXPECT_EQ(game.text(1).alignment(), c.widget) << c.alignment;
        EXPECT_EQ(game.text(1).text(), u"あい");
        EXPECT_EQ(game.Trace("style").size(), c.alignment == 1 ? 1u : 0u) << c.alignment;
        // The widget is still aligned as the script asked, although this field has gone back to
        // its default. Code that reads the field during a page will not see the alignment on
        // screen.
        EXPECT_EQ(game.display().screenStatus[1].alignmentType,
                  ScenarioManager::AlignmentType::UpperLeft)
            << "a new page resets the stored value only";
    }
}

TEST(ScenarioTyping, ARequestForATypingScreenIsIgnored) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 0, "あいう"), Page(1, "", 0, "かき")});
    // A DispTextSync row does not wait for the page before it, so row 1 asks for page 1 while page
    // 0 is still typing on the same screen. The request is dropped, not queued: neither the text
    // nor the page number changes.
    game.WriteScript(1, {Csv({.cmd = DispTextSync, .a1 = 1}),
                         Csv({.cmd = DispTextSync, .a1 = 1, .a2 = 1}), Park});
    game.Start();
    game.Frames(10);
    EXPECT_EQ(game.Rows(), (std::vector<int>{0, 1}));
    std::vector<std::string> texts;
    for (const Shown& s : game.Texts(1))
        texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"あ", "あい", "あいう"}));
    EXPECT_EQ(game.display().GetDispPageNum(1), 0);
}

TEST(ScenarioTyping, TwoScreensTypeTogetherAndADismissalNeedsBothFinished) {
    DisplayGame game;
    game.WriteScenario({Page(0, "あ。い", 0, "かきくけ")});
    game.WriteScript(1,
                     {Csv({.cmd = DispText, .a1 = 0}), Csv({.cmd = DispTextSync, .a1 = 1}), Park});
    game.SetInput("10 key:up\n15 key:up\n");
    game.Start();
    game.Frames(10);
    // The -1 stands for a character not shown yet: the upper page is halted at 。 while the lower
    // one, begun a frame later, types to its end.
    EXPECT_EQ(game.TypingFrames(0, u"あ。い"), (std::vector<int>{0, 2, -1}));
    EXPECT_EQ(game.TypingFrames(1, u"かきくけ"), (std::vector<int>{1, 3, 5, 7}));
    // A page halted for a press does not count as being displayed, even with characters left to
    // type.
    EXPECT_FALSE(game.display().CheckDuringDisplay());

    game.Frames(1); // the press types on the stopped screen only
    EXPECT_EQ(game.TypingFrames(0, u"あ。い")[2], 10);
    EXPECT_EQ(game.text(1).text(), u"かきくけ");
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::ReadScenario);
    ExpectIcons(game, 1, u"かきくけ", {{7, PageIcon, 3}});

    // These are frames 11 to 16: the key on 15 dismisses and row 2 runs on 16.
    game.Frames(6); // both finished: the press clears the active screen only
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
    EXPECT_EQ(game.text(0).text(), u"あ。い");
    EXPECT_EQ(game.text(1).text(), u"");
    EXPECT_EQ(game.RowFrame(2), 16);
}

TEST(ScenarioTyping, PagesTheDisplayCannotTypeFinishWithOneWarning) {
    struct Case {
        std::string row;
        std::string warning;
        std::u16string shown;
    };
    // Neither page may block the story: the empty one counts as finished without typing anything,
    // and both still wait for the key on 10 before row 1 runs on 11.
    const Case cases[] = {
        {Page(0, "", 0, ""), "scenario page 0, screen 1: the text is empty", u""},
        {Page(0, "", 5, "あい"),
         "scenario page 0, screen 1: display kind 5 is neither 0 nor 1; shown as running text",
         u"あい"},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.WriteScenario({c.row});
        game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
        game.SetInput("10 key:down\n");
        game.Start();
        game.Frames(10);
        EXPECT_EQ(game.text(1).text(), c.shown);
        EXPECT_FALSE(game.display().CheckDuringDisplay());
        // Asserted because the next line reads the first entry.
        ASSERT_EQ(game.PageProblems().size(), 1u) << c.warning;
        EXPECT_NE(game.PageProblems()[0].find(c.warning), std::string::npos)
            << game.PageProblems()[0];
        game.Frames(2);
        EXPECT_EQ(game.RowFrame(1), 11) << c.warning;
    }
}

TEST(ScenarioTyping, APageOutsideTheTableIsDroppedWithOneLine) {
    DisplayGame game;
    // A dropped page leaves nothing to dismiss, so the rows run one a frame without any input, and
    // FlagOn is reached on frame 2.
    game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1, .a2 = 800}),
                         Csv({.cmd = DispText, .a1 = 1, .a2 = -1}), Csv({.cmd = FlagOn, .a1 = 4}),
                         Park});
    game.Start();
    game.Frames(4);
    ASSERT_EQ(game.Errors().size(), 2u) << ::testing::PrintToString(game.Errors());
    EXPECT_NE(game.Errors()[0].find("scenario page 800, screen 1 is outside"), std::string::npos);
    EXPECT_NE(game.Errors()[1].find("scenario page -1, screen 1 is outside"), std::string::npos);
    EXPECT_TRUE(game.Texts(1).empty());
    EXPECT_EQ(SM::parameterArray[4], 1) << "the story goes on";
}
