/*
 * Plays choice pages on the lower screen through the whole engine and checks them from the trace:
 * where the cursor stood, which text was shown at which frame, and which script row ran next. Each
 * test writes a one-row scenario and a short script, scripts the key presses by frame number, and
 * runs past the last expected event. Answer k jumps to script row 3 + k, so the list of rows that
 * ran tells which answer was taken. Key presses start at frame 200 in the player's tests, to leave
 * the page time to finish typing.
 */
#include "script/ScriptManager.h"
#include "tests/text/DisplayGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using SM = ScriptManager;
using GS = ScenarioManager::GameStatus;
using Sub = ScenarioManager::SubStatus;

namespace {

// The two characters #n in the table become one line feed on the page, so spans and letter
// positions are counted in the second form: Ａ is at 1, Ｂ at 6, Ｃ at 12.
const std::string Three = "　Ａはい#n　Ｂいいえ#n　Ｃまだ";
const std::u16string ThreeText = u"　Ａはい\n　Ｂいいえ\n　Ｃまだ";
const std::string Two = "　Ａはい#n　Ｂいいえ";
const std::u16string TwoText = u"　Ａはい\n　Ｂいいえ";

// A player's (selectType 0) or an automatic choice on the lower screen; answers go to rows 3, 4, 5.
std::vector<std::string> ChoiceScript(int selectType, int reserve = 0) {
    // Parameter 0 holds the reserve, the answer an automatic choice should settle on. Row 2 is
    // parked as well, so a choice that fell through to the next row would show up as a 2 in
    // Rows().
    return {Csv({.cmd = SetParameter, .a1 = 0, .f1 = float(reserve)}),
            Csv({.cmd = DispSelect, .a1 = 1, .a3 = selectType, .j1 = 3, .j2 = 4, .j3 = 5}),
            Park,
            Park,
            Park,
            Park};
}

// `page` with the span [start, end) wrapped in the highlight mark-up.
std::string Highlighted(const std::u16string& page, int start, int end) {
    // For ThreeText and the span 6 to 10 this wraps Ｂいいえ and leaves the line feed at 10 outside
    // the mark-up.
    std::u16string marked = page.substr(0, size_t(start)) + u"<color=#f792f2>" +
                            page.substr(size_t(start), size_t(end - start)) + u"</color>" +
                            page.substr(size_t(end));
    return Utf16ToUtf8(marked);
}

struct Cursor {
    int frame;
    int answer;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print cursors in failure
// messages.
void PrintTo(const Cursor& c, std::ostream* os) {
    *os << "{" << c.frame << ", answer " << c.answer << "}";
}

// The shown cursor of screen 1, as the answer whose letter (at `letters`) it
// stands beside; -1 for a position beside no letter.
std::vector<Cursor> Cursors(DisplayGame& game, const std::u16string& page,
                            const std::vector<int>& letters) {
    std::vector<Cursor> cursors;
    for (const auto& icon : game.Icons(1)) {
        // Hiding the icon is traced too; LastHidden reads those lines.
        if (icon["visible"] != true) continue;
        EXPECT_EQ(icon["x"], -247.5);
        EXPECT_EQ(icon["sprite"], "Image/icon/icon_arrow");
        int answer = -1;
        // The cursor keeps one x for all answers, so its height alone tells them apart: it stands
        // 10 units above the centre of the answer's letter. This needs the letters to be on
        // different lines.
        for (size_t k = 0; k < letters.size(); ++k)
            if (icon["y"].get<float>() == CharCentre(game.text(1), page, letters[k]).y + 10)
                answer = int(k);
        cursors.push_back({icon["frame"], answer});
    }
    return cursors;
}

// The frame at which the icon of screen 1 was last hidden.
int LastHidden(DisplayGame& game) {
    int frame = -1;
    // Later lines overwrite earlier ones, so the last hiding wins; -1 means the icon was not
    // hidden at all.
    for (const auto& icon : game.Icons(1))
        if (icon["visible"] == false) frame = icon["frame"];
    return frame;
}

} // namespace

TEST(ScenarioChoice, TheCursorStartsOnTheHighlightedFirstAnswerAndStopsAtTheEnds) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 1, Three)});
    game.WriteScript(1, ChoiceScript(0));
    game.SetInput("200 key:down\n210 key:down\n220 key:down\n230 key:up\n240 key:up\n"
                  "250 key:up\n");
    game.Start();
    game.Frames(260);
    const ScenarioManager& display = game.display();
    EXPECT_EQ(display.GetStatus().gameStatus, GS::PlayerSelect);
    EXPECT_EQ(display.GetStatus().subStatus, Sub::None);
    ASSERT_EQ(display.selectStatus.dispSelectNum, 3);
    // Start is the letter's index and end is one past the answer's last character. The line feed
    // and the indent before the next letter belong to neither answer.
    const int spans[3][2] = {{1, 4}, {6, 10}, {12, 15}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(display.selectData[size_t(k)].startCharNum, spans[k][0]) << k;
        EXPECT_EQ(display.selectData[size_t(k)].endCharNum, spans[k][1]) << k;
    }
    EXPECT_EQ(display.selectData[1].selectStr, u"Ｂいいえ");

    std::vector<Cursor> cursors = Cursors(game, ThreeText, {1, 6, 12});
    ASSERT_FALSE(cursors.empty());
    // The cursor appears once the page is typed. The first key must come after that, or the frames
    // expected below would not hold.
    const int typed = cursors[0].frame;
    EXPECT_LT(typed, 200);
    // The presses at 220 and 250 are missing here because the cursor is already on the last and
    // the first answer, and a press that moves nothing traces nothing.
    EXPECT_EQ(cursors, (std::vector<Cursor>{{typed, 0}, {200, 1}, {210, 2}, {230, 1}, {240, 0}}));

    std::vector<Shown> texts = game.Texts(1);
    std::vector<Shown> afterTyping;
    for (const Shown& s : texts)
        if (s.frame >= typed && s.text != Utf16ToUtf8(ThreeText)) afterTyping.push_back(s);
    // Each cursor position must have exactly one highlighted text at the same frame, so a missing
    // or repeated redraw fails the comparison.
    std::vector<std::pair<int, std::string>> got, expected;
    for (const Shown& s : afterTyping)
        got.emplace_back(s.frame, s.text);
    for (auto [frame, k] :
         std::vector<std::pair<int, int>>{{typed, 0}, {200, 1}, {210, 2}, {230, 1}, {240, 0}})
        expected.emplace_back(frame, Highlighted(ThreeText, spans[k][0], spans[k][1]));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(display.selectStatus.selectNum, 0);
}

TEST(ScenarioChoice, UpIsHandledBeforeDownInOneFrame) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 1, Three)});
    game.WriteScript(1, ChoiceScript(0));
    game.SetInput("200 key:down\n200 key:up\n");
    game.Start();
    game.Frames(201);
    // Up at answer 0 does nothing and down then moves to 1. The other order would go to 1 and back
    // to 0, so the result tells the two apart.
    EXPECT_EQ(game.display().selectStatus.selectNum, 1);
}

TEST(ScenarioChoice, TheInterpreterGoesOnAtTheChosenAnswersRow) {
    struct Case {
        std::string keys;
        int row;
    };
    // Without a move, or with an up at the top, answer 0 gives row 3; one down gives row 4. The
    // last case reaches the third answer, row 3 + 2 = 5.
    for (const Case& c : {Case{"", 3}, Case{"200 key:up\n", 3}, Case{"200 key:down\n", 4},
                          Case{"200 tap:down\n201 tap:down\n202 key:down\n", 5}}) {
        DisplayGame game;
        game.WriteScenario({Page(0, "", 1, Three)});
        game.WriteScript(1, ChoiceScript(0));
        game.SetInput(c.keys + "210 tap:select\n");
        game.Start();
        game.Frames(320);
        EXPECT_EQ(game.Rows(), (std::vector<int>{0, 1, c.row})) << c.keys;
        EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
        EXPECT_EQ(game.text(1).text(), u"");
    }
}

// Frame times of 1/64 s add up exactly, so the 0.15 s and 1.25 s limits fall on known frames.
TEST(ScenarioChoice, TheDecisionBlinksTheAnswerThenClearsAndAnswers) {
    DisplayGame game;
    game.frameTime = 1.0f / 64;
    game.WriteScenario({Page(0, "", 1, Three)});
    game.WriteScript(1, ChoiceScript(0));
    game.SetInput("200 key:down\n210 key:space\n");
    game.Start();
    game.Frames(300);
    // The frame of the deciding press; the expected frames below are counted from it.
    const int D = 210;
    EXPECT_EQ(LastHidden(game), D) << "the cursor goes at the decision";
    const std::string plain = Utf16ToUtf8(ThreeText);
    const std::string marked = Highlighted(ThreeText, 6, 10);
    std::vector<std::pair<int, std::string>> got, expected;
    for (const Shown& s : game.Texts(1))
        if (s.frame >= D) got.emplace_back(s.frame, s.text);
    // The highlight is taken off in the deciding frame itself, so the blink starts from the plain
    // text.
    expected.emplace_back(D, plain);
    // 0.15 s is 9.6 frames of 1/64 s, so a toggle takes ten frames, the first ending at D + 9 with
    // D counted. The eight toggles run from D + 9 to D + 79, the even ones marked and the odd ones
    // plain. 1.25 s is exactly 80 frames, and the page is cleared at D + 80.
    for (int toggle = 0; toggle < 8; ++toggle)
        expected.emplace_back(D + 9 + 10 * toggle, toggle % 2 == 0 ? marked : plain);
    expected.emplace_back(D + 80, "");
    EXPECT_EQ(got, expected);
    // The chosen row runs two frames after the page is cleared.
    EXPECT_EQ(game.RowFrame(4), D + 82);
    EXPECT_EQ(game.display().GetStatus().gameStatus, GS::WaitScript);
}

TEST(ScenarioChoice, AnAutomaticChoiceWalksDownThenUpToTheReserveAndDecides) {
    struct Case {
        std::string text;
        std::u16string page;
        std::vector<int> letters;
        int reserve;
        std::vector<Cursor> cursors; // frames after typing ended
        int decided;
        int answer;
        bool warned;
    };
    const std::vector<Cursor> toLast = {{0, 0}, {81, 1}, {162, 2}};
    // The cursor stays 81 frames on an answer, and one frame more on the last one, where it turns
    // round or decides. With three answers and reserve 1 it moves at 81 and 162, turns back at 162
    // + 82 = 244 and decides at 244 + 81 = 325. A reserve that names no answer, such as 7 or -1,
    // ends on the last answer with one warning.
    const Case cases[] = {
        {Three, ThreeText, {1, 6, 12}, 1, {{0, 0}, {81, 1}, {162, 2}, {244, 1}}, 325, 1, false},
        {Two, TwoText, {1, 6}, 0, {{0, 0}, {81, 1}, {163, 0}}, 244, 0, false},
        {Three, ThreeText, {1, 6, 12}, 2, toLast, 244, 2, false},
        {Three, ThreeText, {1, 6, 12}, 7, toLast, 244, 2, true},
        {Three, ThreeText, {1, 6, 12}, -1, toLast, 244, 2, true},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.frameTime = 1.0f / 64;
        game.WriteScenario({Page(0, "", 1, c.text)});
        game.WriteScript(1, ChoiceScript(1, c.reserve));
        // The buttons do nothing during an automatic choice.
        game.SetInput("300 key:up\n301 key:down\n302 key:space\n");
        game.Start();
        game.Frames(800);
        std::vector<Cursor> cursors = Cursors(game, c.page, c.letters);
        ASSERT_FALSE(cursors.empty());
        // Typing time depends on the page, so frames are counted from the cursor's first
        // appearance.
        const int T = cursors[0].frame;
        // Guards the test itself: if the walk did not span frames 300 to 302, the ignored buttons
        // would prove nothing.
        ASSERT_TRUE(T < 300 && T + c.decided > 302) << "the keys fall in the cursor's walk";
        for (Cursor& cursor : cursors)
            cursor.frame -= T;
        EXPECT_EQ(cursors, c.cursors) << "reserve " << c.reserve;
        EXPECT_EQ(LastHidden(game) - T, c.decided) << "reserve " << c.reserve;
        // The last text is the clearing one. It comes 81 frames after the cursor goes, one more
        // than after a player's press.
        EXPECT_EQ(game.Texts(1).back().frame - T, c.decided + 81) << "reserve " << c.reserve;
        EXPECT_EQ(game.Rows(), (std::vector<int>{0, 1, 3 + c.answer})) << "reserve " << c.reserve;
        EXPECT_EQ(game.PageProblems().size(), c.warned ? 1u : 0u) << "reserve " << c.reserve;
    }
}

TEST(ScenarioChoice, TheLastAnswerRunsToTheEndOfTheText) {
    DisplayGame game;
    game.WriteScenario({Page(0, "", 1, "　Ａはい#n　Ｂいいえ。ね")});
    game.WriteScript(1, ChoiceScript(0));
    game.SetInput("200 key:down\n");
    game.Start();
    game.Frames(201);
    const ScenarioManager& display = game.display();
    // The first answer stops before its line feed, while the second has no letter after it and
    // keeps everything, punctuation included.
    EXPECT_EQ(display.selectData[0].selectStr, u"Ａはい");
    EXPECT_EQ(display.selectData[1].selectStr, u"Ｂいいえ。ね");
    EXPECT_EQ(game.text(1).text(), u"　Ａはい\n　<color=#f792f2>Ｂいいえ。ね</color>");
}

TEST(ScenarioChoice, BrokenChoiceTextsGiveOrderedSpansAndStillAnswer) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, int>> spans;
        size_t warnings;
    };
    // A page without a usable letter still gives one empty answer at 0, so that the story can go
    // on. Spans follow the order in the text, not the alphabet. In ＡＢＣ the final Ｃ is no letter,
    // so the second answer runs from 1 to 3; in the last row the sixth letter belongs to the fifth
    // answer, which runs from 4 to 7.
    const Case cases[] = {
        {"はい", {{0, 0}}, 1},
        {"", {{0, 0}}, 2},
        {"Ａ", {{0, 0}}, 1}, // the last character is never a letter
        {"　Ｂはい#n　Ａいいえ", {{1, 4}, {6, 10}}, 2},
        {"　Ａはい#n　Ａいいえ", {{1, 4}, {6, 10}}, 1},
        {"ＡＢＣ", {{0, 1}, {1, 3}}, 1},
        {"ＡＢＣＤＥＡい", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}}, 5},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.WriteScenario({Page(0, "", 1, c.text)});
        game.WriteScript(1, ChoiceScript(0));
        game.SetInput("200 key:down\n210 key:space\n");
        game.Start();
        game.Frames(320);
        const ScenarioManager& display = game.display();
        std::vector<std::pair<int, int>> spans;
        // Only the first dispSelectNum entries of selectData belong to this page.
        for (int k = 0; k < display.selectStatus.dispSelectNum; ++k)
            spans.emplace_back(display.selectData[size_t(k)].startCharNum,
                               display.selectData[size_t(k)].endCharNum);
        EXPECT_EQ(spans, c.spans) << c.text;
        // The press at 200 moves to the second answer if there is one. With a single answer the
        // cursor stays, so the row is 3 rather than 4.
        int answer = std::min(1, int(c.spans.size()) - 1);
        EXPECT_EQ(game.Rows(), (std::vector<int>{0, 1, 3 + answer})) << c.text;
        std::vector<std::string> problems = game.PageProblems();
        EXPECT_EQ(problems.size(), c.warnings) << c.text << ::testing::PrintToString(problems);
        for (const std::string& line : problems)
            EXPECT_NE(line.find("scenario page 0, screen 1"), std::string::npos) << line;
    }
}

TEST(ScenarioChoice, AChoiceCommandThatCannotGetAnAnswerStopsTheStoryWithOneLine) {
    struct Case {
        int page;
        std::string error;
        std::u16string shown;
    };
    const Case cases[] = {
        {0, "scenario page 0, screen 1 (Csv/scenario/scenario.csv:1) is not a choice page",
         u"あい"},
        {900, "scenario page 900, screen 1 is outside", u""},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.WriteScenario({Page(0, "", 0, "あい")});
        // The jump target, row 2, switches flag 3 on, so a flag still at 0 shows that the choice
        // did not jump there.
        game.WriteScript(1, {Csv({.cmd = DispSelect, .a1 = 1, .a2 = c.page, .j1 = 2}), Park,
                             Csv({.cmd = FlagOn, .a1 = 3})});
        // Pressed after the page has typed, where a dismissed page could otherwise let the story
        // go on.
        game.SetInput("10 key:down\n");
        game.Start();
        game.Frames(20);
        ASSERT_EQ(game.Errors().size(), 1u) << ::testing::PrintToString(game.Errors());
        EXPECT_NE(game.Errors()[0].find("script1.csv:1: "), std::string::npos) << game.Errors()[0];
        EXPECT_NE(game.Errors()[0].find(c.error), std::string::npos) << game.Errors()[0];
        EXPECT_TRUE(SM::IsStoryStopped());
        EXPECT_EQ(SM::parameterArray[3], 0);
        // A page that exists but has the wrong kind is still shown; a page number outside the
        // table shows nothing.
        if (c.shown.empty())
            EXPECT_TRUE(game.Texts(1).empty());
        else
            EXPECT_EQ(game.TypingFrames(1, c.shown), (std::vector<int>{0, 2}))
                << "the page types as running text";
    }
}
