// The image display played through the command line: the fixture game
// "images" fades screen 0 in while screen 1 goes on, shows a missing
// picture, fades screen 1 out with the up button held from frame 23 and asks
// for an image outside the table. Frames are 1/64 s, so a fade of 0.25 s is
// 16 exact steps of 1/16.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;
using nlohmann::json;

namespace {

RunResult play(PlayRunner& runner, const char* frames) {
    std::filesystem::path input = runner.WriteFile("input.txt", "23 press:up\n");
    return runner.Play(PlayRunner::FixtureGame("images"),
                       {"--dt", "0.015625", "--frames", frames, "--input", input.string()});
}

// (frame, alpha) of every image event of `screen`.
std::vector<std::pair<int, float>> alphas(const RunResult& run, int screen) {
    std::vector<std::pair<int, float>> out;
    for (const json& e : run.Events("image"))
        if (e["screen"] == screen) out.emplace_back(e["frame"], e["alpha"]);
    return out;
}

} // namespace

TEST(ImagesEndToEnd, FadesHoldTheirScreenAndAHeldButtonSpeedsThemUp) {
    PlayRunner runner;
    RunResult run = play(runner, "41");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::pair<int, int>> rows;
    for (const json& e : run.Events("row"))
        rows.emplace_back(e["frame"], e["index"]);
    // Row 1 (screen 1) runs while screen 0 fades; row 2 (screen 0) waits for
    // the end of the 16-step fade; row 6 waits for screen 1's fade-out.
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{
                        {1, 0}, {2, 1}, {18, 2}, {19, 3}, {20, 4}, {21, 5}, {27, 6}, {28, 7}}));

    // The fade-in's steps: what follows the picture made transparent.
    std::vector<std::pair<int, float>> fadeIn;
    bool transparent = false;
    for (auto [frame, alpha] : alphas(run, 0)) {
        if (frame > 16) break;
        if (transparent && alpha > 0) fadeIn.emplace_back(frame, alpha);
        transparent |= alpha == 0;
    }
    ASSERT_EQ(fadeIn.size(), 16u);
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ(fadeIn[static_cast<size_t>(step)],
                  (std::pair<int, float>{step + 1, (step + 1) / 16.f}));

    std::vector<std::pair<int, float>> fadeOut;
    for (auto [frame, alpha] : alphas(run, 1))
        if (frame >= 20 && frame <= 25) fadeOut.emplace_back(frame, alpha);
    EXPECT_EQ(fadeOut, (std::vector<std::pair<int, float>>{{20, 15 / 16.f},
                                                           {21, 14 / 16.f},
                                                           {22, 13 / 16.f},
                                                           {23, 8 / 16.f}, // held from here on
                                                           {24, 3 / 16.f},
                                                           {25, 0}}));

    // Row 3 (frame 19) asks for a picture that has no file: screen 1 gets no
    // picture at all, and the rows after it go on.
    std::vector<json> missing;
    for (const json& e : run.Events("image"))
        if (e["screen"] == 1 && e["frame"] >= 19) missing.push_back(e["sprite"]);
    ASSERT_FALSE(missing.empty());
    for (const json& sprite : missing)
        EXPECT_TRUE(sprite.is_null()) << sprite;

    std::vector<std::string> logs;
    for (const json& e : run.Events("log"))
        logs.push_back(e["level"].get<std::string>() + ": " + e["message"].get<std::string>());
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "warning: picture 'Image/bg/rain' is missing (looked for .png and .jpg); "
                        "asked for by image 3, Csv/data/bg.csv:4",
                        "error: DispImage: image 120 is outside the background table (0 to 99); "
                        "screen 0 is given no picture",
                    }));

    EXPECT_EQ(run.dump["screens"][0]["image"],
              json({{"sprite", nullptr}, {"enabled", true}, {"alpha", 1.0}, {"fading", false}}));
    EXPECT_EQ(run.dump["screens"][1]["image"],
              json({{"sprite", nullptr}, {"enabled", false}, {"alpha", 0.0}, {"fading", false}}));
}

TEST(ImagesEndToEnd, DumpInTheMiddleOfAFadeReportsItFading) {
    PlayRunner runner;
    RunResult run = play(runner, "11");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The title ran from frame 1 to 10: ten steps of screen 0's fade.
    EXPECT_EQ(
        run.dump["screens"][0]["image"],
        json({{"sprite", "Image/bg/red"}, {"enabled", true}, {"alpha", 0.625}, {"fading", true}}));
    EXPECT_EQ(
        run.dump["screens"][1]["image"],
        json({{"sprite", "Image/bg/green"}, {"enabled", true}, {"alpha", 1.0}, {"fading", false}}));
}
