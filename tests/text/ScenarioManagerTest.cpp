/*
 * Checks how the scenario table is loaded and how its texts are prepared for the screen, by
 * reading the display's rows and the log after Start. The table tests feed whole CSV files and
 * compare rows, errors and warnings. The line-start tests first measure how many characters fit on
 * a line, build texts whose wraps fall on chosen characters, and lay the prepared text out again.
 * The last two tests drive the same preparation directly with generated texts, one against a slow
 * reference and one against the properties its result must have.
 */
#include "platform/ui/ImageWidget.h"
#include "tests/text/DisplayGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

using Kind = ScenarioManager::DispType;

std::vector<int32_t> LineStarts(TextWidget& widget, std::u16string_view text) {
    TextGenerator layout;
    layout.Populate(text, widget.Settings(), Color32{});
    std::vector<int32_t> starts;
    for (const TextLineInfo& line : layout.lines())
        starts.push_back(line.startCharIdx);
    return starts;
}

} // namespace

TEST(ScenarioTable, RowsLoadByPositionAndOnlyTheirFirstFiveFields) {
    DisplayGame game;
    // The table is written directly because WriteScenario would end the last row with a line feed,
    // and the missing one is part of the test. Row 1 ends in a comma, which counts as a fifth,
    // empty field.
    game.dir.Write("Csv/scenario/scenario.csv", "10,0,あ,1,い,extra,7\n11,1,う,0,\n12,0,お,0,か");
    game.Start();
    const ScenarioManager& display = game.display();
    const auto& rows = display.scenarioData;
    // Rows are stored by their position in the file; the number in the first field is kept but
    // does not choose the slot.
    EXPECT_EQ(rows[0].num, 10);
    EXPECT_EQ(rows[0].dispType_Up, Kind::Normal);
    EXPECT_EQ(rows[0].scenarioText_Up, u"あ");
    EXPECT_EQ(rows[0].dispType_Down, Kind::Select);
    EXPECT_EQ(rows[0].scenarioText_Down, u"い");
    EXPECT_EQ(rows[1].num, 11);
    EXPECT_EQ(rows[1].scenarioText_Up, u"う");
    EXPECT_EQ(rows[1].scenarioText_Down, u"");
    EXPECT_EQ(rows[2].scenarioText_Up, u"") << "a last row without a line break is not read";
    EXPECT_TRUE(game.Errors().empty()) << ::testing::PrintToString(game.Errors());
    std::vector<std::string> warnings;
    for (const LogLine& line : game.logs)
        if (line.level == LogLevel::Warning) warnings.push_back(line.message);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Csv/scenario/scenario.csv:1: row 0: has 7 fields; only the first 5 are read "
                  "(an ASCII comma in a text cuts it there; write \"、\" in texts)",
                  "Csv/scenario/scenario.csv:3: the last line has no line end, so it is not "
                  "loaded; end it with a line feed"}))
        << "the rows load as they stand, and the author is told";

    // State of the display before any frame has run: the lower screen is active, both pages are at
    // their top and neither icon shows.
    EXPECT_EQ(display.GetStatus().activeScreen, GameManager::DispScreen::Down);
    for (int screen : {0, 1}) {
        EXPECT_TRUE(display.GetDrawTopOfPageFlag(screen));
        EXPECT_FALSE(game.icon(screen).GetComponent<ImageWidget>()->enabled());
    }
}

TEST(ScenarioTable, AFaultEndsTheLoadNamingFileLineAndRowAndKeepsTheRowsBefore) {
    struct Case {
        std::string table;
        std::string error;
    };
    // Lines are counted from 1 and rows from 0, so the second line is row 1. Every case has its
    // fault there, after one good row.
    const Case cases[] = {
        {"0,0,あ,0,い\n\n1,0,う,0,え\n", "scenario.csv:2: row 1: empty row"},
        {"0,0,あ,0,い\n1,0,う\n", "scenario.csv:2: row 1: has 3 fields; a scenario row needs 5"},
        {"0,0,あ,0,い\nx,0,う,0,え\n", "scenario.csv:2: row 1: field 1 (num): \"x\""},
        {"0,0,あ,0,い\n1,0,う,one,え\n", "scenario.csv:2: row 1: field 4 (dispType_Down)"},
        {"0,0,あ,0,い\n1,0.5,う,0,え\n", "scenario.csv:2: row 1: field 2 (dispType_Up)"},
    };
    for (const Case& c : cases) {
        DisplayGame game;
        game.dir.Write("Csv/scenario/scenario.csv", c.table);
        game.Start();
        ASSERT_EQ(game.Errors().size(), 1u) << c.error;
        EXPECT_NE(game.Errors()[0].find(c.error), std::string::npos) << game.Errors()[0];
        EXPECT_EQ(game.display().scenarioData[0].scenarioText_Down, u"い") << c.error;
        // う stands in the faulty row of the last four cases and in the row after it in the first,
        // so an empty text shows both that a bad row is not stored in part and that loading does
        // not go on after it.
        EXPECT_EQ(game.display().scenarioData[1].scenarioText_Up, u"") << c.error;
    }
}

TEST(ScenarioTable, MoreThan800RowsLoadTheFirst800) {
    DisplayGame game;
    std::string table;
    for (int i = 0; i < 801; ++i)
        table += Page(0, "う" + std::to_string(i), 0, "", i) + "\n";
    game.dir.Write("Csv/scenario/scenario.csv", table);
    game.Start();
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_NE(game.Errors()[0].find("scenario.csv:801: row 800: the table has more than 800 rows"),
              std::string::npos)
        << game.Errors()[0];
    EXPECT_EQ(game.display().scenarioData[799].scenarioText_Up, u"う799");
}

TEST(ScenarioTable, RowsWithMoreThanFiveFieldsAreWarnedAboutOnceWithTheirCount) {
    DisplayGame game;
    // Rows 1, 2 and 3 have 6, 7 and 6 fields. The first is named in full and the other two are
    // only counted, so a table with the same slip throughout gives one line.
    game.dir.Write("Csv/scenario/scenario.csv",
                   "0,0,あ,0,い\n1,0,あ,0,い,う\n2,0,a,0,b,c,d\n3,0,x,0,y,z\n");
    game.Start();
    std::vector<std::string> warnings;
    for (const LogLine& line : game.logs)
        if (line.level == LogLevel::Warning) warnings.push_back(line.message);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_TRUE(warnings[0].starts_with("Csv/scenario/scenario.csv:2: row 1: has 6 fields"))
        << warnings[0];
    EXPECT_TRUE(warnings[0].ends_with("; 2 more rows have more than 5 fields")) << warnings[0];
    EXPECT_EQ(game.display().scenarioData[1].scenarioText_Down, u"い");
}

TEST(ScenarioTable, AMissingTableIsOneErrorAndTheDisplayStillWorks) {
    DisplayGame game;
    // The base class wrote a default table in its constructor, so it has to be removed to be
    // missing.
    std::filesystem::remove(game.dir.path() / "Csv/scenario/scenario.csv");
    game.WriteScript(1, {Csv({.cmd = DispText, .a1 = 1}), Park});
    game.SetInput("5 key:down\n");
    game.Start();
    // Runs frames 0 to 6: the press at 5 dismisses the page and the next row runs at 6.
    game.Frames(7);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_NE(game.Errors()[0].find("Csv/scenario/scenario: the scenario table is missing"),
              std::string::npos);
    EXPECT_EQ(game.RowFrame(1), 6) << "the empty page was dismissed";
}

// Line-start rule, with texts measured against the screens' own layout.
class ScenarioLineStart : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayGame measure;
        measure.Start();
        // The second line starts at the index that equals the number of wide characters on a full
        // line: if 20 fit, it starts at 20. The texts below are built from this number, so they
        // wrap at the intended places whatever font is found.
        perLine = LineStarts(measure.text(0), std::u16string(40, u'あ'))[1];
        if (perLine <= 1 || perLine >= 40) GTEST_SKIP() << "no font to lay out with";
    }
    // Loads `up` and `down` as one row of a fresh game and returns the prepared texts.
    std::pair<std::u16string, std::u16string> Prepare(const std::string& up,
                                                      const std::string& down = "",
                                                      LineBreakRule rule = LineBreakRule::Basic) {
        // Strings returned by an earlier call stay valid because they are copies, but references
        // into the previous game do not.
        prepared.reset(); // one engine at a time
        prepared = std::make_unique<DisplayGame>();
        // Has to be set before Start, which passes the configuration to the scenes and loads the
        // table.
        prepared->config.lineBreakRule = rule;
        prepared->WriteScenario({Page(0, up, 0, down)});
        prepared->Start();
        const auto& row = prepared->display().scenarioData[0];
        return {row.scenarioText_Up, row.scenarioText_Down};
    }
    std::string A(int n) const { return Repeat("あ", n); }
    std::string I(int n) const { return Repeat("い", n); }

    // Kept after Prepare returns, so that a test can measure the prepared text in the same widget
    // and read its log.
    std::unique_ptr<DisplayGame> prepared;
    int perLine = 0;
};

TEST_F(ScenarioLineStart, MarksThatAWrapPutsAtALineStartAreMovedExceptOnTheFirstAndLastLine) {
    const int P = perLine;
    struct Case {
        const char* name;
        std::string text;
        std::string prepared;
    };
    const Case cases[] = {
        {"one line", "あ、い。う", "あ、い。う"},
        {"line-break marker", "あ#nい##nう", "あ\nい#\nう"},
        {"touten on line 2 of 3", A(P) + "、" + I(2 * P), A(P - 1) + "\nあ、" + I(2 * P)},
        {"kuten on line 2 of 3", A(P) + "。" + I(P + 2), A(P - 1) + "\nあ。" + I(P + 2)},
        {"kuten on the last line", A(2 * P) + "。い", A(2 * P) + "。い"},
        {"two lines", A(P) + "、" + I(3), A(P) + "、" + I(3)},
        {"a fix that pushes a mark onto the next line start is fixed again",
         A(P) + "、" + I(P - 2) + "、" + Repeat("う", P + 4),
         A(P - 1) + "\nあ、" + I(P - 3) + "\nい、" + Repeat("う", P + 4)},
        {"a fix that carries the next mark off its line start",
         A(P) + "、" + I(P - 1) + "。" + Repeat("う", P + 4),
         A(P - 1) + "\nあ、" + I(P - 1) + "。" + Repeat("う", P + 4)},
    };
    for (const Case& c : cases) {
        auto [up, down] = Prepare(c.text, c.text);
        EXPECT_EQ(Utf16ToUtf8(up), c.prepared) << c.name;
        EXPECT_EQ(down, up) << c.name << ": the lower text is prepared too";
        // Laid out again, no line but the first and the last begins with a mark.
        std::vector<int32_t> starts = LineStarts(prepared->text(0), up);
        // Starts at 1 and stops before the last line, because the basic rule leaves a mark on
        // either of those alone.
        for (size_t i = 1; i + 1 < starts.size(); ++i) {
            char16_t first = up[static_cast<size_t>(starts[i])];
            EXPECT_TRUE(first != u'、' && first != u'。') << c.name << " line " << i;
        }
        EXPECT_TRUE(prepared->PageProblems().empty()) << c.name;
    }
    // The moved mark's line now begins with the character carried down with it.
    auto [up, down] = Prepare(A(P) + "、" + I(2 * P));
    ASSERT_GT(LineStarts(prepared->text(0), up).size(), 2u);
    // P - 1 characters and the line feed come before it, so the second line starts at P, the same
    // index as before the fix.
    EXPECT_EQ(LineStarts(prepared->text(0), up)[1], P);
    EXPECT_EQ(up.substr(size_t(P), 2), u"あ、");
}

TEST_F(ScenarioLineStart, TheJapaneseRulePushesOutWhatMayNotStartOrEndALineOnEveryLine) {
    const int P = perLine;
    struct Case {
        const char* name;
        std::string text;
        std::string prepared;
    };
    // Unlike the basic rule, this one covers the last line too. A break must be allowed on both
    // sides: in A(P - 1) + "。」" the wrap falls between the two marks, and a break before 。 is
    // forbidden as well, so it moves back to before the last あ. An opening bracket may not end a
    // line, so a break right before it is enough and no あ is carried down.
    const Case cases[] = {
        {"one line", "「あ」、い。う", "「あ」、い。う"},
        {"closing bracket on the last line", A(P) + "」" + I(3), A(P - 1) + "\nあ」" + I(3)},
        {"kuten on the last line", A(2 * P) + "。い", A(2 * P - 1) + "\nあ。い"},
        {"touten on line 2 of 3", A(P) + "、" + I(2 * P), A(P - 1) + "\nあ、" + I(2 * P)},
        {"question mark", A(P) + "？" + I(3), A(P - 1) + "\nあ？" + I(3)},
        {"middle dot", A(P) + "・" + I(3), A(P - 1) + "\nあ・" + I(3)},
        {"long vowel mark", A(P) + "ー" + I(3), A(P - 1) + "\nあー" + I(3)},
        {"iteration mark", A(P) + "々" + I(3), A(P - 1) + "\nあ々" + I(3)},
        {"small kana", A(P) + "ょ" + I(3), A(P - 1) + "\nあょ" + I(3)},
        {"small katakana", A(P) + "ッ" + I(3), A(P - 1) + "\nあッ" + I(3)},
        {"a run of two goes down whole", A(P - 1) + "。」" + I(3), A(P - 2) + "\nあ。」" + I(3)},
        {"an opening bracket at a line's end goes down", A(P - 1) + "「" + I(3),
         A(P - 1) + "\n「" + I(3)},
        {"an opening bracket before a closing one", A(P - 1) + "「」" + I(3),
         A(P - 1) + "\n「」" + I(3)},
        {"a fix that pushes a mark onto the next line start is fixed again",
         A(P) + "」" + I(P - 2) + "。" + Repeat("う", 3),
         A(P - 1) + "\nあ」" + I(P - 3) + "\nい。" + Repeat("う", 3)},
    };
    for (const Case& c : cases) {
        auto [up, down] = Prepare(c.text, c.text, LineBreakRule::Japanese);
        EXPECT_EQ(Utf16ToUtf8(up), c.prepared) << c.name;
        EXPECT_EQ(down, up) << c.name << ": the lower text is prepared too";
        // Laid out again, every line the layout wraps begins where a break is allowed.
        std::vector<int32_t> starts = LineStarts(prepared->text(0), up);
        for (size_t i = 1; i < starts.size(); ++i) {
            const auto s = static_cast<size_t>(starts[i]);
            // A start that follows a line feed was put there by the author or by the rule itself,
            // so only the wraps of the layout are checked. The size test keeps the index inside
            // the text for an empty last line.
            if (s < up.size() && up[s - 1] != u'\n') {
                EXPECT_TRUE(JapaneseBreakAllowed(up, s)) << c.name << " line " << i;
            }
        }
        EXPECT_TRUE(prepared->PageProblems().empty()) << c.name;
    }
    // The basic rule leaves all of these but the marks between the first and last line.
    auto [basic, unused] = Prepare(A(P) + "」" + I(3));
    EXPECT_EQ(Utf16ToUtf8(basic), A(P) + "」" + I(3));
}

TEST_F(ScenarioLineStart, WhatTheJapaneseRuleCannotMoveStaysWithAWarningNamingTheLine) {
    const int P = perLine;
    struct Case {
        const char* name;
        std::string text;
        const char* warning;
    };
    const Case cases[] = {
        {"right after the author's line break", "あ#n」い",
         "a line begins with \"」\" right after a line break; it is left there"},
        {"a line above made only of marks", Repeat("ー", P + 1) + "あ",
         "line 2 begins with \"ー\" and the line above has no place the line-break rule allows "
         "a break"},
    };
    for (const Case& c : cases) {
        auto [up, down] = Prepare(c.text, "", LineBreakRule::Japanese);
        std::string expected = c.text;
        // Only the line-break marker is converted; apart from that the text must come out
        // unchanged.
        if (size_t at = expected.find("#n"); at != std::string::npos) expected.replace(at, 2, "\n");
        EXPECT_EQ(Utf16ToUtf8(up), expected) << c.name;
        std::vector<std::string> problems = prepared->PageProblems();
        ASSERT_EQ(problems.size(), 1u) << c.name << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(std::string("scenario.csv:1: scenario page 0, screen 0: ") +
                                   c.warning),
                  std::string::npos)
            << problems[0];
    }
}

TEST_F(ScenarioLineStart, AMarkRightAfterAnAuthorsLineBreakStaysWithOneWarning) {
    const int P = perLine;
    // Line 1 begins after the author's break; line 2 still needs a fix below it.
    std::string text = "あ#n、" + I(P - 1) + "、" + Repeat("う", P + 4);
    auto [up, down] = Prepare(text);
    EXPECT_EQ(Utf16ToUtf8(up), "あ\n、" + I(P - 2) + "\nい、" + Repeat("う", P + 4));
    std::vector<std::string> problems = prepared->PageProblems();
    // One warning although the pass goes on after the fix, so the line above is not reported a
    // second time.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("scenario.csv:1: scenario page 0, screen 0: a line begins with "
                               "\"、\" right after a line break"),
              std::string::npos)
        << problems[0];
}

TEST_F(ScenarioLineStart, ABoxTooNarrowForTheRuleEndsThePassAndKeepsTheText) {
    DisplayGame game;
    game.Start();
    ScenarioManager& display = game.display();
    // No line can hold a character and its mark together, so each fix only brings the same mark to
    // a line start again. The pass has to give up, and it then restores the text instead of
    // leaving the added line feeds in.
    game.engine().Find("Canvas/Screen_Up/Text")->width = 30; // one character a line
    display.scenarioData[0].scenarioText_Up = u"あ、い、う、え";
    // Called directly, since Start prepared the table at the normal width and the row was replaced
    // afterwards.
    display.setKinsokuNewPageText(0, true);
    EXPECT_EQ(display.scenarioData[0].scenarioText_Up, u"あ、い、う、え");
    std::vector<std::string> problems = game.PageProblems();
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("the line-start rule cannot be met"), std::string::npos);
}

namespace {

// The rule as first written: the whole text is laid out again after every
// fix, and the check goes on from the fixed line. The pass must give the same
// text and the same warnings, at a cost that grows with the text only.
struct Reference {
    std::u16string text;
    std::vector<std::string> warnings;
};
// Repeats one step until nothing changes: lay out, find the first line that begins with a mark,
// put a line feed before the character above it. The first and last line are exempt, as in the
// basic rule. It is slow because each fix costs a full layout, but simple enough to serve as the
// yardstick.
Reference FixLineStartsByFullLayouts(std::u16string text, const TextSettings& settings) {
    Reference out;
    const std::u16string original = text;
    // In a box one character wide a fix does not help and the loop would not end. One fix more
    // than the text has units is the limit.
    const size_t maxFixes = text.size() + 1;
    // `from` outlives each layout. It starts at 1 because the first line is exempt.
    size_t fixes = 0, from = 1;
    TextGenerator layout;
    for (bool again = true; again;) {
        again = false;
        layout.Populate(text, settings, Color32{});
        const std::vector<TextLineInfo>& lines = layout.lines();
        // `i + 1 < lines.size()` leaves out the last line and also gives no rounds for a text of
        // one line.
        for (size_t i = from; i + 1 < lines.size(); ++i) {
            const auto s = static_cast<size_t>(lines[i].startCharIdx);
            if (s == 0 || s >= text.size() || (text[s] != u'。' && text[s] != u'、')) continue;
            if (text[s - 1] == u'\n') {
                out.warnings.push_back("a line begins with \"" + Utf16ToUtf8(text.substr(s, 1)) +
                                       "\" right after a line break; it is left there");
                // A further line feed would only leave an empty line above the mark, so it is
                // reported and skipped.
                continue;
            }
            if (fixes == maxFixes) {
                out.warnings.push_back("the line-start rule cannot be met in this text box");
                // Gives back the text as it came, without the line feeds added so far; the
                // warnings collected up to here stay.
                out.text = original;
                return out;
            }
            size_t at = s - 1;
            // Steps over the low half of a surrogate pair, so that the line feed does not split
            // it. With halves at 3 and 4 and the mark at 5, `at` goes from 4 to 3.
            if (at > 0 && text[at] >= 0xDC00 && text[at] <= 0xDFFF) at -= 1;
            text.insert(at, 1, u'\n');
            ++fixes;
            from = i;
            again = true;
            break;
        }
    }
    out.text = text;
    return out;
}

} // namespace

TEST(ScenarioLineStartPass, GivesTheTextAndWarningsOfAFullLayoutAfterEveryFix) {
    // Pieces that wrap in every way the layout knows: wide characters, the two
    // marks, Latin words, spaces, author's breaks, mark-up (matched or not),
    // surrogate pairs and a lone low half, a carriage return.
    const std::u16string pieces[] = {
        u"あ",         u"漢",
        u"。",         u"、",
        u"。。",       u"「",
        u"」",         u"word",
        u"a",          u" ",
        u"\n",         u"<color=#ff8080>",
        u"</color>",   u"<color=#ff8080",
        u"\U00020B9F", u"\xDC00",
        u"\r",
    };
    DisplayGame game;
    game.Start();
    ScenarioManager& display = game.display();
    Object& box = *game.engine().Find("Canvas/Screen_Up/Text");
    if (LineStarts(game.text(0), std::u16string(40, u'あ')).size() < 2)
        GTEST_SKIP() << "no font to lay out with";
    // A fixed seed makes every run try the same texts, so a failure can be repeated. The generator
    // wraps in unsigned arithmetic, and the upper bits are used because the low bits of such a
    // generator repeat quickly.
    uint32_t seed = 7;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    int fixed = 0;
    // The list is built before the first round, so its last entry is the box's original width even
    // though the body overwrites it. At 30 a line holds one character, which brings in the case
    // where the pass gives up.
    for (float width : {30.0f, 75.0f, 160.0f, box.width}) {
        box.width = width;
        for (int n = 0; n < 150; ++n) {
            std::u16string text;
            const uint32_t length = next(120);
            // The length is a lower limit, as the last piece may run past it; 0 gives the empty
            // text.
            while (text.size() < length) {
                // Mostly running text, so that lines fill and wrap.
                const uint32_t pick = next(40);
                // Picks 0 to 22 choose among the first four pieces. Picks 23 to 39 are 17 values
                // in a row, and with 17 pieces the remainder hits each of them once.
                text += pick < 23 ? pieces[pick % 4] : pieces[pick % std::size(pieces)];
            }
            // Settings are read after the width was changed, so the reference and the display lay
            // out in the same box.
            const Reference expected = FixLineStartsByFullLayouts(text, game.text(0).Settings());
            // The warnings counted below must come from this text alone.
            game.logs.clear();
            display.scenarioData[0].scenarioText_Up = text;
            display.setKinsokuNewPageText(0, true);
            const std::string shown = ::testing::PrintToString(Utf16ToUtf8(text));
            ASSERT_EQ(display.scenarioData[0].scenarioText_Up, expected.text)
                << "width " << width << ", text " << shown;
            const std::vector<std::string> problems = game.PageProblems();
            // Stops the test when the counts differ, since the loop below uses one index for both
            // lists. The display's lines also name the page, so they are searched for the
            // reference's words.
            ASSERT_EQ(problems.size(), expected.warnings.size()) << shown;
            for (size_t k = 0; k < problems.size(); ++k)
                EXPECT_NE(problems[k].find(expected.warnings[k]), std::string::npos) << problems[k];
            // A fix adds a line feed, so a changed length means at least one fix was kept.
            fixed += expected.text.size() != text.size() ? 1 : 0;
        }
    }
    EXPECT_GT(fixed, 50) << "the cases should exercise the fixes";
}

// The Japanese rule over texts of every kind the layout knows, in boxes from
// one character wide up: the pass ends, adds nothing but line feeds, and
// leaves no wrapped line beginning where the rule forbids it unless it warns
// about that line.
TEST(ScenarioLineStartPass, TheJapaneseRuleOnlyAddsLineFeedsAndLeavesNoForbiddenBreakUnsaid) {
    const std::u16string pieces[] = {
        u"あ",       u"漢",         u"。",     u"、", u"」",
        u"「",       u"ー",         u"ゃ",     u"々", u"？",
        u"（",       u"word",       u" ",      u"\n", u"<color=#ff8080>",
        u"</color>", u"\U00020B9F", u"\xDC00",
    };
    DisplayGame game;
    game.Start();
    ScenarioManager& display = game.display();
    // Set on the display itself, because Start has already passed the configured rule on.
    display.lineBreakRule = LineBreakRule::Japanese;
    Object& box = *game.engine().Find("Canvas/Screen_Up/Text");
    if (LineStarts(game.text(0), std::u16string(40, u'あ')).size() < 2)
        GTEST_SKIP() << "no font to lay out with";
    uint32_t seed = 11;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    // Both texts are compared without line feeds, so adding some passes, but a lost, changed or
    // reordered character fails.
    auto withoutLineFeeds = [](std::u16string text) {
        std::erase(text, u'\n');
        return text;
    };
    int fixed = 0;
    for (float width : {30.0f, 75.0f, 160.0f, box.width}) {
        box.width = width;
        for (int n = 0; n < 150; ++n) {
            std::u16string text;
            const uint32_t length = next(120);
            while (text.size() < length) {
                const uint32_t pick = next(40);
                // Half of the picks are plain wide characters, which may start and end a line. The
                // other 20 values cover all 18 pieces, so every kind of mark turns up.
                text += pick < 20 ? pieces[pick % 2] : pieces[pick % std::size(pieces)];
            }
            game.logs.clear();
            display.scenarioData[0].scenarioText_Up = text;
            display.setKinsokuNewPageText(0, true);
            // A reference into the row, read after the call, so it shows the prepared text while
            // `text` keeps the original.
            const std::u16string& prepared = display.scenarioData[0].scenarioText_Up;
            const std::string shown = ::testing::PrintToString(Utf16ToUtf8(text));
            ASSERT_EQ(withoutLineFeeds(prepared), withoutLineFeeds(text)) << shown;
            const std::vector<std::string> problems = game.PageProblems();
            const std::string said = ::testing::PrintToString(problems);
            std::vector<int32_t> starts = LineStarts(game.text(0), prepared);
            for (size_t i = 1; i < starts.size(); ++i) {
                const auto s = static_cast<size_t>(starts[i]);
                // Passes over a start at the end of the text, one that follows a line feed, and
                // one where the rule allows the break. What remains is a forbidden wrap, and that
                // needs a warning.
                if (s >= prepared.size() || prepared[s - 1] == u'\n' ||
                    JapaneseBreakAllowed(prepared, s))
                    continue;
                const std::string line = "line " + std::to_string(i + 1) + " begins";
                const bool warned = said.find(line) != std::string::npos ||
                                    said.find("cannot be met") != std::string::npos;
                EXPECT_TRUE(warned)
                    << "width " << width << ", " << line << " unsaid: " << shown << " " << said;
            }
            fixed += prepared.size() != text.size() ? 1 : 0;
        }
    }
    // Without this the test could pass on texts that need no fix; more than 50 of the 600 must
    // have changed.
    EXPECT_GT(fixed, 50) << "the cases should exercise the fixes";
}
