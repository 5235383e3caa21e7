// Pins what a headless run of the bundled game and of the fixture games
// writes: the trace and the state dump, byte for byte. A change that alters
// behaviour on purpose updates the golden files in the same commit
// (tools/golden.sh writes them anew).
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

struct GoldenCase {
    const char* name;   // golden file stem in tests/golden
    const char* game;   // "" for the bundled game, else a fixture game
    const char* frames; // "" to run until the game comes to rest
    bool autoplay;      // the bundled game's own input
};

const GoldenCase goldenCases[] = {
    {"game", "", "", true},
    {"images", "images", "2000", false},
    {"resume", "resume", "2000", false},
    {"textdisplay", "textdisplay", "2000", false},
    {"tiny", "tiny", "2000", false},
};

// Names a case in test listings by its golden file.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

std::filesystem::path goldenFile(const std::string& name) {
    return std::filesystem::path(TSUZURI_SOURCE_DIR) / "tests/golden" / name;
}

} // namespace

class GoldenTrace : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTrace, TraceAndDumpMatchTheGoldenFiles) {
    const GoldenCase& golden = GetParam();
    PlayRunner runner;
    std::filesystem::path source = TSUZURI_SOURCE_DIR;
    std::filesystem::path game =
        *golden.game ? PlayRunner::FixtureGame(golden.game) : source / "game";
    std::vector<std::string> args;
    if (*golden.frames) args.insert(args.end(), {"--frames", golden.frames});
    if (golden.autoplay) args.insert(args.end(), {"--input", (game / "autoplay.txt").string()});
    RunResult run = runner.Play(game, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.traceBytes ==
                PlayRunner::ReadBytes(goldenFile(std::string(golden.name) + ".trace.jsonl")))
        << "the trace differs from tests/golden/" << golden.name << ".trace.jsonl";
    EXPECT_TRUE(run.dumpBytes ==
                PlayRunner::ReadBytes(goldenFile(std::string(golden.name) + ".dump.json")))
        << "the dump differs from tests/golden/" << golden.name << ".dump.json";
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenTrace, ::testing::ValuesIn(goldenCases),
                         [](const auto& info) { return std::string(info.param.name); });
