/*
 * Checks a loaded story and returns what is wrong with it as a list of errors, warnings and at
 * most one note. CheckStory runs a Checker, which first records the tables that failed to load,
 * then checks each chapter's rows while collecting the pages and media they use, and after that
 * looks for unreachable rows, unused pages and media, and page texts that do not fit. Warnings a
 * failed table may have caused are counted instead of listed, and the closing note gives the
 * number. Rows and pages count from 0 and file lines from 1, hence the + 1 in the reports.
 */
#include "author/StoryCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tsuzuri {

namespace {

// The helpers below go by command number and so rest on the order of Table in CommandTable.cpp;
// CommandCount has to agree with it. RowLimit is a jump target, not a size: a jump to exactly 1000
// is the story's intended stop.
constexpr int32_t CommandCount = 51, ParameterCount = 30, ChapterCount = 6, RowLimit = 1000;
// How far a stretched picture's shape may be from its screen's (a share of
// its width or height) before `check` warns: 4:3 on a 540x400 screen is 1 %.
constexpr double StretchTolerance = 0.03;

// Which argument means what, by command slot.
bool usesScreen(int32_t c) {
    return c >= 0 && c <= 13;
}
bool usesPage(int32_t c) {
    return c >= 0 && c <= 5;
}
bool isChoice(int32_t c) {
    return c == 4 || c == 5;
}
bool usesParameterSlot(int32_t c) {
    // 23 to 28 compare a parameter and 29 to 34 change one. jumpNotEqual_ClearNumber, 50, is left
    // out because it compares the clear count and its arg1 is no slot.
    return (c >= 23 && c <= 34);
}
bool showsImage(int32_t c) {
    return c == 10 || c == 12; // dispImage, fadeInImage
}
bool playsBgm(int32_t c) {
    return c == 14 || c == 16; // playBGM, fadeInBGM
}
bool playsSe(int32_t c) {
    return c == 18 || c == 19; // playSE, playRepeatSE
}
bool jumpsByJump1(int32_t c) {
    // 22 to 28 are the plain jump and the parameter jumps; 38, 42, 46 and 50 are ticketJump,
    // freeticketJump, noSavedataJump and jumpNotEqual_ClearNumber. The choices are left out
    // because checkChoice tests their jump1 as the first answer's.
    return (c >= 22 && c <= 28) || c == 38 || c == 42 || c == 46 || c == 50;
}

std::string number(int64_t n) {
    return std::to_string(n);
}

class Checker {
public:
    explicit Checker(const StoryCheckInput& input) : in_(input) {}

    std::vector<CheckProblem> Run() {
        // The failure flags must be set before the rows are walked: checkChoice reads
        // scenarioFailed_, and the later passes read the flags to decide what to list.
        for (int32_t chapter = 0; chapter < ChapterCount; ++chapter)
            scriptFailed_[chapter] = in_.failedTables.count(in_.scriptFiles[chapter]) > 0;
        // A page or a sound may be used by any chapter, so one failed script is enough to make
        // "never used" doubtful; unreached rows look at their own chapter's flag and the
        // scenario's instead.
        for (bool failed : scriptFailed_)
            anyScriptFailed_ |= failed;
        // Pages that did not load, or whose text is garbled, have no answer
        // letters: their choices seem to have one answer and their rows seem unreachable.
        scenarioFailed_ = in_.failedTables.count(in_.scenarioFile) > 0;
        std::set<int32_t> pagesUsed, bgUsed, bgmUsed, seUsed;
        for (int32_t chapter = 0; chapter < ChapterCount; ++chapter) {
            const auto& rows = in_.story->chapters[chapter];
            for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
                checkRow(chapter, i, rows[static_cast<size_t>(i)]);
                const StoryRow& row = rows[static_cast<size_t>(i)];
                if (usesPage(row.command)) pagesUsed.insert(row.arg2);
                if (showsImage(row.command)) {
                    bgUsed.insert(row.arg2);
                    checkMediaNumber(in_.bg, chapter, i, row.arg2);
                }
                if (playsBgm(row.command)) {
                    bgmUsed.insert(row.arg1);
                    checkMediaNumber(in_.bgm, chapter, i, row.arg1);
                }
                if (playsSe(row.command)) {
                    seUsed.insert(row.arg1);
                    checkMediaNumber(in_.se, chapter, i, row.arg1);
                }
            }
        }
        unreachedRows();
        // Must come after the walk over all chapters, as the last one may be the only one to show
        // a page.
        for (int32_t page = 0; page < in_.scenarioRows; ++page)
            if (!pagesUsed.count(page))
                followOn(anyScriptFailed_, in_.scenarioFile, page + 1,
                         "scenario page " + number(page) + " is never shown by any script");
        if (in_.pages)
            for (const ScenarioPageText& page : *in_.pages)
                checkPage(page);
        checkMediaTable(in_.bg, bgUsed);
        checkMediaTable(in_.bgm, bgmUsed);
        checkMediaTable(in_.se, seUsed);
        if (suppressed_ > 0)
            problems_.push_back(
                {"", 0, 0, CheckProblem::Severity::Info,
                 number(suppressed_) + (suppressed_ == 1 ? " problem" : " problems") +
                     " of rows, pages or sounds never reached or choices without answer "
                     "letters " +
                     (suppressed_ == 1 ? "is" : "are") +
                     " not shown: they follow from the tables above that did not load whole; "
                     "fix their errors and check again"});
        // A member is copied on return unless moved. The list is given away here and the count is
        // not reset, so a Checker is good for one Run.
        return std::move(problems_);
    }

private:
    void error(const std::string& file, int64_t line, int32_t column, std::string message) {
        problems_.push_back(
            {file, line, column, CheckProblem::Severity::Error, std::move(message)});
    }
    void warn(const std::string& file, int64_t line, int32_t column, std::string message) {
        problems_.push_back(
            {file, line, column, CheckProblem::Severity::Warning, std::move(message)});
    }

    // A warning that a script which did not load whole may have caused:
    // counted, not shown, when `fromFailure`.
    void followOn(bool fromFailure, const std::string& file, int64_t line, std::string message) {
        if (fromFailure)
            ++suppressed_;
        else
            warn(file, line, 0, std::move(message));
    }

    void checkMediaNumber(const MediaTableFacts* table, int32_t chapter, int32_t i, int32_t num) {
        // A null table means nothing is known about this kind, so nothing is reported. That
        // differs from a table with an empty file name, where the game has none and each use is an
        // error.
        if (!table) return;
        const std::string& file = in_.scriptFiles[chapter];
        const std::string kind = table->kind;
        const int32_t column = table->pictures ? 4 : 3;
        const std::string verb = table->pictures ? "shown" : "played";
        // The missing table is tested first so that the message tells the cause. After that a
        // number outside the list and one whose name is empty count alike as not in the table:
        // with three names, 3 and -1 are both refused.
        if (table->file.empty())
            error(file, i + 1, column,
                  kind + " " + number(num) + " is " + verb + " but the game has no " + kind +
                      " table");
        else if (num < 0 || num >= static_cast<int32_t>(table->names.size()) ||
                 table->names[static_cast<size_t>(num)].empty())
            error(file, i + 1, column,
                  kind + " " + number(num) + " is not in " + table->file + "; it is not " + verb);
    }

    void checkMediaTable(const MediaTableFacts* table, const std::set<int32_t>& used) {
        if (!table || table->file.empty()) return;
        const std::set<std::string> clips(table->clips.begin(), table->clips.end());
        // Clips played by name have no row number in a script, so without this set they would be
        // reported as never played.
        const std::set<std::string> byName(table->playedByName.begin(), table->playedByName.end());
        const std::string kind = table->kind;
        for (size_t k = 0; k < table->names.size(); ++k) {
            const std::string& name = table->names[k];
            // An empty name is a gap in the numbering and is an error only where a script uses it.
            if (name.empty()) continue;
            const int32_t num = static_cast<int32_t>(k);
            // A row gets one of these reports at most, the gravest first: no file, then a file
            // that cannot be decoded, then no use. A clip without a file is an error even if no
            // script plays it.
            if (!clips.count(name))
                error(table->file, num + 1, 2,
                      table->pictures ? kind + " " + number(num) + " names picture \"" + name +
                                            "\", which has no file in " + table->clipFolder +
                                            " (.png or .jpg); the screen is given no picture"
                                      : kind + " " + number(num) + " names clip \"" + name +
                                            "\", which is not among the game's " + kind +
                                            " clips (" + table->clipFolder + ")" +
                                            whyMissing(*table, name) + "; playing it fails");
            else if (auto bad = table->undecodable.find(name); bad != table->undecodable.end())
                error(table->file, num + 1, 2,
                      kind + " " + number(num) + " names " +
                          (table->pictures ? "picture \"" : "clip \"") + name + "\", whose file " +
                          bad->second.first + " cannot be decoded (" + bad->second.second +
                          (table->pictures ? "); the screen is given no picture"
                                           : "); playing it fails"));
            else if (!used.count(num) && !byName.count(name))
                followOn(anyScriptFailed_, table->file, num + 1,
                         kind + " " + number(num) + " (\"" + name + "\") is never " +
                             (table->pictures ? "shown" : "played"));
            if (table->pictures) checkPictureShape(*table, num, name);
        }
    }

    // A picture stretched over a screen of another shape is drawn out of
    // shape (a round moon an ellipse); a few per cent go unseen.
    void checkPictureShape(const MediaTableFacts& table, int32_t num, const std::string& name) {
        const size_t k = static_cast<size_t>(num);
        // Comes before the early returns, so an unknown word is reported even when the picture's
        // size is not known. The lookup is by row number, while sizes go by picture name.
        if (auto word = table.unknownFits.find(num); word != table.unknownFits.end())
            warn(table.file, num + 1, 3,
                 "image " + number(num) + ": \"" + word->second +
                     "\" is no fit (\"stretch\", \"fill\" or \"fit\"); the game's "
                     "pictureFit serves");
        auto size = table.sizes.find(name);
        // Only a stretched picture can lose its shape. The test of k guards against a fits list
        // shorter than the table, and the screen's sides must be above 0 for the divisions below.
        if (size == table.sizes.end() || k >= table.fits.size() || table.fits[k] != "stretch" ||
            table.screenWidth <= 0 || table.screenHeight <= 0)
            return;
        const auto [width, height] = size->second;
        if (width <= 0 || height <= 0) return;
        // The picture's width to height over the screen's, so 1 means the same shape. Taking the
        // larger of this and its inverse treats too wide and too narrow alike. An 800x600 picture
        // on a 540x400 screen gives 0.988 and 1.0125, off by 0.0125 and so not reported; a 500x500
        // one gives 0.741 and 1.35, reported as 35 %.
        const double shape = (static_cast<double>(width) / height) /
                             (static_cast<double>(table.screenWidth) / table.screenHeight);
        const double off = std::max(shape, 1 / shape) - 1;
        if (off <= StretchTolerance) return;
        warn(table.file, num + 1, 2,
             "image " + number(num) + " (\"" + name + "\") is " + std::to_string(width) + "x" +
                 std::to_string(height) + " and is stretched to the screen's " +
                 std::to_string(table.screenWidth) + "x" + std::to_string(table.screenHeight) +
                 ", out of shape by " + std::to_string(static_cast<int>(std::lround(off * 100))) +
                 " %; a third field \"fill\" or \"fit\" in its row, or game.json's "
                 "\"pictureFit\", keeps its shape");
    }

    static std::string whyMissing(const MediaTableFacts& table, const std::string& name) {
        auto why = table.whyMissing.find(name);
        return why == table.whyMissing.end() ? std::string() : ": it " + why->second;
    }

    void checkPage(const ScenarioPageText& page) {
        const std::string where =
            "scenario page " + number(page.page) + ", screen " + number(page.screen) + ": ";
        // The first screen's text is the page row's third field and the other's the fifth.
        const int32_t column = page.screen == 0 ? 3 : 5;
        const std::string& t = page.text;
        // Walks bytes, not characters: the fullwidth sign takes three in UTF-8, hence the lengths
        // of 3. Line breaks already stand as line feeds in this text, so a "#" that is left is one
        // without its "n".
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k] != '#' && t.compare(k, 3, "＃") != 0) continue;
            if (t[k] == '#') {
                // "##n" leaves a "#" before its line break, as written.
                if (k + 1 < t.size() && t[k + 1] == '\n') continue;
                warn(in_.scenarioFile, page.page + 1, column,
                     where + "\"#\" without \"n\" after it shows as it stands; a line break is "
                             "written \"#n\"");
            } else {
                // A fullwidth sign is ordinary text unless an n follows in either width. After the
                // match k + 3 is at most the text's length, so compare at the very end finds
                // nothing and does not throw.
                if (t.compare(k + 3, 1, "n") != 0 && t.compare(k + 3, 3, "ｎ") != 0) continue;
                warn(in_.scenarioFile, page.page + 1, column,
                     where + "a fullwidth \"＃\" shows as it stands; a line break is written "
                             "\"#n\" in ASCII");
            }
            break; // one line a text is enough
        }
        // The half unit allows for rounding in the measured heights: in a box of 300 a text of
        // 300.4 passes and one of 300.6 is reported as 301. A boxHeight of 0 or less turns the
        // test off.
        if (page.boxHeight > 0 && page.height > page.boxHeight + 0.5f)
            error(in_.scenarioFile, page.page + 1, column,
                  where + "the text is " + number(page.lines) + " lines, " +
                      number(static_cast<int64_t>(page.height + 0.5f)) +
                      " high, taller than its text box (" +
                      number(static_cast<int64_t>(page.boxHeight + 0.5f)) +
                      " high); the lines below run out of the box");
        for (const ScenarioPageText::LineStart& start : page.prohibitedStarts)
            warn(in_.scenarioFile, page.page + 1, column,
                 where + LineStartSlip(start, in_.japaneseLineBreaks));
        if (page.choice)
            for (const ScenarioPageText::BareAnswer& bare : page.bareAnswers)
                warn(in_.scenarioFile, page.page + 1, column,
                     where + "answer " + number(bare.answer) + "'s letter \"" + bare.letter +
                         "\" begins line " + number(bare.line) +
                         " with nothing before it; begin each answer's line with an indent, an "
                         "ideographic space (\"　" +
                         bare.letter +
                         "…\"): the answer before it ends two characters before the letter, so "
                         "its highlight loses its last character");
        if (page.choice && page.answers > 4)
            error(in_.scenarioFile, page.page + 1, column,
                  where + "a fifth answer (Ｅ) that no jump can take; a choice jumps by four "
                          "answers at most");
    }

    void checkJump(int32_t chapter, int32_t row, int32_t column, int32_t target, const char* what) {
        const std::string& file = in_.scriptFiles[chapter];
        const int32_t count = static_cast<int32_t>(in_.story->chapters[chapter].size());
        // The order of the tests matters: 1000 must be let through before the row count is
        // compared, or the intended stop would be an error. In a chapter of 20 rows, 19 is fine,
        // 20 is an error, 1000 is silent, 1001 is a warning and -1 an error.
        if (target < 0)
            error(file, row + 1, column,
                  std::string(what) + " " + number(target) + " is before the first row");
        else if (target > RowLimit)
            warn(file, row + 1, column,
                 std::string(what) + " " + number(target) +
                     " stops the story; a jump to 1000 says so plainly");
        else if (target == RowLimit)
            return; // the story's intended stop
        else if (target >= count)
            error(file, row + 1, column,
                  std::string(what) + " " + number(target) + " is past the last row (" +
                      number(count - 1) + "); the story stops there");
    }

    void checkRow(int32_t chapter, int32_t i, const StoryRow& row) {
        const std::string& file = in_.scriptFiles[chapter];
        const int64_t line = i + 1;
        const int32_t c = row.command;
        if (c < 0 || c >= CommandCount) {
            error(file, line, 2,
                  "command slot " + number(c) + " is outside 0 to 50; the story stops here");
            // Without a known command the arguments have no meaning, so the other tests are
            // skipped.
            return;
        }
        if (usesScreen(c) && row.arg1 != 0 && row.arg1 != 1)
            error(file, line, 3, "screen " + number(row.arg1) + " is neither 0 nor 1");
        if (usesPage(c) && (row.arg2 < 0 || row.arg2 >= in_.scenarioRows))
            error(file, line, 4,
                  "scenario page " + number(row.arg2) + " is not in " + in_.scenarioFile + " (" +
                      number(in_.scenarioRows) + " rows)");
        if (c == 8 && (row.arg2 < 0 || row.arg2 > 5))
            error(file, line, 4, "colour " + number(row.arg2) + " is outside 0 to 5");
        if (usesParameterSlot(c) && (row.arg1 < 0 || row.arg1 >= ParameterCount))
            error(file, line, 3,
                  "parameter slot " + number(row.arg1) +
                      " is outside 0 to 29; the story stops "
                      "here");
        // 35 is loadScriptCsv. The range is tested first because arg1 then indexes chapterPresent
        // and scriptFiles.
        if (c == 35) {
            if (row.arg1 < 0 || row.arg1 >= ChapterCount)
                error(file, line, 3, "chapter " + number(row.arg1) + " is outside 0 to 5");
            else if (!in_.story->chapterPresent[row.arg1])
                error(file, line, 3,
                      "chapter " + number(row.arg1) + " has no script (" +
                          in_.scriptFiles[row.arg1] + ")");
        }
        if (jumpsByJump1(c)) checkJump(chapter, i, 9, row.jump[0], "jump target");
        if (isChoice(c) && usesScreen(c) && (row.arg1 == 0 || row.arg1 == 1))
            checkChoice(chapter, i, row);
    }

    void checkChoice(int32_t chapter, int32_t i, const StoryRow& row) {
        const std::string& file = in_.scriptFiles[chapter];
        std::vector<std::string> answers;
        if (in_.story->answersOf)
            answers = in_.story->answersOf(in_.story->context, row.arg2, row.arg1);
        if (row.arg2 < 0 || row.arg2 >= in_.scenarioRows) return; // reported as a missing page
        // With a failed scenario table the letters may have been lost in loading, so the lack is
        // counted rather than shown.
        if (answers.empty() && scenarioFailed_) {
            ++suppressed_;
            answers.resize(1);
        } else if (answers.empty()) {
            error(file, i + 1, 4,
                  "scenario page " + number(row.arg2) +
                      " has no answer letters (Ａ to Ｅ) on screen " + number(row.arg1) +
                      "; the choice gives only one answer");
            // A choice without letters still gives one answer, so one empty entry stays to have
            // its jump tested below; the counted case above does the same.
            answers.resize(1);
        }
        if (answers.size() > 4)
            error(file, i + 1, 4,
                  "scenario page " + number(row.arg2) + " has " + number(answers.size()) +
                      " answers; a choice can jump by four at most");
        const size_t count = std::min<size_t>(answers.size(), 4);
        for (size_t k = 0; k < count; ++k) {
            // A later answer that jumps while this one is 0 is a hole in the table.
            bool later = false;
            for (size_t j = k + 1; j < count; ++j)
                later |= row.jump[j] != 0;
            // Jumps 5, 0, 7 report answer 1 in column 10, since answer 2 jumps; 5, 0, 0 reports
            // nothing. The first answer is exempt from this test. Answers count from 0 in the
            // messages.
            if (row.jump[k] == 0 && later && k > 0)
                error(file, i + 1, static_cast<int32_t>(9 + k),
                      "answer " + number(static_cast<int64_t>(k)) +
                          " has no jump target (0) while a later answer has one");
            checkJump(chapter, i, static_cast<int32_t>(9 + k), row.jump[k],
                      ("jump target of answer " + number(static_cast<int64_t>(k))).c_str());
        }
    }

    void unreachedRows() {
        if (!in_.graph) return;
        for (const StoryGraph::Block& block : in_.graph->blocks) {
            if (block.reachable) continue;
            std::string rows = block.first == block.last
                                   ? "row " + number(block.first)
                                   : "rows " + number(block.first) + " to " + number(block.last);
            // A lost answer letter can cut off rows in any chapter, so a failed scenario table
            // puts every chapter in doubt, a failed script only its own. The bounds are tested
            // before the chapter indexes scriptFailed_.
            followOn(scenarioFailed_ || (block.chapter >= 0 && block.chapter < ChapterCount &&
                                         scriptFailed_[block.chapter]),
                     in_.scriptFiles[block.chapter], block.first + 1,
                     rows + " cannot be reached from row 0 of chapter " + number(block.chapter));
        }
    }

    const StoryCheckInput& in_;
    std::vector<CheckProblem> problems_;
    bool scriptFailed_[ChapterCount] = {};
    bool anyScriptFailed_ = false;
    bool scenarioFailed_ = false;
    // Raised by followOn and checkChoice, told once at the end of Run.
    int64_t suppressed_ = 0;
};

} // namespace

// Picks the wording by cause. A break right before the character is tested first because it gives
// the same answer under either rule; after that the rule in use decides, and the basic one adds
// how to switch to the other.
std::string LineStartSlip(const ScenarioPageText::LineStart& start, bool japaneseLineBreaks) {
    const std::string mark = "\"" + start.character + "\"";
    // The first two say what the display's line-start pass says as it loads.
    if (start.afterBreak)
        return "a line begins with " + mark + " right after a line break; it is left there";
    if (japaneseLineBreaks)
        return "line " + number(start.line) + " begins with " + mark +
               " and the line above has no place the line-break rule allows a break; it is left "
               "there";
    return "line " + number(start.line) + " begins with " + mark +
           "; the basic line-break rule moves only \"。\" and \"、\", and not on the last line "
           "(\"lineBreakRule\": \"japanese\" in game.json keeps " +
           mark + " from a line's start)";
}

std::vector<CheckProblem> CheckStory(const StoryCheckInput& input) {
    return Checker(input).Run();
}

} // namespace tsuzuri
