// The whole loop through the command line: title, main, the ticket scene
// when the story asks for a ticket, a rewarded advert that grants one, back
// to the story, which spends it and ends, and the title again.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

TEST(TicketLoopEndToEnd, AnAdvertGrantsTheTicketTheStorySpends) {
    PlayRunner runner;
    // A reader with no ticket left.
    const std::string store = runner.Path("prefs.sqlite").string();
    ASSERT_EQ(runner.Run({"prefs", "--prefs", store, "set", "Coin", "0"}).exitCode, 0);
    // After the start-up scene's frames, the ticket scene opens at frame 13;
    // the advert button at frame 16 loads (0.1 s) and shows (0.5 s) the video;
    // the grant comes 0.5 s after the reward; space at frame 101 goes back to
    // the story.
    auto input = runner.WriteFile("input.txt", "16 tap:ad\n101 key:space\n");
    RunResult run = runner.Play(PlayRunner::FixtureGame("tickets"),
                                {"--frames", "111", "--input", input.string(), "--prefs", store});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> steps; // scenes and ticket counts, in order
    for (const auto& line : run.trace) {
        if (line["event"] == "scene") steps.push_back(line["name"]);
        if (line["event"] == "pref" && line["key"] == "Coin")
            steps.push_back("Coin=" + std::to_string(line["value"].get<int>()));
        if (line["event"] == "pref" && line["key"] == "StartCsv")
            steps.push_back("StartCsv=" + std::to_string(line["value"].get<int>()));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "startup", "StartCsv=1", "title", "main", "StartCsv=1", "ticket", "Coin=1",
                         "main", "Coin=0", "StartCsv=1", "title", "main", "StartCsv=1", "ticket"}));
    EXPECT_EQ(run.dump["prefs"]["Coin"], 0);
    // The keys of the game's settings never reach the trace in full.
    EXPECT_EQ(run.traceBytes.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(run.err.find("0123456789abcdef"), std::string::npos);
}
