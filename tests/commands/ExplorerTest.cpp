// `explore` at its bounds: a story that goes round by itself, showing page
// after page, is a loop; the wall-clock bound takes every number of seconds
// without overflowing the clock.
#include "commands/Explorer.h"
#include "tests/app/PlayRunner.h"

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
