// tools/play.sh passes its arguments on to `tsuzuri play` and keeps standard
// output for what tsuzuri writes. It runs here in a copy of the repository
// whose set-up, cmake and build folder are stand-ins: the stand-ins print on
// standard output, so any of their output that is not sent to standard error
// shows.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

struct ScriptRun {
    int exitCode = -1;
    std::string out, err;
};

class PlayScript : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(repo / "tools");
        fs::create_directories(repo / "build");
        fs::create_directories(bin);
        fs::copy_file(fs::path(TSUZURI_SOURCE_DIR) / "tools" / "play.sh",
                      repo / "tools" / "play.sh");
        runner.WriteFile("repo/tools/deps.sh",
                         "tsuzuri_install_packages() { echo 'every package is installed'; }\n");
        fs::create_symlink(TSUZURI_BINARY, repo / "build" / "tsuzuri");
        fs::create_symlink(TSUZURI_BUNDLED_GAME_DIR, repo / "game");
        runner.WriteFile("bin/cmake", "#!/bin/sh\necho \"cmake $*\"\n");
        fs::permissions(bin / "cmake", fs::perms::owner_all);
    }

    // Runs the script with no display unless `display` names one.
    ScriptRun run(const std::vector<std::string>& args, const std::string& display = {}) const {
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " +
                              (display.empty() ? std::string() : "DISPLAY='" + display + "' ") +
                              "PATH='" + bin.string() + "':\"$PATH\" '" +
                              (repo / "tools" / "play.sh").string() + "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        command += " </dev/null >'" + runner.Path("out.txt").string() + "' 2>'" +
                   runner.Path("err.txt").string() + "'";
        int status = std::system(command.c_str());
        ScriptRun result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = PlayRunner::ReadBytes(runner.Path("out.txt"));
        result.err = PlayRunner::ReadBytes(runner.Path("err.txt"));
        return result;
    }

    PlayRunner runner;
    fs::path repo = runner.Path("repo");
    fs::path bin = runner.Path("bin");
    std::string tiny = PlayRunner::FixtureGame("tiny").string();
};

TEST_F(PlayScript, TraceFileOfTheUserIsUsed) {
    for (std::vector<std::string> trace :
         {std::vector<std::string>{"--trace", runner.Path("trace.jsonl").string()},
          std::vector<std::string>{"--trace=" + runner.Path("trace.jsonl").string()}}) {
        fs::remove(runner.Path("trace.jsonl"));
        std::vector<std::string> args = {tiny, "--frames", "5"};
        args.insert(args.end(), trace.begin(), trace.end());
        ScriptRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        std::string traced = PlayRunner::ReadBytes(runner.Path("trace.jsonl"));
        EXPECT_NE(traced.find("\"event\":\"quit\""), std::string::npos) << trace[0];
    }
}

TEST_F(PlayScript, TraceGoesToStandardOutputAndTheBuildToStandardError) {
    ScriptRun result = run({tiny, "--frames", "5", "--dump", runner.Path("dump.json").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("{\"frame\":0,")) << result.out;
    EXPECT_TRUE(result.out.ends_with("\"event\":\"quit\"}\n")) << result.out;
    EXPECT_NE(result.err.find("every package is installed"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("cmake --build build"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(runner.Path("dump.json")));
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("playing headless"), std::string::npos) << result.err;
}

// With a display named, the script opens the window: no --headless and no
// trace of its own. A display that is not there then fails as the window does.
TEST_F(PlayScript, WithADisplayTheWindowOpens) {
    ScriptRun result = run({tiny, "--frames", "5"}, ":9999");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("playing headless"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("no display can be opened"), std::string::npos) << result.err;
}

} // namespace
