// `contrast` over whole games: the demo reads at 4.5:1 or more on every page
// of every path, and a light, photograph-like picture behind white text is
// legible with the fixture's panel and not without it.
#include "commands/ContrastCommand.h"
#include "tests/app/PlayRunner.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

TEST(ContrastCommand, EveryPageOfTheDemoReachesTheGoal) {
    ContrastOptions options;
    options.gameDir = std::filesystem::path(TSUZURI_SOURCE_DIR) / "game";
    options.maxSeconds = 600;
    ContrastReport report = MeasureGameContrast(options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_FALSE(report.truncated);
    // Both screens of the title, the story and its choices are drawn.
    EXPECT_GT(report.pages.size(), 60u);
    for (const PageContrastFigure& figure : report.pages)
        EXPECT_GE(figure.lowest, 4.5)
            << report.scenarioFile << ":" << figure.page + 1 << " screen " << figure.screen;
}

TEST(ContrastCommand, APanelMakesWhiteTextReadOnALightPicture) {
    // The fixture's game.json sets a panel; the copy without it has none.
    const std::filesystem::path fixture = PlayRunner::FixtureGame("contrast");
    TempDir bare;
    std::filesystem::copy(fixture, bare.path(), std::filesystem::copy_options::recursive);
    bare.Write("game.json", R"({"title": "contrast"})");
    struct Case {
        std::filesystem::path game;
        bool met;
        int exitCode;
    };
    PlayRunner runner;
    for (const Case& c : {Case{fixture, true, 0}, Case{bare.path(), false, 1}}) {
        ContrastOptions options;
        options.gameDir = c.game;
        ContrastReport report = MeasureGameContrast(options);
        ASSERT_EQ(report.pages.size(), 1u) << c.game;
        EXPECT_EQ(report.pages[0].page, 0);
        EXPECT_EQ(report.pages[0].screen, 0);
        EXPECT_EQ(report.Lowest() >= 4.5, c.met) << c.game << ": " << report.Lowest();
        RunResult run = runner.Run({"contrast", c.game.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_TRUE(run.out.starts_with("Csv/scenario/scenario.csv:1: upper screen: ")) << run.out;
        EXPECT_NE(run.out.find(c.met ? "0 below the goal of 4.50:1" : "1 below the goal of 4.50:1"),
                  std::string::npos)
            << run.out;
    }
}

TEST(ContrastCommand, AFolderThatCannotBeReadAndABadGoalAreReported) {
    PlayRunner runner;
    TempDir empty;
    RunResult missing = runner.Run({"contrast", (empty.path() / "none").string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.out << missing.err;
    for (const char* goal : {"0.5", "22", "nan", "x"}) {
        RunResult bad = runner.Run({"contrast", "--goal", goal});
        EXPECT_EQ(bad.exitCode, 2) << goal << bad.err;
        EXPECT_NE(bad.err.find("must be a contrast ratio from 1 to 21"), std::string::npos)
            << bad.err;
    }
}

} // namespace
