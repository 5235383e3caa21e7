// The author tools' static checks over stories held in memory: each case is
// a small story and the problems it has, one line each.
#include "author/StoryCheck.h"
#include "tests/author/MemoryStory.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// What a check needs besides the story: two scenario pages, a BGM table
// with clip "spring" (BGM 0) and an SE table with "door" (SE 0), all used
// unless a case says otherwise.
MediaTableFacts table(const char* kind, std::string file, std::string folder, std::string clip) {
    // The one clip stands in both lists, so number 0 has a name and its clip is there. A case that
    // adds to `names` alone makes a number whose clip is missing; one that adds to both makes a
    // sound that can be played.
    MediaTableFacts facts;
    facts.kind = kind;
    facts.file = std::move(file);
    facts.clipFolder = std::move(folder);
    facts.names = {clip};
    facts.clips = {clip};
    return facts;
}

// The story, texts and tables of one case. The case's function changes the defaults in place and
// then Problems() runs the checks on what it left. MemoryStory cannot be copied, as its
// `input.context` points at itself, so this type is passed by reference.
struct CheckedStory {
    MemoryStory story;
    // Empty unless a case fills it: the text checks then have no page to look at, while the page
    // numbers the script uses are still held against `scenarioRows`.
    std::vector<ScenarioPageText> pages;
    MediaTableFacts bgm = table("BGM", "Csv/data/bgm.csv", "Sound/bgm", "spring");
    MediaTableFacts se = table("SE", "Csv/data/se.csv", "Sound/se", "door");
    // The number of rows of the scenario table, set apart from `pages`: a case can raise it to 3
    // and get page 2 as an unused page without giving it a text.
    int32_t scenarioRows = 2;
    bool japanese = false; // the texts were prepared by the Japanese line-break rule

    // Chapter 0 shows both pages and plays both clips before the rows of the case.
    void Story(std::vector<StoryRow> rows) {
        std::vector<StoryRow> all = {R(DispText, 0, 0), R(DispText, 0, 1), R(PlayBGM, 0),
                                     R(PlaySE, 0)};
        all.insert(all.end(), rows.begin(), rows.end());
        story.Chapter(0, std::move(all));
    }

    // Builds the graph from the story as it is now, runs CheckStory and writes each problem as
    // "file:line:column severity: message", in the order the check gives them. The input holds
    // pointers to the graph and to this object's members, so they have to live until CheckStory
    // has returned.
    std::vector<std::string> Problems() {
        StoryGraph graph = BuildStoryGraph(story.input);
        StoryCheckInput in;
        in.story = &story.input;
        in.graph = &graph;
        // All six chapters get a file name, also those without a script, because the problem for a
        // chapter that is missing names the file it should have: "chapter 3 has no script
        // (script3.csv)".
        for (int32_t chapter = 0; chapter < 6; ++chapter)
            in.scriptFiles[chapter] = "script" + std::to_string(chapter) + ".csv";
        in.scenarioFile = "scenario.csv";
        in.scenarioRows = scenarioRows;
        in.pages = &pages;
        in.bgm = &bgm;
        in.se = &se;
        in.japaneseLineBreaks = japanese;
        std::vector<std::string> out;
        for (const CheckProblem& p : CheckStory(in))
            out.push_back(
                p.file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) +
                (p.severity == CheckProblem::Severity::Error ? " error: " : " warning: ") +
                p.message);
        return out;
    }
};

// One row of the table below. `story` is a function and not a finished story because a
// CheckedStory cannot be copied into the case; `problems` is the full list in order, and empty
// means that the check must stay silent.
struct CheckCase {
    const char* name;
    std::function<void(CheckedStory&)> story;
    std::vector<std::string> problems;
};

// GoogleTest finds this by its name and the argument's type, and prints the case by name instead
// of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class StoryCheckCases : public ::testing::TestWithParam<CheckCase> {};

// A scenario text that has no problem by itself: one line, 24 high, in a box of 360. It counts as
// a choice page as soon as it has an answer, and stays on the default screen unless the case sets
// `screen`.
ScenarioPageText page(int32_t number, std::string text, int32_t answers = 0) {
    ScenarioPageText p;
    p.page = number;
    p.choice = answers > 0;
    p.text = std::move(text);
    p.answers = answers;
    p.lines = 1;
    p.height = 24;
    p.boxHeight = 360;
    return p;
}

} // namespace

// The whole lists are compared, so a problem too many, one reported twice or a different order
// fails as much as one that is missing.
TEST_P(StoryCheckCases, FindsEachProblemOnce) {
    CheckedStory checked;
    GetParam().story(checked);
    EXPECT_EQ(checked.Problems(), GetParam().problems);
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits. In the expected lines the column is the field of the table row counted from 1: 3 and 4
// are the first two arguments and 9 to 12 the four jumps, while 0 means the row as a whole. In
// scenario.csv, 3 is the text of screen 0 and 5 that of screen 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoryCheckCases,
    ::testing::Values(
        CheckCase{"ASoundStoryHasNoProblem",
                  [](CheckedStory& s) { s.Story({R(MoveSceneTitleEnding)}); },
                  {}},
        CheckCase{"AJumpTo1000IsTheIntendedStopAndPastItAWarning",
                  [](CheckedStory& s) {
                      // Both targets lie past the rows, but only 1001 is reported. The conditional
                      // jump comes first so that row 5 is still reached by going on; behind a
                      // plain jump it would add a warning for an unreachable row.
                      s.Story({R(JumpEqual, 0, 0, {1000}), R(JumpIndex, 0, 0, {1001})});
                  },
                  {"script0.csv:6:9 warning: jump target 1001 stops the story; a jump to 1000 "
                   "says so plainly"}},
        CheckCase{"AJumpOutsideTheRowsIsAnError",
                  [](CheckedStory& s) { s.Story({R(JumpIndex, 0, 0, {-2})}); },
                  {"script0.csv:5:9 error: jump target -2 is before the first row"}},
        CheckCase{"ACommandSlotOutsideTheTableStopsTheStory",
                  [](CheckedStory& s) {
                      // 51 is the first number past the last slot, 50. Only the command is
                      // reported: the list has no unreachable warning for the row after it.
                      s.Story({R(51), R(MoveSceneTitle)});
                  },
                  {"script0.csv:5:2 error: command slot 51 is outside 0 to 50; the story "
                   "stops here"}},
        CheckCase{"AChoiceWithAHoleInItsJumpTable",
                  [](CheckedStory& s) {
                      // The first argument of DispSelect is the screen and the second the page,
                      // while the answers are keyed by page, then screen: this row shows page 1 on
                      // screen 0. Jumps {5, 0, 5} leave answer 1 at 0 with answer 2 set after it,
                      // and the second jump is field 10.
                      s.story.answers[{1, 0}] = {"a", "b", "c"};
                      s.Story({R(DispSelect, 0, 1, {5, 0, 5}), R(MoveSceneTitle)});
                  },
                  {"script0.csv:5:10 error: answer 1 has no jump target (0) while a later "
                   "answer has one"}},
        CheckCase{"AChoicePageWithoutLettersAndAFifthAnswer",
                  [](CheckedStory& s) {
                      // Row 4 shows page 0, for which no answers are entered, so the lookup gives
                      // an empty list and the choice has no letters. Row 5 shows page 1 with five
                      // answers but has only four jump slots. The fifth answer is reported twice,
                      // at the row that shows the page and at the page's own text.
                      s.story.answers[{1, 0}] = {"a", "b", "c", "d", "e"};
                      s.pages = {page(1, "Ａa Ｂb Ｃc Ｄd Ｅe", 5)};
                      s.Story({R(DispSelect, 0, 0, {5}), R(DispSelect, 0, 1, {6, 6, 6, 6}),
                               R(MoveSceneTitle)});
                  },
                  {"script0.csv:5:4 error: scenario page 0 has no answer letters (Ａ to Ｅ) on "
                   "screen 0; the choice gives only one answer",
                   "script0.csv:6:4 error: scenario page 1 has 5 answers; a choice can jump by "
                   "four at most",
                   "scenario.csv:2:3 error: scenario page 1, screen 0: a fifth answer (Ｅ) that "
                   "no jump can take; a choice jumps by four answers at most"}},
        CheckCase{"APageMarkAndATallPage",
                  [](CheckedStory& s) {
                      // 16 lines of 24 make 384, which is over the box's 360; 15 lines would fill
                      // it exactly. Being on screen 1 moves the problem to column 5 of the page's
                      // row.
                      ScenarioPageText tall = page(1, "long");
                      tall.screen = 1;
                      tall.lines = 16;
                      tall.height = 384;
                      s.pages = {page(0, "a # b"), tall};
                      s.Story({R(MoveSceneTitle)});
                  },
                  {"scenario.csv:1:3 warning: scenario page 0, screen 0: \"#\" without \"n\" "
                   "after it shows as it stands; a line break is written \"#n\"",
                   "scenario.csv:2:5 error: scenario page 1, screen 1: the text is 16 lines, 384 "
                   "high, taller than its text box (360 high); the lines below run out of the "
                   "box"}},
        CheckCase{"LinesThatBeginWithACharacterKeptFromALineStart",
                  [](CheckedStory& s) {
                      // An entry holds the line, the character it begins with and whether a
                      // written line break stands right before it. The flag picks the message:
                      // with false the line number is named and the rule explained, with true only
                      // the character is named, so the 4 does not appear.
                      ScenarioPageText wrapped = page(0, "text");
                      wrapped.prohibitedStarts = {{2, "」", false}, {4, "。", true}};
                      s.pages = {wrapped};
                      s.Story({R(MoveSceneTitle)});
                  },
                  {"scenario.csv:1:3 warning: scenario page 0, screen 0: line 2 begins with "
                   "\"」\"; the basic line-break rule moves only \"。\" and \"、\", and not on "
                   "the last line (\"lineBreakRule\": \"japanese\" in game.json keeps \"」\" "
                   "from a line's start)",
                   "scenario.csv:1:3 warning: scenario page 0, screen 0: a line begins with "
                   "\"。\" right after a line break; it is left there"}},
        CheckCase{"UnderTheJapaneseRuleALineItCouldNotMove",
                  [](CheckedStory& s) {
                      // The same kind of entry as in the case before, with the flag false, gets
                      // another message once the Japanese rule is on: that rule would have moved
                      // the character, so the line above had no place to break.
                      s.japanese = true;
                      ScenarioPageText text = page(1, "text");
                      text.screen = 1;
                      text.prohibitedStarts = {{3, "ー", false}};
                      s.pages = {text};
                      s.Story({R(MoveSceneTitle)});
                  },
                  {"scenario.csv:2:5 warning: scenario page 1, screen 1: line 3 begins with "
                   "\"ー\" and the line above has no place the line-break rule allows a break; "
                   "it is left there"}},
        CheckCase{"AnswerLettersThatBeginTheirLine",
                  [](CheckedStory& s) {
                      // Both pages carry the same bare letter, {letter, answer, line}, but only
                      // page 1 is a choice, having 2 answers. The answers are entered for screen
                      // 1, which is what the DispSelect row shows.
                      s.story.answers[{1, 1}] = {"a", "b"};
                      ScenarioPageText choice = page(1, "Ａa\nＢb", 2);
                      choice.screen = 1;
                      choice.bareAnswers = {{"Ｂ", 1, 2}};
                      ScenarioPageText running = page(0, "Ａa\nＢb");
                      running.bareAnswers = {{"Ｂ", 1, 2}}; // no choice: no answers
                      s.pages = {running, choice};
                      s.Story({R(DispSelect, 1, 1, {5, 5}), R(MoveSceneTitle)});
                  },
                  {"scenario.csv:2:5 warning: scenario page 1, screen 1: answer 1's letter "
                   "\"Ｂ\" begins line 2 with nothing before it; begin each answer's line with "
                   "an indent, an ideographic space (\"　Ｂ…\"): the answer before it ends two "
                   "characters before the letter, so its highlight loses its last character"}},
        CheckCase{"RowsPagesAndSoundsNeverUsed",
                  [](CheckedStory& s) {
                      s.scenarioRows = 3;
                      s.bgm.names.push_back("rain");
                      s.bgm.clips.push_back("rain");
                      s.se.names.push_back("card");
                      s.se.clips.push_back("card");
                      s.se.playedByName.push_back("card"); // played by name: not a warning
                      s.Story({R(MoveSceneTitle), R(WaitClick)});
                  },
                  {"script0.csv:6:0 warning: row 5 cannot be reached from row 0 of chapter 0",
                   "scenario.csv:3:0 warning: scenario page 2 is never shown by any script",
                   "Csv/data/bgm.csv:2:0 warning: BGM 1 (\"rain\") is never played"}},
        CheckCase{"SoundNumbersAndClipsThatAreMissing",
                  [](CheckedStory& s) {
                      s.se.file.clear(); // the game has no SE table
                      s.bgm.names.push_back("gone");
                      s.Story({R(PlayBGM, 1), R(PlayBGM, 2), R(MoveSceneTitle)});
                  },
                  {"script0.csv:4:3 error: SE 0 is played but the game has no SE table",
                   "script0.csv:6:3 error: BGM 2 is not in Csv/data/bgm.csv; it is not played",
                   "Csv/data/bgm.csv:2:2 error: BGM 1 names clip \"gone\", which is not among the "
                   "game's BGM clips (Sound/bgm); playing it fails"}},
        CheckCase{"AChapterLoadNeedsItsScript",
                  [](CheckedStory& s) {
                      // Only chapter 0 exists. Loading chapter 3 therefore ends the way through at
                      // row 4, and row 5 gets two lines: its own error for chapter 6, which shows
                      // that unreachable rows are checked too, and the warning that nothing
                      // reaches it.
                      s.Story({R(LoadScriptCsv, 3), R(LoadScriptCsv, 6)});
                  },
                  {"script0.csv:5:3 error: chapter 3 has no script (script3.csv)",
                   "script0.csv:6:3 error: chapter 6 is outside 0 to 5",
                   "script0.csv:6:0 warning: row 5 cannot be reached from row 0 of chapter 0"}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });
