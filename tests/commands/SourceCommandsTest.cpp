// `tsuzuri new`, `build`, `unbuild` and `commands` run as an author runs
// them: the starter game passes `check --werror` and plays to its ending
// along each answer of its choice; a faulty source is reported by
// SOURCE:LINE and writes nothing; a game's tables come back from `unbuild`.
#include "author/CommandTable.h"
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// A traced row carrying this command number is the test's proof that a run reached the ending.
constexpr int EndingCommand = 45; // moveScene_Title_Ending

// The starter game goes through the tools in the order an author would use them: new, check,
// contrast, explore, then play. Each step works on the folder that the first one wrote, so a
// failed `new` ends the test at once.
TEST(NewGame, PassesTheStrictCheckAndPlaysToItsEndingAlongEachAnswer) {
    PlayRunner runner;
    const fs::path game = runner.Path("starter");
    RunResult made = runner.Run({"new", game.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(made.out.starts_with("wrote a starter game into " + game.string() + "\n"))
        << made.out;
    for (const char* file :
         {"game.json", "story.txt", "Csv/script/script0.csv", "Csv/script/script1.csv",
          "Csv/script/script2.csv", "Csv/scenario/scenario.csv", "Image/bg/sky.png",
          "Sound/bgm/theme.wav", "Sound/se/bell.wav", "Image/icon/icon_page.png"})
        EXPECT_TRUE(fs::exists(game / file)) << file;

    RunResult check = runner.Run({"check", game.string(), "--werror"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    RunResult contrast = runner.Run({"contrast", game.string()});
    EXPECT_EQ(contrast.exitCode, 0) << "every page is legible: " << contrast.out;

    // The summary is compared as one phrase, so an extra path, a dead end, a loop or a row that no
    // path runs fails here. Two paths with two endings match the two answers tried below.
    RunResult explore = runner.Run({"explore", game.string()});
    EXPECT_EQ(explore.exitCode, 0) << explore.out;
    EXPECT_NE(explore.out.find("2 paths: 2 endings, 0 ticket, 0 title, 0 dead ends, 0 loops; 0 "
                               "rows never run"),
              std::string::npos)
        << explore.out;

    // For each answer, explore prints the input script that takes that path, and the script is
    // saved and fed back to play. The test therefore holds no timings of its own and keeps working
    // when the starter story changes length.
    for (const char* answer : {"0", "1"}) {
        RunResult input = runner.Run({"explore", game.string(), "--input-of", answer});
        ASSERT_EQ(input.exitCode, 0) << input.err;
        RunResult play =
            runner.Play(game, {"--input", runner.WriteFile("input.txt", input.out).string()});
        ASSERT_EQ(play.exitCode, 0) << play.err;
        std::set<int> chapters;
        // Stays true once one row matches, since the ending command need not be the last row
        // traced.
        bool ended = false;
        for (const auto& row : play.Events("row")) {
            chapters.insert(row["chapter"].get<int>());
            ended = ended || row["command"] == EndingCommand;
        }
        // A set drops repeated rows, so this says that all three chapters ran and that no other
        // chapter did.
        EXPECT_EQ(chapters, (std::set<int>{0, 1, 2})) << answer;
        EXPECT_TRUE(ended) << "answer " << answer << " reaches the ending";
        EXPECT_FALSE(play.Events("bgm").empty());
        EXPECT_FALSE(play.Events("se").empty());
        EXPECT_FALSE(play.Events("image").empty());
    }
}

TEST(NewGame, RefusesAFolderThatHoldsFiles) {
    PlayRunner runner;
    fs::create_directories(runner.Path("taken"));
    runner.WriteFile("taken/note.txt", "mine");
    RunResult run = runner.Run({"new", runner.Path("taken").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("exists and is not empty"), std::string::npos) << run.err;
    // The refusal must also leave the author's file as it was, byte for byte.
    EXPECT_EQ(PlayRunner::ReadBytes(runner.Path("taken/note.txt")), "mine");
}

TEST(BuildCommand, ErrorsNameTheSourceLineAndNothingIsWritten) {
    PlayRunner runner;
    const fs::path source =
        runner.WriteFile("story.txt", "chapter 0\nwaitClik\njumpIndex nowhere\n");
    RunResult run = runner.Run({"build", source.string(), runner.Path("out").string()});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = run.ErrLines();
    // Stops the test before the indexing below could read past the end of a shorter list.
    ASSERT_GE(lines.size(), 3u) << run.err;
    EXPECT_EQ(lines[0],
              source.string() + ":2: \"waitClik\" is no command (did you mean waitClick?)");
    EXPECT_EQ(lines[1], source.string() + ":3: chapter 0 has no label *nowhere");
    EXPECT_EQ(lines[2], "tsuzuri: 2 errors in " + source.string() + "; no table was written");
    // Even the output folder is not created when the source has errors.
    EXPECT_FALSE(fs::exists(runner.Path("out")));

    // A source that cannot be read exits with 2, while errors inside a source that was read exit
    // with 1.
    RunResult missing = runner.Run({"build", runner.Path("none.txt").string(), "out"});
    EXPECT_EQ(missing.exitCode, 2);
}

// A round trip: the tables become a source, the source becomes tables in another folder, and the
// two sets must be equal byte for byte. A difference in quoting, row order or line ends would
// show.
TEST(UnbuildCommand, WritesASourceThatBuildsTheSameTables) {
    PlayRunner runner;
    const fs::path game = PlayRunner::FixtureGame("paths");
    const fs::path source = runner.Path("paths.txt");
    RunResult unbuild = runner.Run({"unbuild", game.string(), "--out", source.string()});
    ASSERT_EQ(unbuild.exitCode, 0) << unbuild.err;
    RunResult build = runner.Run({"build", source.string(), runner.Path("copy").string()});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    for (const char* table : {"Csv/script/script0.csv", "Csv/script/script1.csv",
                              "Csv/script/script2.csv", "Csv/scenario/scenario.csv"})
        EXPECT_EQ(PlayRunner::ReadBytes(runner.Path("copy") / table),
                  PlayRunner::ReadBytes(game / table))
            << table;

    // The runner's own folder exists, but its tables lie one level down in copy/Csv, so it has no
    // Csv/ directly inside it.
    RunResult empty = runner.Run({"unbuild", runner.dir().string()});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("holds no table under Csv/"), std::string::npos) << empty.err;
}

TEST(CommandsCommand, PrintsTheReference) {
    PlayRunner runner;
    RunResult run = runner.Run({"commands"});
    EXPECT_EQ(run.exitCode, 0);
    // The expected text comes from the same function the program links, so a new command needs no
    // change here.
    EXPECT_EQ(run.out, CommandReferenceMarkdown());
}

} // namespace
