// `explore` at its bounds: a story that goes round by itself, showing page
// after page, is a loop; the wall-clock bound takes every number of seconds
// without overflowing the clock.
#include "commands/Explorer.h"
#include "tests/app/PlayRunner.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

TEST(Explorer, AStoryThatShowsPagesForEverIsALoopAndFails) {
    PlayRunner runner;
    RunResult run = runner.Run({"explore", PlayRunner::FixtureGame("pageloop").string()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("loop: Csv/script/script0.csv:")) << run.out;
    EXPECT_NE(run.out.find("no choice, ending or stop in 14400 seconds of game time; the story "
                           "goes round by itself\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n1 paths: 0 endings, 0 ticket, 0 title, 0 dead ends, 1 loops; 0 "
                           "rows never run\n"),
              std::string::npos)
        << run.out;
}

// The ticket scene resets the reader's progress: each path that goes there
// says what it takes away, and a path that loses something fails the run.
// A BGM request dropped for a running fade is listed under its path.
TEST(Explorer, ThePathsToTheTicketSceneSayWhatProgressTheyLoseAndDroppedBgmIsListed) {
    struct Case {
        const char* name;
        const char* chapter0; // the title's script
        const char* chapter1;
        int exitCode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"from the title, nothing saved",
         "0,41,0,0,0,0,0,0,0,0,0,0\n",
         "0,45,0,0,0,0,0,0,0,0,0,0\n",
         0,
         {"ticket: Csv/script/script0.csv:1 (chapter 0, row 0), no choice, 0.0 s of game time: no "
          "progress lost (chapter 1, no parameter set)",
          "row never run: Csv/script/script1.csv:1 (chapter 1, row 0)",
          "1 paths: 0 endings, 1 ticket, 0 title, 0 dead ends, 0 loops; 1 rows never run"}},
        {"in chapter 1 with a parameter set, after a dropped fade",
         "0,43,0,0,0,0,0,0,0,0,0,0\n",
         "0,31,3,0,0,1,0,0,0,0,0,0\n1,17,0,0,0,1,0,0,0,0,0,0\n2,17,0,0,0,1,0,0,0,0,0,0\n"
         "3,41,0,0,0,0,0,0,0,0,0,0\n",
         1,
         {"ticket: Csv/script/script1.csv:4 (chapter 1, row 3), no choice, 1.1 s of game time: "
          "progress lost: the ticket scene resets parameter 3 to chapter 1 and 0",
          "  BGM request dropped: Csv/script/script1.csv:3 (chapter 1, row 2): FadeOutBGM is "
          "dropped: a BGM fade-out still runs (wait for it to end before asking)",
          "1 paths: 0 endings, 1 ticket, 0 title, 0 dead ends, 0 loops; 0 rows never run; 1 lose "
          "progress at the ticket scene; 1 BGM requests dropped"}},
    };
    for (const Case& c : cases) {
        TempDir game;
        game.Write("game.json", "{}");
        game.Write("Csv/scenario/scenario.csv", "0,0,あ,0,\n");
        game.Write("Csv/script/script0.csv", c.chapter0);
        game.Write("Csv/script/script1.csv", c.chapter1);
        PlayRunner runner;
        RunResult run = runner.Run({"explore", game.path().string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(run.out, expected) << c.name;

        RunResult json = runner.Run({"explore", game.path().string(), "--format", "json"});
        const nlohmann::json path = nlohmann::json::parse(json.out)["paths"][0];
        EXPECT_EQ(path["progressLost"], c.exitCode ? "parameter 3" : "") << c.name;
        EXPECT_EQ(path.contains("droppedBgm"), c.exitCode == 1) << c.name;
        if (c.exitCode) {
            EXPECT_EQ(path["droppedBgm"][0]["file"], "Csv/script/script1.csv");
            EXPECT_EQ(path["droppedBgm"][0]["row"], 2);
        }
    }
}

TEST(Explorer, TheWallClockBoundTakesAnyNumberOfSeconds) {
    // Past a day the bound is a day; none of these may overflow the clock's ticks.
    for (double seconds :
         {MaxExploreSeconds, 1e10, 1e300, std::numeric_limits<double>::infinity()}) {
        ExploreOptions options;
        options.gameDir = PlayRunner::FixtureGame("paths");
        options.maxSeconds = seconds;
        ExploreReport report = Explore(options);
        EXPECT_EQ(report.paths.size(), 3u) << seconds;
        EXPECT_FALSE(report.truncated) << seconds;
    }
    ExploreOptions none;
    none.gameDir = PlayRunner::FixtureGame("paths");
    none.maxSeconds = std::nan("");
    ExploreReport report = Explore(none);
    EXPECT_TRUE(report.paths.empty());
    EXPECT_TRUE(report.truncated) << "no time is no path, said so";
}

} // namespace
