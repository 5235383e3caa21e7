// The command line at its bounds: every option of seconds refuses what is
// outside its range with one readable line, and `--format json` prints one
// JSON document even when the game cannot be read.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

// Values are texts, not numbers, so that they reach the program as typed and the message can be
// checked for the same spelling.
struct SecondsCase {
    const char* command;
    const char* option;
    const char* value;
    const char* range; // what the message says
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// otherwise a failing case is shown as raw bytes.
void PrintTo(const SecondsCase& c, std::ostream* out) {
    *out << c.command << " " << c.option << " " << c.value;
}

class SecondsOptionTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsOptionTest, OutsideTheRangeIsOneLineThatSaysTheRange) {
    const SecondsCase& c = GetParam();
    PlayRunner runner;
    std::vector<std::string> args = {c.command, PlayRunner::FixtureGame("tiny").string()};
    if (std::string(c.command) == "play") args.push_back("--headless");
    args.insert(args.end(), {c.option, c.value});
    RunResult run = runner.Run(args);
    EXPECT_EQ(run.exitCode, 2) << run.out;
    // Stops the test unless there is exactly one line, as the next statement takes the first.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    const std::string line = run.ErrLines()[0];
    EXPECT_NE(line.find(std::string(c.option) + ": must be a number of seconds from " + c.range +
                        ", not " + c.value),
              std::string::npos)
        << line;
    // Written out in plain decimals, 1e300 alone would take 301 digits.
    EXPECT_LT(line.size(), 160u) << "no number with hundreds of digits: " << line;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// 86401 is one past the upper bound, and 1e-300 is above zero but far below 0.1. The nan cases
// matter because nan compares false with both bounds, so a test for too small or too large would
// let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsOptionTest,
    testing::Values(SecondsCase{"explore", "--max-seconds", "1e10", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "86401", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "0", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "-5", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "nan", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "inf", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "1e-300", "0.1 to 86400"},
                    SecondsCase{"explore", "--max-seconds", "soon", "0.1 to 86400"},
                    SecondsCase{"play", "--dt", "0", "0.0001 to 10"},
                    SecondsCase{"play", "--dt", "nan", "0.0001 to 10"},
                    SecondsCase{"play", "--dt", "1e300", "0.0001 to 10"}));

// 86400 is itself inside the range, one less than the value refused above.
TEST(CommandBounds, TheLongestWallClockBoundExploresEveryPath) {
    PlayRunner runner;
    RunResult run = runner.Run(
        {"explore", PlayRunner::FixtureGame("paths").string(), "--max-seconds", "86400"});
    EXPECT_EQ(run.exitCode, 1) << "the fixture has a dead end";
    // The line feed in front pins the count to the start of a line, so that 13 paths would not
    // match.
    EXPECT_NE(run.out.find("\n3 paths: 2 endings"), std::string::npos) << run.out;
}

// An editor or CI job reads standard output as JSON whatever happened.
TEST(CommandBounds, JsonFormatIsOneDocumentWhenTheGameCannotBeRead) {
    PlayRunner runner;
    std::filesystem::create_directories(runner.Path("twice"));
    runner.WriteFile("twice/game.json", "{\"MaxSE\": 1,\n \"MaxSE\": 2}\n");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"check", runner.Path("missing").string()}, "cannot be read"},
        {{"explore", runner.Path("missing").string()}, "cannot be read"},
        {{"explore", runner.Path("twice").string()}, "\"MaxSE\" is given twice (again at line 2)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--format", "json"});
        RunResult run = runner.Run(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        // With exceptions off, bad JSON comes back as a discarded value that is no object, so the
        // assertion below can print the output. Text after the first document also makes the parse
        // fail, which proves there is just one.
        nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(document.is_object()) << args[0] << ": " << run.out;
        ASSERT_TRUE(document["error"].is_string()) << run.out;
        EXPECT_NE(document["error"].get<std::string>().find(c.error), std::string::npos) << run.out;
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    }
}

} // namespace
