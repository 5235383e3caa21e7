// `graph` and `explore` on a small fixture whose story has two endings, a
// dead end and a row no path reaches.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

// Splits at line feeds. A final line feed adds no empty element, so "a\nb\n" gives two lines,
// while an empty line in the middle is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

TEST(AuthorTools, GraphOfAFixtureIsTheExpectedDot) {
    PlayRunner runner;
    RunResult run = runner.Run({"graph", PlayRunner::FixtureGame("paths").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The comparison is byte for byte, so a change in the order or spacing of the output also
    // fails and needs a new golden file.
    EXPECT_EQ(run.out, PlayRunner::ReadBytes(std::filesystem::path(TSUZURI_SOURCE_DIR) /
                                             "tests/golden/paths.graph.dot"));
}

TEST(AuthorTools, ExploreFindsEveryEndingTheDeadEndAndTheRowNoPathRuns) {
    PlayRunner runner;
    RunResult run = runner.Run({"explore", PlayRunner::FixtureGame("paths").string()});
    EXPECT_EQ(run.exitCode, 1) << "a dead end is a problem";
    std::vector<std::string> out = lines(run.out);
    // Asserted before the indexing below, which would otherwise read past the end of a shorter
    // output.
    ASSERT_EQ(out.size(), 5u) << run.out;
    EXPECT_EQ(out[0], "ending: Csv/script/script1.csv:2 (chapter 1, row 1), answers 0, 3.3 s of "
                      "game time");
    EXPECT_EQ(out[1], "ending: Csv/script/script2.csv:1 (chapter 2, row 0), answers 1, 3.4 s of "
                      "game time");
    EXPECT_TRUE(out[2].starts_with("dead end: Csv/script/script1.csv:5 (chapter 1, row 4), "
                                   "answers 2, "))
        << out[2];
    EXPECT_NE(out[2].find("jump target -1 is before the first row"), std::string::npos);
    EXPECT_EQ(out[3], "row never run: Csv/script/script1.csv:3 (chapter 1, row 2)");
    // The totals agree with the lines above: answers 0 and 1 give the 2 endings and answer 2 the
    // dead end, which makes 3 paths. The row never run is counted apart.
    EXPECT_EQ(out[4], "3 paths: 2 endings, 0 ticket, 0 title, 1 dead ends, 0 loops; 1 rows never "
                      "run");
}

TEST(AuthorTools, ExploreOfAFolderThatCannotBeReadExits2) {
    PlayRunner runner;
    // The folder is never created. Exit code 2 tells a game that cannot be read from one that was
    // explored and has problems, which gives 1.
    RunResult run = runner.Run({"explore", runner.Path("missing").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;
}

TEST(AuthorTools, ExploreReportsALoopThatNeedsNoInput) {
    PlayRunner runner;
    // Builds the smallest game the test needs, one scenario file and two scripts, instead of using
    // a fixture. The folders must exist before the files are written.
    std::filesystem::create_directories(runner.Path("game/Csv/scenario"));
    std::filesystem::create_directories(runner.Path("game/Csv/script"));
    runner.WriteFile("game/Csv/scenario/scenario.csv", "0,0,,0,\n");
    runner.WriteFile("game/Csv/script/script0.csv", "0,43,0,0,0,0,0,0,0,0,0,0\n");
    runner.WriteFile("game/Csv/script/script1.csv",
                     "0,33,5,0,0,1,0,0,0,0,0,0\n1,22,0,0,0,0,0,0,0,0,0,0\n");
    RunResult run = runner.Run({"explore", runner.Path("game").string()});
    EXPECT_EQ(run.exitCode, 1);
    // Only the start of the line is compared, so the test fixes the script in which the loop is
    // found but not the row reported for it.
    EXPECT_TRUE(run.out.starts_with("loop: Csv/script/script1.csv:")) << run.out;
}
