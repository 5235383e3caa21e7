// What a game's own files can make a run cost stays bounded: a page of tens
// of thousands of characters, clip lists of thousands of names, a game.json
// of many megabytes. Each is one line naming the file; nothing grows with it.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

// `times` counts copies of `text`, not bytes: "あ" takes three bytes in UTF-8, so 32000 copies make
// a string of 96,000 bytes. Zero copies give an empty string.
std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// A title scene that shows page 0 on the lower screen and stops.
void writeOnePageGame(const PlayRunner& runner, const std::string& lowerText) {
    std::filesystem::create_directories(runner.Path("game/Csv/scenario"));
    std::filesystem::create_directories(runner.Path("game/Csv/script"));
    // `lowerText` goes unquoted into the fifth field, so it must hold no comma, quote or line
    // break, or the row would split differently.
    runner.WriteFile("game/Csv/scenario/scenario.csv", "0,0,,0," + lowerText + "\n");
    runner.WriteFile("game/Csv/script/script0.csv", "0,1,1,0,0,0,0,0,0,0,0,0\n"
                                                    "1,22,0,0,0,0,0,0,1000,0,0,0\n");
}

// Matches `part` as a case-sensitive substring and keeps the order of the trace. The tests count
// the result, so `part` has to be a phrase that unrelated messages don't contain.
std::vector<std::string> logLines(const RunResult& run, std::string_view part) {
    std::vector<std::string> lines;
    for (const nlohmann::json& event : run.Events("log"))
        if (event["message"].get<std::string>().find(part) != std::string::npos)
            lines.push_back(event["message"]);
    return lines;
}

// Each typing step traces the page so far: unbounded, a page of 32,000
// characters made a trace of 1.5 GB.
TEST(HostileGame, APageOfTensOfThousandsOfCharactersIsCutWithOneError) {
    PlayRunner runner;
    writeOnePageGame(runner, repeated("あ", 32000));
    // The run must last until the whole kept text is typed, or the last text event would be
    // shorter: 4200 frames leave about two for each of 2000 characters.
    RunResult run = runner.Play(runner.Path("game"), {"--frames", "4200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> errors = logLines(run, "characters");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Csv/scenario/scenario.csv:1: row 0: field 5 (scenarioText_Down) has "
                         "32000 characters; a text holds at most 2000, the rest is not loaded");
    std::vector<nlohmann::json> texts = run.Events("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()["text"], repeated("あ", 2000)) << "the page is typed to its cut";
    // Repeating the page at each step makes the trace grow with the square of its length. Prefixes
    // of 1 to 2000 characters add up to 2,001,000 characters, about 6 MB at three bytes each,
    // which fits under 16 MiB; 32,000 characters would add up to 512 million.
    EXPECT_LT(run.traceBytes.size(), size_t{16} << 20);

    // The same cut that `play` logs while still exiting with 0 makes `check` fail.
    RunResult check = runner.Run({"check", runner.Path("game").string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("Csv/scenario/scenario.csv:1: error: row 0: field 5 "
                             "(scenarioText_Down) has 32000 characters"),
              std::string::npos)
        << check.out;
}

TEST(HostileGame, AGameJsonOfManyMegabytesIsRefusedInOneLine) {
    PlayRunner runner;
    writeOnePageGame(runner, "あ");
    // 600,000 names: twice what game.json may hold.
    const std::string json = "{\"BGMList\": [\"a\"" + repeated(",\"a\"", 600000) + "]}";
    runner.WriteFile("game/game.json", json);
    // 16 bytes of opening, 600,000 times 4 and 2 of closing make 2,400,018 bytes.
    const std::string size = std::to_string(json.size());
    RunResult play = runner.Run({"play", runner.Path("game").string(), "--headless"});
    EXPECT_EQ(play.exitCode, 1);
    // The failure message is clipped, so a run that did print a line per name would not flood the
    // test log.
    ASSERT_EQ(play.ErrLines().size(), 1u) << play.err.substr(0, 2000);
    // The list also breaks the 4096-name limit, so this pins that the size is what gets reported.
    EXPECT_NE(play.err.find("game.json: the file has " + size +
                            " bytes; a game.json may have at most 1048576 (1 MiB)"),
              std::string::npos)
        << play.err;
    RunResult check = runner.Run({"check", runner.Path("game").string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("game.json: error: the file has " + size + " bytes"),
              std::string::npos)
        << check.out.substr(0, 2000);
}

TEST(HostileGame, ANameListedThousandsOfTimesIsOneWarningOfEachProblem) {
    PlayRunner runner;
    writeOnePageGame(runner, "あ");
    // The first "a" and 4095 more make 4096 names, exactly the limit, so the game still runs.
    runner.WriteFile("game/game.json", "{\"BGMList\": [\"a\"" + repeated(",\"a\"", 4095) + "]}");
    RunResult run = runner.Play(runner.Path("game"), {"--frames", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    // The total rules out further messages about the list; the next two checks pin which two they
    // are.
    EXPECT_EQ(logLines(run, "BGMList").size(), 2u) << run.err.substr(0, 2000);
    EXPECT_EQ(logLines(run, "is listed 4096 times; it counts once").size(), 1u);
    EXPECT_EQ(logLines(run, "has no file").size(), 1u);

    // One name more, 4097, turns the warnings into a refusal to start.
    runner.WriteFile("game/game.json", "{\"BGMList\": [\"a\"" + repeated(",\"a\"", 4096) + "]}");
    RunResult tooMany = runner.Run({"play", runner.Path("game").string(), "--headless"});
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_EQ(tooMany.ErrLines().size(), 1u);
    EXPECT_NE(tooMany.err.find("\"BGMList\" has 4097 names; a clip list holds at most 4096"),
              std::string::npos)
        << tooMany.err;
}

} // namespace
