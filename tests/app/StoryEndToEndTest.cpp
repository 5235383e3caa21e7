// A story played through the command line twice on one preference store:
// the second run resumes the chapter and the parameters the first one saved.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

std::vector<std::pair<int, int>> chapterRows(const RunResult& run) {
    std::vector<std::pair<int, int>> rows;
    for (const auto& row : run.Events("row"))
        rows.emplace_back(row["chapter"], row["index"]);
    return rows;
}

std::vector<std::string> scenes(const RunResult& run) {
    std::vector<std::string> names;
    for (const auto& scene : run.Events("scene"))
        names.push_back(scene["name"]);
    return names;
}

} // namespace

// The parameter commands' lines are the story's own: always in the trace, on
// standard error only with --verbose (or -v), beside the warnings and errors
// that always go there.
TEST(StoryEndToEnd, TheStorysOwnLinesReachStandardErrorOnlyWhenVerbose) {
    const struct {
        const char* flag;
        bool shown;
    } cases[] = {{nullptr, false}, {"--verbose", true}, {"-v", true}};
    for (const auto& c : cases) {
        PlayRunner runner;
        std::vector<std::string> args = {"--frames", "50"};
        if (c.flag) args.push_back(c.flag);
        RunResult run = runner.Play(PlayRunner::FixtureGame("resume"), args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        size_t traced = 0, shown = 0;
        for (const auto& line : run.Events("log"))
            traced += line["message"].get<std::string>().starts_with("【加算】");
        for (const std::string& line : run.ErrLines())
            shown += line.starts_with("info: 【加算】");
        EXPECT_GT(traced, 0u) << (c.flag ? c.flag : "no flag");
        EXPECT_EQ(shown, c.shown ? traced : 0u) << (c.flag ? c.flag : "no flag") << "\n" << run.err;
    }
}

TEST(StoryEndToEnd, SecondRunResumesTheSavedChapterAndParameters) {
    PlayRunner runner;
    const auto game = PlayRunner::FixtureGame("resume");
    const std::string store = runner.Path("prefs.sqlite").string();

    RunResult first = runner.Play(game, {"--frames", "50", "--prefs", store});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(scenes(first),
              (std::vector<std::string>{"startup", "title", "main", "title", "main"}));
    EXPECT_EQ(chapterRows(first),
              (std::vector<std::pair<int, int>>{
                  {0, 0}, {1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}, {3, 2}, {0, 0}, {3, 0}, {3, 3}}));
    bool logged = false;
    for (const auto& line : first.Events("log"))
        logged |= line["message"].get<std::string>().starts_with("【加算】母親=2 ,");
    EXPECT_TRUE(logged) << "addParameter writes the parameter line";

    RunResult second = runner.Play(game, {"--frames", "20", "--prefs", store});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(chapterRows(second), (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {3, 3}}));
    const auto& interpreter = second.dump["interpreter"];
    EXPECT_EQ(interpreter["chapter"], 3);
    EXPECT_EQ(interpreter["status"], "ClickWait");
    EXPECT_EQ(interpreter["parameters"][5], 7);
    EXPECT_EQ(interpreter["parameters"][17], 2);
    EXPECT_EQ(second.dump["prefs"]["PlayCount"], 2);
    EXPECT_EQ(second.dump["prefs"]["StartCsv"], 3);
}

// With the main scene's DebugMode set in game.json, the main scene does not
// take its chapter from the store: in a fresh process it runs chapter 0 (the
// title's), with the parameters the store holds.
TEST(StoryEndToEnd, DebugModeKeepsTheChapterOfTheProcessAndTheStoredParameters) {
    PlayRunner runner;
    std::filesystem::path copy = runner.Path("game");
    std::filesystem::copy(PlayRunner::FixtureGame("resume"), copy,
                          std::filesystem::copy_options::recursive);
    const std::string store = runner.Path("prefs.sqlite").string();
    RunResult first = runner.Play(copy, {"--frames", "50", "--prefs", store});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.dump["prefs"]["StartCsv"], 3);

    runner.WriteFile("game/game.json", R"({ "title": "resume fixture",
                                            "scenes": { "main": { "DebugMode": true } } })");
    RunResult debug = runner.Play(copy, {"--frames", "20", "--prefs", store});
    ASSERT_EQ(debug.exitCode, 0) << debug.err;
    const std::vector<std::string> names = scenes(debug);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[2], "main");
    EXPECT_EQ(names[3], "main") << "chapter 0 in the main scene moves to the main scene again";
    for (const auto& [chapter, row] : chapterRows(debug))
        EXPECT_EQ(chapter, 0) << "row " << row;
    const auto& interpreter = debug.dump["interpreter"];
    EXPECT_EQ(interpreter["chapter"], 0);
    EXPECT_EQ(interpreter["parameters"][5], 7) << "the stored parameters, not zeros";
    EXPECT_EQ(interpreter["parameters"][17], 2);
    EXPECT_EQ(debug.dump["prefs"]["StartCsv"], 3) << "the store's chapter is left alone";
}

TEST(StoryEndToEnd, StoppedStoryComesToRestAndReportsItsFault) {
    PlayRunner runner;
    const auto game = PlayRunner::FixtureGame("resume");
    // Chapter 1 row 0 names parameter slot 31: the story stops there.
    std::filesystem::path copy = runner.Path("game");
    std::filesystem::copy(game, copy, std::filesystem::copy_options::recursive);
    runner.WriteFile("game/Csv/script/script1.csv", "0,31,31,0,0,7,0,0,0,0,0,0\n");
    RunResult run = runner.Play(copy, {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> errors;
    for (const auto& line : run.Events("log"))
        if (line["level"] == "error") errors.push_back(line["message"]);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Csv/script/script1.csv:1: chapter 1, row 0: parameter slot 31 is "
                         "outside 0 to 29; the story stops here");
    EXPECT_EQ(run.trace.back()["event"], "quit");
    EXPECT_EQ(run.dump["interpreter"]["index"], 1000);
}

// The short form of tools/longrun.sh: the looping story goes round several
// times, every round the same, and the run ends clean (under the sanitizers a
// leak at exit would fail the exit code).
TEST(StoryEndToEnd, LoopingStoryGoesRoundTheSameEveryTime) {
    PlayRunner runner;
    std::string presses;
    for (int frame = 60; frame <= 6000; frame += 20)
        presses += std::to_string(frame) + ((frame / 20) % 2 ? " key:space\n" : " tap:down\n");
    std::filesystem::path input = runner.WriteFile("input.txt", presses);
    RunResult run = runner.Play(PlayRunner::FixtureGame("longrun"),
                                {"--frames", "6000", "--input", input.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names = scenes(run);
    ASSERT_GE(names.size(), 21u);
    EXPECT_EQ(names[0], "startup");
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(names[i], i % 2 ? "title" : "main") << i;
    // A round is title, main with chapters 1 and 2, back to the title; after
    // the first, every round takes as many frames.
    std::vector<uint64_t> starts;
    for (const auto& scene : run.Events("scene"))
        if (scene["name"] == "title") starts.push_back(scene["frame"]);
    for (size_t i = 3; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], starts[2] - starts[1]) << i;
    for (const auto& line : run.Events("log"))
        EXPECT_EQ(line["level"], "info") << line;
}
