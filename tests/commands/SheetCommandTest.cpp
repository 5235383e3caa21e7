// `sheet` on a fixture of two pages and a choice of two answers, whose
// second page's lower text (thirty lines) overflows its box: which pictures
// are drawn (each once, though both paths meet them), how they are named,
// what the index says and what --check reports.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The width and height a PNG file's header declares.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
    std::string bytes = PlayRunner::ReadBytes(file);
    if (bytes.size() < 24) return {0, 0};
    auto word = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

const std::set<std::string> EveryPicture = {
    "chapter1-line001-page000.png",        "chapter1-line002-page000.png",
    "chapter1-line003-page001.png",        "chapter1-line004-page001.png",
    "chapter1-line005-page002-choice.png", "index.html"};

struct SheetCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string lastLine;          // of standard output, after the folder's index.html
    std::vector<std::string> said; // further lines of standard output
    std::pair<uint32_t, uint32_t> size;
    std::string firstPage; // the upper text of the first page instead of the fixture's
    std::string gameJson;  // game.json instead of the fixture's
};

// A line of the upper box holds 19 of "あ": the 20th character begins line 2.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(SheetCommand, DrawsEachCompletePageAndChoiceOnceNamedByWhereItIs) {
    const std::vector<SheetCase> cases = {
        {"every path", {}, 0, ": 5 pictures of 2 paths", {}, {540, 960}, "", ""},
        {"--all, smaller",
         {"--all", "--size", "270x480"},
         0,
         ": 5 pictures of 2 paths",
         {},
         {270, 480},
         "",
         ""},
        {"one path", {"--path", "1"}, 0, ": 5 pictures of 1 paths", {}, {540, 960}, "", ""},
        // The upper text waits at its first full stop with more to come:
        // drawn once, when it is whole.
        {"a page that stops halfway",
         {},
         0,
         ": 5 pictures of 2 paths",
         {},
         {540, 960},
         "はじめ。続きの頁。",
         ""},
        {"--check",
         {"--check"},
         1,
         ": 5 pictures of 2 paths, 1 problem",
         {"Csv/scenario/scenario.csv:2: page 1, screen 1: the text overflows its box: 30 lines, "
          "720 pixels high in a box of 360"},
         {540, 960},
         "",
         ""},
        // Under the basic rule a small kana stays where the line breaks;
        // the page's problems come page by page.
        {"--check, a line that begins with a small kana",
         {"--check"},
         1,
         ": 5 pictures of 2 paths, 2 problems",
         {"Csv/scenario/scenario.csv:1: page 0, screen 0: line 2 begins with \"っ\"; the basic "
          "line-break rule moves only \"。\" and \"、\", and not on the last line "
          "(\"lineBreakRule\": \"japanese\" in game.json keeps \"っ\" from a line's start)\n"
          "Csv/scenario/scenario.csv:2: page 1, screen 1: the text overflows its box"},
         {540, 960},
         repeated("あ", 19) + "っい",
         ""},
        // The Japanese rule moves it, unless the line above has no place to break.
        {"--check, the Japanese rule",
         {"--check"},
         1,
         ": 5 pictures of 2 paths, 2 problems",
         {"Csv/scenario/scenario.csv:1: page 0, screen 0: line 2 begins with \"ー\" and the line "
          "above has no place the line-break rule allows a break; it is left there\n"},
         {540, 960},
         repeated("ー", 21),
         R"({ "title": "sheet", "lineBreakRule": "japanese" })"},
        {"--check, the Japanese rule moves the kana",
         {"--check"},
         1,
         ": 5 pictures of 2 paths, 1 problem",
         {},
         {540, 960},
         repeated("あ", 19) + "っい",
         R"({ "title": "sheet", "lineBreakRule": "japanese" })"},
    };
    for (const SheetCase& c : cases) {
        PlayRunner runner;
        fs::path game = PlayRunner::FixtureGame("sheet");
        if (!c.firstPage.empty()) {
            game = runner.Path("game");
            fs::copy(PlayRunner::FixtureGame("sheet"), game, fs::copy_options::recursive);
            std::string scenario = PlayRunner::ReadBytes(game / "Csv/scenario/scenario.csv");
            const std::string first = "はじめの頁。";
            scenario.replace(scenario.find(first), first.size(), c.firstPage);
            std::ofstream(game / "Csv/scenario/scenario.csv", std::ios::trunc) << scenario;
            if (!c.gameJson.empty())
                std::ofstream(game / "game.json", std::ios::trunc) << c.gameJson;
        }
        const fs::path out = runner.Path("sheet");
        fs::create_directories(out);
        // A picture of an earlier sheet goes; other files stay.
        std::ofstream(out / "chapter3-line009-page004.png") << "old";
        std::ofstream(out / "notes.txt") << "mine";
        std::vector<std::string> args = {"sheet", game.string(), "--out", out.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = runner.Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find((out / "index.html").string() + c.lastLine + "\n"),
                  std::string::npos)
            << c.name << "\n"
            << run.out;
        for (const std::string& line : c.said)
            EXPECT_NE(run.out.find(line), std::string::npos) << c.name << "\n" << run.out;
        std::set<std::string> expected = EveryPicture;
        expected.insert("notes.txt");
        EXPECT_EQ(filesIn(out), expected) << c.name;
        EXPECT_EQ(pngSize(out / "chapter1-line004-page001.png"), c.size) << c.name;

        const std::string index = PlayRunner::ReadBytes(out / "index.html");
        EXPECT_NE(index.find("<h2>Chapter 1 (Csv/script/script1.csv)</h2>"), std::string::npos);
        EXPECT_NE(index.find("Csv/script/script1.csv:4 · Csv/scenario/scenario.csv:2<br>"),
                  std::string::npos)
            << index;
        const bool marked =
            index.find("<figure class=\"problem\"><a "
                       "href=\"chapter1-line004-page001.png\"") != std::string::npos;
        EXPECT_EQ(marked, c.args == std::vector<std::string>{"--check"}) << c.name;
        // A page's problems mark every picture that shows it.
        const bool firstMarked =
            index.find("<figure class=\"problem\"><a "
                       "href=\"chapter1-line001-page000.png\"") != std::string::npos;
        EXPECT_EQ(firstMarked, run.out.find(": page 0, screen 0: ") != std::string::npos) << c.name;
    }
}

TEST(SheetCommand, APageMetOnEveryPathNamesThePathsThatMeetIt) {
    PlayRunner runner;
    RunResult run = runner.Run({"sheet", PlayRunner::FixtureGame("sheet").string(), "--out",
                                runner.Path("sheet").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string index = PlayRunner::ReadBytes(runner.Path("sheet") / "index.html");
    EXPECT_NE(index.find("· choice<br>answers 0 and 1 more path</figcaption>"), std::string::npos)
        << index;
}

TEST(SheetCommand, BadArgumentsAndAFolderThatCannotBeRead) {
    PlayRunner runner;
    const std::string game = PlayRunner::FixtureGame("sheet").string();
    EXPECT_EQ(runner.Run({"sheet", game, "--path", "0,x"}).exitCode, 2);
    EXPECT_EQ(runner.Run({"sheet", game, "--path", "0", "--all"}).exitCode, 2);
    EXPECT_EQ(runner.Run({"sheet", game, "--size", "0x10"}).exitCode, 2);
    RunResult missing = runner.Run({"sheet", runner.Path("nothing").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot be read"), std::string::npos) << missing.err;
    // An output path that is a file.
    runner.WriteFile("file", "x");
    RunResult file = runner.Run({"sheet", game, "--out", runner.Path("file").string()});
    EXPECT_EQ(file.exitCode, 2);
    EXPECT_NE(file.err.find("the sheet cannot be written in"), std::string::npos) << file.err;
}

} // namespace

namespace {

// The contrast fixture's white text on a light picture reads only with its
// panel: without it, --check reports the page's contrast; with it, nothing.
TEST(SheetCommand, CheckReportsTextThatDoesNotStandOutFromItsPicture) {
    PlayRunner runner;
    const fs::path bare = runner.Path("bare");
    fs::copy(PlayRunner::FixtureGame("contrast"), bare, fs::copy_options::recursive);
    std::ofstream(bare / "game.json", std::ios::trunc) << "{ \"title\": \"contrast\" }\n";
    RunResult low =
        runner.Run({"sheet", bare.string(), "--out", runner.Path("low").string(), "--check"});
    EXPECT_EQ(low.exitCode, 1) << low.out << low.err;
    EXPECT_NE(low.out.find("Csv/scenario/scenario.csv:1: page 0, screen 0: the text's lowest "
                           "contrast on what is behind it is 1.1:1, below 4.5:1\n"),
              std::string::npos)
        << low.out;
    RunResult panel = runner.Run({"sheet", PlayRunner::FixtureGame("contrast").string(), "--out",
                                  runner.Path("panel").string(), "--check"});
    EXPECT_EQ(panel.exitCode, 0) << panel.out << panel.err;
}

} // namespace

namespace {

// The demo's lower screen waits at this page with its end-of-page icon
// blinking with the game time, and the three paths reach it at different
// times: each draws the same picture, so a sheet is the same whichever run
// draws a page first.
TEST(SheetCommand, APageLooksTheSameOnEveryPathThatReachesItAtAnotherTime) {
    PlayRunner runner;
    const std::string demo = (fs::path(TSUZURI_SOURCE_DIR) / "game").string();
    std::set<std::string> pictures;
    for (const char* path : {"0,1", "0,0,1", "0,2"}) {
        const fs::path out = runner.Path(std::string("sheet-") + path);
        RunResult run = runner.Run({"sheet", demo, "--path", path, "--out", out.string()});
        ASSERT_EQ(run.exitCode, 0) << path << run.err;
        const std::string picture = PlayRunner::ReadBytes(out / "chapter1-line040-page019.png");
        ASSERT_FALSE(picture.empty()) << path;
        pictures.insert(picture);
    }
    EXPECT_EQ(pictures.size(), 1u);
}

} // namespace
