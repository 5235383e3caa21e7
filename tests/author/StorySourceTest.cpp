// The story source: tables of sources and the table each builds, of faulty
// sources and the line and message each reports, the unbuild round trip of
// the demo and of every fixture game, and the command table against the
// script engine's own.
#include "author/StorySource.h"
#include "author/CommandTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

// Opened in binary so that line ends arrive as they are in the file; the tests compare bytes. A
// file that cannot be opened gives an empty string and no error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A table the game does not have gets no entry at all, which keeps it apart from a table that is
// there but empty. The tests that compare the sets of tables rely on that.
StoryTables readTables(const fs::path& gameDir) {
    StoryTables tables;
    for (const std::string& path : StoryTablePaths())
        if (fs::exists(gameDir / path)) tables[path] = readBytes(gameDir / path);
    return tables;
}

// A source and one table it must build, byte for byte. Other tables built from the same source are
// not looked at.
struct BuildCase {
    const char* name;
    const char* source;
    const char* table; // the path of the table the case looks at
    const char* text;  // its whole text
};

// GoogleTest prints the parameter with this when it reports a case.
std::ostream& operator<<(std::ostream& out, const BuildCase& c) {
    return out << c.name;
}

class Builds : public ::testing::TestWithParam<BuildCase> {};

TEST_P(Builds, TheTableHoldsTheRows) {
    const BuildCase& c = GetParam();
    SourceBuild build = BuildStorySource(c.source);
    // A source with an error builds no tables, so the first error is shown here instead of a
    // missing table further on.
    ASSERT_TRUE(build.errors.empty())
        << build.errors.front().line << ": " << build.errors.front().message;
    // Needed before the lookup below: operator[] would add an empty entry for a missing table, and
    // the case that expects an empty table would then pass without one.
    ASSERT_TRUE(build.tables.count(c.table)) << c.table;
    EXPECT_EQ(build.tables[c.table], c.text);
}

// A script row is its number, the command, three whole numbers, three reals and four jumps.
// "jumpEqual 4 1 end" becomes 1,23,4,0,0,1,0,0,3: parameter 4, the value 1 as the first real, and
// row 3, where *end stands. Names count from 0 in their line, so "sea" in "images sky sea" is 1,
// while a parameter takes the slot it is given. With "rownumbers 10" the third row is numbered 20,
// raw rows being counted too, unless num= sets a number.
INSTANTIATE_TEST_SUITE_P(
    Source, Builds,
    ::testing::Values(
        BuildCase{"CommandsByNameAndDefaultsOfZero",
                  "chapter 0\nwaitTime 1.5\nsetParameter 3 2.9\nmoveScene_Main\n",
                  "Csv/script/script0.csv",
                  "0,21,0,0,0,1.5,0,0,0,0,0,0\n1,31,3,0,0,2.9,0,0,0,0,0,0\n"
                  "2,43,0,0,0,0,0,0,0,0,0,0\n"},
        BuildCase{"LabelsBeforeAndAfterTheirJumps",
                  "chapter 1\n*top\nwaitClick\njumpEqual 4 1 end\njumpIndex top\n*end\n"
                  "moveScene_Title\n",
                  "Csv/script/script1.csv",
                  "0,36,0,0,0,0,0,0,0,0,0,0\n1,23,4,0,0,1,0,0,3,0,0,0\n"
                  "2,22,0,0,0,0,0,0,0,0,0,0\n3,44,0,0,0,0,0,0,0,0,0,0\n"},
        BuildCase{"WordsAndNamesForScreensColoursPicturesClipsAndParameters",
                  "images sky sea\nbgm theme\nse bell door\nparam place 3\nchapter 0\n"
                  "setTextColor down cyan\nsetTextAlignment up middleleft\n"
                  "fadeInImage up sea 1\nplayBGM theme 0.6\nplaySE door 1 0.8\n"
                  "setParameter place 2\n",
                  "Csv/script/script0.csv",
                  "0,8,1,2,0,0,0,0,0,0,0,0\n1,9,0,1,0,0,0,0,0,0,0,0\n"
                  "2,12,0,1,0,1,0,0,0,0,0,0\n3,14,0,0,0,0.6,0,0,0,0,0,0\n"
                  "4,18,1,1,0,0.8,0,0,0,0,0,0\n5,31,3,0,0,2,0,0,0,0,0,0\n"},
        BuildCase{"NameListsAreTheDataTables", "se bell card-turn-over1\n", "Csv/data/se.csv",
                  "0,bell\n1,card-turn-over1\n"},
        BuildCase{"AChoiceWithItsAnswersTargets",
                  "chapter 1\npage where\ndown choice: どこへ？#n　Ａ海#n　Ｂ山\n"
                  "dispSelectScenarioText_Down down where player sea hill\n*sea\nwaitClick\n*hill\n"
                  "waitClick\n",
                  "Csv/script/script1.csv",
                  "0,5,1,0,0,0,0,0,1,2,0,0\n1,36,0,0,0,0,0,0,0,0,0,0\n"
                  "2,36,0,0,0,0,0,0,0,0,0,0\n"},
        BuildCase{"PagesInOrderOfTheSourceTheirTextsAsWritten",
                  "chapter 0\npage a\nup: 春の朝。#n駅。\ndown: 「おはよう」\n"
                  "dispScenarioText_Up up a\npage b\nup choice: 　Ａはい#n　Ｂいいえ\n"
                  "dispSelectScenarioText_Up up b\n",
                  "Csv/scenario/scenario.csv",
                  "0,0,春の朝。#n駅。,0,「おはよう」\n1,1,　Ａはい#n　Ｂいいえ,0,\n"},
        BuildCase{"APageNumberGivenLeavesEmptyRowsBefore", "page first 2\nup: x\npage next\n",
                  "Csv/scenario/scenario.csv", "0,0,,0,\n1,0,,0,\n2,0,x,0,\n3,0,,0,\n"},
        BuildCase{
            "RowNumbersByAStepFieldsByNameAndRawRows",
            "rownumbers 10\nchapter 2\nwaitTime 1 f_arg3=0.25 num=7\nrow: 5,22,0,0,0,0,0,0,1\n"
            "jumpIndex 0 jump2=3\n",
            "Csv/script/script2.csv",
            "7,21,0,0,0,1,0,0.25,0,0,0,0\n5,22,0,0,0,0,0,0,1\n"
            "20,22,0,0,0,0,0,0,0,3,0,0\n"},
        BuildCase{"CommentsBlankLinesAndWindowsLineEnds",
                  "# a story\r\n\r\nchapter 3 the end   # of the day\r\n  waitClick  # wait\r\n",
                  "Csv/script/script3.csv", "0,36,0,0,0,0,0,0,0,0,0,0\n"},
        BuildCase{"AChapterWithNoRowIsAnEmptyTable", "chapter 4\n", "Csv/script/script4.csv", ""}));

// A faulty source, with the line, counted from 1, and part of the message of the first error it
// must report.
struct ErrorCase {
    const char* name;
    const char* source;
    int64_t line;
    const char* message; // a part of the message
};

// As for BuildCase, the name is what a report shows.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.name;
}

class Refuses : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Refuses, TheLineAndWhatIsWrong) {
    const ErrorCase& c = GetParam();
    SourceBuild build = BuildStorySource(c.source);
    // The checks below read the first error, so the test ends here when there is none.
    ASSERT_FALSE(build.errors.empty());
    EXPECT_TRUE(build.tables.empty()) << "nothing is built from a source with an error";
    // Only the first error is held against the case; a source may cause more after it.
    EXPECT_EQ(build.errors.front().line, c.line);
    EXPECT_NE(build.errors.front().message.find(c.message), std::string::npos)
        << build.errors.front().message;
}

// An error belongs to the line that uses the name: a jump to a missing label is reported at the
// jump, even though the label could still have followed later in the chapter. Labels count within
// their own chapter, so *top of chapter 0 does not serve chapter 1. Of two lines that clash, the
// second is named. 3000000000 is refused because the largest 32-bit whole number is 2147483647. A
// carriage return is refused inside a line, while one before the line end is accepted, as the
// Windows case above shows.
INSTANTIATE_TEST_SUITE_P(
    Source, Refuses,
    ::testing::Values(
        ErrorCase{"AMisspelledCommand", "chapter 0\nwaitClik\n", 2,
                  "\"waitClik\" is no command (did you mean waitClick?)"},
        ErrorCase{"ACommandByNumber", "chapter 0\n22 0\n", 2, "command 22 is written jumpIndex"},
        ErrorCase{"AMissingLabel", "chapter 0\njumpIndex nowhere\nchapter 1\n", 2,
                  "chapter 0 has no label *nowhere"},
        ErrorCase{"ALabelOfAnotherChapter", "chapter 0\n*top\nchapter 1\njumpIndex top\n", 4,
                  "chapter 1 has no label *top"},
        ErrorCase{"ALabelTwice", "chapter 0\n*a\nwaitClick\n*a\n", 4, "has the label *a twice"},
        ErrorCase{"AMissingPage", "chapter 0\ndispScenarioText_Up up hello\n", 2,
                  "no page is named \"hello\""},
        ErrorCase{"AnUnknownPicture", "images sky\nchapter 0\ndispImage up sea\n", 3,
                  "no picture of the images line is named \"sea\""},
        ErrorCase{"AWrongWord", "chapter 0\nsetTextColor up green\n", 2,
                  "\"green\" is no colour (white, orange, cyan, yellow, red or blue)"},
        ErrorCase{"TooManyValues", "chapter 0\nwaitTime 1 2\n", 2,
                  "waitTime takes 1 value (SECONDS), not 2"},
        ErrorCase{"ARealInAWholeNumberSlot", "chapter 0\nloadScriptCsv 1.5\n", 2,
                  "\"1.5\" is not a whole number"},
        ErrorCase{"ANumberPastThirtyTwoBits", "chapter 0\njumpIndex 3000000000\n", 2,
                  "\"3000000000\" is not a whole number"},
        ErrorCase{"ACommaInAPageText", "page a\nup: はい,いいえ\n", 2, "an ASCII comma"},
        ErrorCase{"APageTextWithoutAPage", "chapter 0\nwaitClick\nup: text\n", 3,
                  "belongs right after a \"page NAME\" line"},
        ErrorCase{"APageNumberTakenTwice", "page a 3\npage b 3\n", 2,
                  "which line 1 gave a page already"},
        ErrorCase{"APagePastTheTable", "page a 800\n", 1,
                  "the scenario table holds pages 0 to 799"},
        ErrorCase{"ARowBeforeAnyChapter", "waitClick\n", 1, "stands before the first chapter line"},
        ErrorCase{"AChapterOutOfRange", "chapter 6\n", 1, "a chapter number from 0 to 5"},
        ErrorCase{"AChapterTwice", "chapter 1\nchapter 1\n", 2, "chapter 1 is written twice"},
        ErrorCase{"AnUnknownField", "chapter 0\nwaitTime 1 delay=2\n", 2,
                  "\"delay\" is no field of a row"},
        ErrorCase{"AParameterSlotOutOfRange", "param luck 30\n", 1, "a slot from 0 to 29"},
        ErrorCase{"ANameThatReadsAsANumber", "images 1st\n", 1, "cannot be a picture name"},
        ErrorCase{"AControlCharacter", "page a\nup: one\rtwo\n", 2,
                  "the line holds a control character (0x0D), which no table can hold"}));

TEST(StorySource, EveryErrorIsReportedInLineOrder) {
    // Three different faults on three lines. Whether label "a" is missing is known only after the
    // rest of the chapter has been read, while the misspelled command shows at once, so this holds
    // the list to line order and not to the order in which faults can be found.
    SourceBuild build = BuildStorySource("chapter 0\njumpIndex a\ndispImage up b\nwaitClik\n");
    ASSERT_EQ(build.errors.size(), 3u);
    EXPECT_EQ(build.errors[0].line, 2);
    EXPECT_EQ(build.errors[1].line, 3);
    EXPECT_EQ(build.errors[2].line, 4);
}

TEST(StorySource, TheDemosTablesAreTheBuildOfItsSource) {
    const fs::path game = fs::path(TSUZURI_SOURCE_DIR) / "game";
    SourceBuild build = BuildStorySource(readBytes(game / "story.txt"));
    ASSERT_TRUE(build.errors.empty())
        << build.errors.front().line << ": " << build.errors.front().message;
    EXPECT_EQ(build.chapters, 6);
    // Compares table by table first, so that a failure names the path that differs and the command
    // that builds it anew.
    for (const auto& [path, text] : build.tables)
        EXPECT_EQ(readBytes(game / path), text)
            << path
            << " differs from the build of game/story.txt (tsuzuri build game/story.txt game)";
    // The loop above sees only the tables that were built. Comparing the whole maps also catches a
    // table in the game folder that the source does not produce.
    EXPECT_EQ(build.tables, readTables(game)) << "every table of the demo comes from its source";
}

// The parameter is a folder name: "game" is the demo in the source tree and any other name is a
// fixture game.
class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, UnbuildThenBuildGivesTheSameBytes) {
    const fs::path game = GetParam() == "game"
                              ? fs::path(TSUZURI_SOURCE_DIR) / "game"
                              : fs::path(TSUZURI_FIXTURES_DIR) / "games" / GetParam();
    const StoryTables tables = readTables(game);
    // Without this a wrong folder name would give no tables, and the comparison of their bytes
    // would have nothing to compare.
    ASSERT_FALSE(tables.empty());
    Result<std::string> source = UnbuildStory(tables, GetParam());
    // The source is dereferenced next, which needs a result that holds one.
    ASSERT_TRUE(source) << source.error();
    SourceBuild build = BuildStorySource(*source);
    ASSERT_TRUE(build.errors.empty()) << build.errors.front().message;
    for (const auto& [path, text] : tables) {
        // A table the source has no words for is left out of it and stays in the game as it is, so
        // its absence from the build is no failure here.
        if (build.tables.count(path)) {
            EXPECT_EQ(build.tables[path], text) << path;
        }
    }
    // The other direction: building must not add a table that the game did not have.
    for (const auto& [path, text] : build.tables)
        EXPECT_TRUE(tables.count(path)) << path << " was written but the game has none";
}

INSTANTIATE_TEST_SUITE_P(Games, RoundTrip,
                         ::testing::Values("game", "images", "longrun", "loop", "pageloop", "paths",
                                           "resume", "sound", "textdisplay", "tickets", "tiny"));

TEST(StoryUnbuild, RowsTheSourceCannotSayAreRawAndStillComeBack) {
    // Each table has something the plain source lines cannot express. In script0.csv, 9 stands
    // where 1 is due, and the last row is followed by an empty line that has to survive as well.
    // The scenario pages are numbered 0, 5, 2, with a 2 in the first choice field and a row of six
    // fields. bg.csv jumps from 0 to 2, so it is no plain list of names, while se.csv is one.
    StoryTables tables = {
        {"Csv/script/script0.csv",
         // a number column out of step, a real in an integer column, a short row, 13 fields
         "0,22,0,0,0,0,0,0,2,0,0,0\n9,36,0,0,0,0,0,0,0,0,0,0\n2,21,1.5,0,0,1,0,0,0,0,0,0\n"
         "3,22,0,0\n4,36,0,0,0,0,0,0,0,0,0,0,extra\n\n"},
        {"Csv/scenario/scenario.csv", "0,0, lead\t,0,\n5,2,x,0,y\n2,0,a,0,b,c\n"},
        // a number column counting down
        {"Csv/script/script1.csv",
         "0,36,0,0,0,0,0,0,0,0,0,0\n-1,36,0,0,0,0,0,0,0,0,0,0\n-2,36,0,0,0,0,0,0,0,0,0,0\n"},
        {"Csv/data/bg.csv", "0,sky\n2,sea\n"},
        {"Csv/data/se.csv", "0,bell\n1,door\n"},
    };
    Result<std::string> source = UnbuildStory(tables, "odd");
    ASSERT_TRUE(source) << source.error();
    EXPECT_NE(source->find("se bell door\n"), std::string::npos) << *source;
    // A list of names gives each its number by position, so an images line "sky sea" would turn 2
    // into 1. The table is therefore left out instead of being written wrongly.
    EXPECT_EQ(source->find("images"), std::string::npos) << "bg.csv is not \"number,name\" from 0";
    EXPECT_NE(source->find("row: 3,22,0,0\n"), std::string::npos) << *source;
    // One space belongs to "up:" and the second to the text. The tab at the end has to stay too,
    // or the bytes would not come back.
    EXPECT_NE(source->find("up:  lead\t\n"), std::string::npos) << "spaces kept: " << *source;
    SourceBuild build = BuildStorySource(*source);
    ASSERT_TRUE(build.errors.empty());
    // The aim of the raw rows: however odd the table, building the source gives back the same
    // bytes, here for both scripts and the scenario.
    EXPECT_EQ(build.tables["Csv/script/script0.csv"], tables["Csv/script/script0.csv"]);
    EXPECT_EQ(build.tables["Csv/scenario/scenario.csv"], tables["Csv/scenario/scenario.csv"]);
    EXPECT_EQ(build.tables["Csv/script/script1.csv"], tables["Csv/script/script1.csv"]);
    EXPECT_FALSE(build.tables.count("Csv/data/bg.csv")) << "kept as it is";
}

TEST(StoryUnbuild, ATableTheGameDoesNotReadAsWrittenIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0,36,0,0,0,0,0,0,0,0,0,0\n1,36,0,0,0,0,0,0,0,0,0,0",
         "Csv/script/script0.csv:2: the last line has no line end"},
        {"0,36,0,0,0,0,0,0,0,0,0,0\n1,36,0,0,0,0,0,0,0,0,0,0\r\n",
         "Csv/script/script0.csv:2: a carriage return"},
        {"0,36,0,0,0,0,0,0,0,0,0,0\n1,36,0,0,0,\x02,0,0,0,0,0,0\n",
         "Csv/script/script0.csv:2: a control character (0x02)"},
    };
    for (const Case& c : cases) {
        Result<std::string> source = UnbuildStory({{"Csv/script/script0.csv", c.text}}, "bad");
        // The error is read next, so a table that was accepted must stop the test here.
        ASSERT_FALSE(source);
        // Only the beginning is fixed, which is the path, the line and the cause; the message may
        // go on to say more.
        EXPECT_TRUE(source.error().starts_with(c.message)) << source.error();
    }
}

// The command table of the author tools is the script engine's: the same
// names in the same slots as the engine's funcTable.
TEST(CommandTable, NamesTheScriptEnginesCommandsInTheirSlots) {
    // The engine's table is read as source text, so this test depends on how that file is laid
    // out: the text ": funcTable{" and one name a line.
    const std::string code =
        readBytes(fs::path(TSUZURI_SOURCE_DIR) / "script" / "ScriptManager.cpp");
    const size_t start = code.find(": funcTable{");
    ASSERT_NE(start, std::string::npos);
    // Cut at the first closing brace after the start, so the initializer must not hold braces of
    // its own.
    const std::string table = code.substr(start, code.find("}", start) - start);
    // The names of the initializer, one a line: "dispScenarioText_Up,".
    std::vector<std::string> names;
    std::istringstream lines(table.substr(table.find('{') + 1));
    for (std::string line; std::getline(lines, line);) {
        // The name runs from the first character that is not a space to the comma at the line's
        // end. For "    waitClick," the start is 4 and the size 14, which gives 14 - 1 - 4 = 9
        // characters. Lines that do not end in a comma are passed over, so the last name needs its
        // comma too.
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.ends_with(','))
            names.push_back(line.substr(start, line.size() - 1 - start));
    }
    // Guards the indexing by command number below, and fails when a name was missed or a command
    // was added on one side only.
    ASSERT_EQ(names.size(), static_cast<size_t>(CommandCount));
    for (const CommandInfo& command : Commands()) {
        EXPECT_EQ(names[static_cast<size_t>(command.number)], command.name) << command.number;
        // Compares addresses: FindCommand has to return the entry of the table itself, not another
        // one with equal contents.
        EXPECT_EQ(FindCommand(command.name), &command);
        // Every example is a row the source takes.
        SourceBuild build = BuildStorySource(
            std::string("images station platform\nbgm title morning\nse chime step\n"
                        "param place 3\nparam weather 6\nparam close 5\nparam read 7\n"
                        "page morning\npage ending\npage where\npage dream\nchapter 0\n") +
            command.example +
            "\n*dream_a\n*dream_b\n*sea\n*mountain\n*board\n*library\n*shower\n*clear\n*far\n"
            "*honest\n*use\n*start\n*new\n*again\n");
        // The source around the example declares the pictures, clips, parameters, pages and labels
        // that the examples use. An example with a new name needs that name added there, or it
        // fails here with a message about the missing name and not about the command.
        EXPECT_TRUE(build.errors.empty())
            << command.example << ": " << (build.errors.empty() ? "" : build.errors[0].message);
    }
}

// The guide's command reference is the one the command table prints.
TEST(CommandTable, TheGuidesReferenceIsTheTables) {
    const std::string guide = readBytes(fs::path(TSUZURI_SOURCE_DIR) / "docs" / "authoring.md");
    // Both markers include their line end and must stand in the guide exactly so. The text between
    // them then starts at the beginning of a line and ends with a line end, as the comparison
    // needs.
    const std::string begin = "<!-- command reference: tsuzuri commands -->\n";
    const std::string end = "<!-- end of the command reference -->\n";
    const size_t from = guide.find(begin), to = guide.find(end);
    // Both positions go into the arithmetic below, so a guide without one of the markers has to
    // stop the test before that.
    ASSERT_NE(from, std::string::npos) << "docs/authoring.md has no " << begin;
    ASSERT_NE(to, std::string::npos);
    // `from` is where the first marker begins, so its length is added to the start and taken off
    // the count. With a marker of 10 characters at 100 and the end at 150, the text is the 40
    // characters from 110.
    EXPECT_EQ(guide.substr(from + begin.size(), to - from - begin.size()),
              CommandReferenceMarkdown())
        << "write the output of `tsuzuri commands` between the two markers of docs/authoring.md";
}

} // namespace
