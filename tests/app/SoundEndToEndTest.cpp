#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri::testing;
using nlohmann::json;

namespace {

// The "sound" fixture: BGM at 0.5 in the title scene, three clicks in a pool
// of two, a click on a freed player, an unknown SE, a knock repeated every
// quarter second, then the main scene, which plays the same BGM again and
// fades it out.
class SoundEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        PlayRunner runner;
        run = runner.Play(PlayRunner::FixtureGame("sound"), {"--frames", "300"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    int SceneFrame(const std::string& name) {
        for (const json& e : run.Events("scene"))
            if (e["name"] == name) return e["frame"];
        return -1;
    }
    RunResult run;
};

// The title scene is built at the end of the start-up scene's last frame, so
// its frames count from here; a frame below is this plus the frame of the
// title scene's own run.
constexpr int T = StartupFrames + 1;

} // namespace

TEST_F(SoundEndToEnd, ThePoolOfTwoDropsTheThirdClickAndReusesAFreedPlayer) {
    std::vector<std::pair<int, int>> plays; // frame, player
    for (const json& e : run.Events("se"))
        if (e["clip"] == "click") plays.emplace_back(e["frame"], e["player"]);
    EXPECT_EQ(plays, (std::vector<std::pair<int, int>>{{T + 1, 0}, {T + 2, 1}, {T + 66, 0}}));
    int full = 0;
    for (const json& e : run.Events("log"))
        if (e["message"] == "SE AudioSource is full") {
            EXPECT_EQ(e["frame"], T + 3);
            ++full;
        }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(run.dump["se"].size(), 2u);
}

TEST_F(SoundEndToEnd, TheRepeatedKnockPlaysThreeTimesAQuarterSecondApart) {
    std::vector<int> frames;
    for (const json& e : run.Events("se"))
        if (e["clip"] == "knock") {
            frames.push_back(e["frame"]);
            EXPECT_EQ(e["volume"], 0.8);
        }
    EXPECT_EQ(frames, (std::vector<int>{T + 68, T + 83, T + 98}));
}

TEST_F(SoundEndToEnd, AnUnknownClipIsLoggedAndTheStoryGoesOn) {
    std::vector<json> errors;
    for (const json& e : run.Events("log"))
        if (e["level"] == "error") errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "ScriptManager.Update: nosuch not found");
    EXPECT_EQ(errors[0]["frame"], T + 67);
    EXPECT_GT(SceneFrame("main"), T + 67);
}

TEST_F(SoundEndToEnd, TheSameBGMCarriesIntoTheMainSceneUntilItFadesOut) {
    int main = SceneFrame("main");
    ASSERT_GT(main, 0);
    std::vector<json> bgm = run.Events("bgm");
    ASSERT_FALSE(bgm.empty());
    EXPECT_EQ(bgm[0]["op"], "play");
    EXPECT_EQ(bgm[0]["clip"], "theme");
    EXPECT_EQ(bgm[0]["volume"], 0.5);
    // No stop and no second start at the scene change; the fade from 0.5 in
    // half a second takes 8 steps (0.5 x 0.5 x 0.5 x 60 = 7.5, rounded up).
    int volumes = 0;
    for (size_t i = 1; i < bgm.size(); ++i) {
        EXPECT_GT(bgm[i]["frame"], main);
        EXPECT_NE(bgm[i]["op"], "play");
        volumes += bgm[i]["op"] == "volume";
    }
    EXPECT_EQ(volumes, 8);
    EXPECT_EQ(bgm.back()["op"], "stop");
    EXPECT_EQ(run.dump["bgm"],
              json::parse(R"({"clip":null,"playing":false,"loop":true,"volume":0.0})"));
}
