// `play --to CHAPTER:ROW` on the `paths` fixture (a choice of three: an
// ending, chapter 2, a dead end; row 2 of chapter 1 is reached by none):
// it plays the first path that runs the row, with that path's presses.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

struct ToCase {
    const char* to;
    int exitCode;
    std::string said;                // on standard error
    std::vector<std::string> inputs; // the presses the trace holds, in order
};

TEST(PlayTo, PlaysTheFirstPathThatRunsTheRow) {
    const std::vector<ToCase> cases = {
        {"2:0",
         0,
         "--to: chapter 2, row 0 is reached after 193 frames along the path of answers 1",
         {"key:down", "key:space"}},
        {"1:1", 0, "--to: chapter 1, row 1 is reached after", {"key:space"}},
        {"1:2", 1, "--to 1:2: no path of the reader's answers runs chapter 1, row 2", {}},
    };
    for (const ToCase& c : cases) {
        PlayRunner runner;
        RunResult run =
            runner.Play(PlayRunner::FixtureGame("paths"), {"--to", c.to, "--frames", "400", "-v"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.to << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.to << "\n" << run.err;
        std::vector<std::string> inputs;
        for (const nlohmann::json& input : run.Events("input"))
            inputs.push_back(input["action"]);
        EXPECT_EQ(inputs, c.inputs) << c.to;
        if (c.exitCode == 0) {
            bool ran = false;
            const int chapter = c.to[0] - '0', row = std::atoi(c.to + 2);
            for (const nlohmann::json& r : run.Events("row"))
                ran = ran || (r["chapter"] == chapter && r["index"] == row);
            EXPECT_TRUE(ran) << c.to;
        }
    }
}

TEST(PlayTo, RefusesWhatItCannotPlay) {
    PlayRunner runner;
    const std::string game = PlayRunner::FixtureGame("paths").string();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--to", "6:0"},
                                                 {"--to", "1"},
                                                 {"--to", "1:x"},
                                                 {"--to", "1:1", "--dt", "0.1"},
                                                 {"--to", "1:1", "--input", "/dev/null"}}) {
        std::vector<std::string> all = {"play", game, "--headless"};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_EQ(runner.Run(all).exitCode, 2) << args[1];
    }
}

} // namespace
