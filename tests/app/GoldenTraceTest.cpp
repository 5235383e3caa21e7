// Pins what a headless run of the bundled game and of the fixture games
// writes: the trace and the state dump, byte for byte. A change that alters
// behaviour on purpose updates the golden files in the same commit
// (tools/golden.sh writes them anew).
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tsuzuri::testing;

namespace {

// One line of tests/golden/cases.txt, which tools/golden.sh reads too.
struct GoldenCase {
    std::string name;   // golden file stem in tests/golden
    std::string game;   // the game folder, from the repository root
    std::string frames; // "-" to run until the game comes to rest
    std::string input;  // the input file from the repository root, "-" for none
};

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    std::ifstream file(std::filesystem::path(TSUZURI_SOURCE_DIR) / "tests/golden/cases.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        GoldenCase golden;
        if (!(fields >> golden.name) || golden.name[0] == '#') continue;
        fields >> golden.game >> golden.frames >> golden.input;
        cases.push_back(golden);
    }
    return cases;
}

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
    ASSERT_FALSE(golden.input.empty())
        << "tests/golden/cases.txt: " << golden.name << " needs a game, frames and input";
    PlayRunner runner;
    std::filesystem::path source = TSUZURI_SOURCE_DIR;
    std::vector<std::string> args;
    if (golden.frames != "-") args.insert(args.end(), {"--frames", golden.frames});
    if (golden.input != "-") args.insert(args.end(), {"--input", (source / golden.input).string()});
    std::filesystem::path game = source / golden.game;
    RunResult run = runner.Play(game, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.traceBytes == PlayRunner::ReadBytes(goldenFile(golden.name + ".trace.jsonl")))
        << "the trace differs from tests/golden/" << golden.name << ".trace.jsonl";
    EXPECT_TRUE(run.dumpBytes == PlayRunner::ReadBytes(goldenFile(golden.name + ".dump.json")))
        << "the dump differs from tests/golden/" << golden.name << ".dump.json";
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenTrace, ::testing::ValuesIn(goldenCases()),
                         [](const auto& info) { return info.param.name; });
