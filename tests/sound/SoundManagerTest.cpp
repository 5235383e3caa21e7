#include "core/ActionButton.h"
#include "tests/sound/SoundGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using nlohmann::json;
using Status = SoundManager::PlayStatus;

namespace {

// Frame time 1/64 s and fade times in powers of two keep every step exact.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.frameTime = 1.0f / 64;
        game.Clip("bgm", "theme", 10);
        game.Clip("bgm", "other", 10);
        game.Clip("se", "knock", 0.125);
        game.dir.Write("Csv/data/bgm.csv", "0,theme\n1,other\n2,nosuch\n");
        game.dir.Write("Csv/data/se.csv", "0,knock\n1,nosuch\n");
    }
    void Start() { game.Start("title"); }
    // The volumes the BGM player was set to, in order.
    std::vector<float> Volumes() {
        std::vector<float> volumes;
        for (const json& e : game.Trace("bgm"))
            if (e["op"] == "volume") volumes.push_back(e["volume"]);
        return volumes;
    }
    // Runs frames until the status is back at WaitScript; the frame in which it got there.
    int64_t ReleaseFrame(int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            game.Frames(1);
            if (game.sound().IsBgmSetEnable())
                return static_cast<int64_t>(game.engine().clock().frame) - 1;
        }
        return -1;
    }
    // Holds the down button from this frame on.
    void HoldDown() {
        game.engine().Find("Button_Down")->GetComponent<ActionButton>()->OnClickDown();
    }
    SoundGame game;
};

} // namespace

TEST_F(SoundManagerTest, AFadeInToHalfVolumeTakesAQuarterOfItsTime) {
    Start();
    // 0.5 s to volume 0.5: steps of (1/64 / 0.5) / 0.5 = 1/16, so 8 steps, not 32.
    game.sound().FadeInBGM(0, 0.5f, 0.5f);
    EXPECT_EQ(game.sound().soundStatus.playStatus, Status::FadeIn);
    EXPECT_EQ(game.audio().bgmSource->clip()->name(), "theme");
    // Step 1 ran inside the request (before frame 0), steps 2 to 8 in frames
    // 1 to 7, and the status is released one wait after the last.
    EXPECT_EQ(ReleaseFrame(), 8);
    std::vector<float> expected;
    for (int step = 1; step <= 8; ++step)
        expected.push_back(step / 16.0f);
    EXPECT_EQ(Volumes(), expected);
    json play = game.Trace("bgm").front();
    EXPECT_EQ(play["op"], "play");
    EXPECT_EQ(play["volume"], 0);
}

TEST_F(SoundManagerTest, AFadeOutFromHalfVolumeStopsTheBGM) {
    Start();
    game.sound().PlayBGM(0, 0.5f);
    game.sound().FadeOutBGM(0.5f);
    EXPECT_EQ(game.sound().soundStatus.playStatus, Status::FadeOut);
    EXPECT_EQ(ReleaseFrame(), 8);
    EXPECT_EQ(Volumes().size(), 8u);
    EXPECT_EQ(Volumes().back(), 0.0f);
    EXPECT_EQ(game.Trace("bgm").back()["op"], "stop");
    EXPECT_EQ(game.audio().bgmSource->clip(), nullptr);
}

TEST_F(SoundManagerTest, AHeldButtonMakesTheRemainingStepsFiveTimesLarger) {
    Start();
    game.sound().FadeInBGM(0, 1.0f, 1.0f); // steps of 1/64
    game.Frames(3);                        // three steps done (the request's, frames 1 and 2)
    HoldDown();
    // 61/64 left in steps of 5/64: 13 steps in frames 3 to 15, the last one capped at 1.
    EXPECT_EQ(ReleaseFrame(), 16);
    std::vector<float> volumes = Volumes();
    ASSERT_EQ(volumes.size(), 16u);
    EXPECT_EQ(volumes[3], 8 / 64.0f);
    EXPECT_EQ(volumes.back(), 1.0f);
}

TEST_F(SoundManagerTest, AHeldButtonMakesTheRemainingStepsOfAFadeOutFiveTimesLarger) {
    Start();
    game.sound().PlayBGM(0, 1.0f);
    game.sound().FadeOutBGM(1.0f); // steps of 1/64
    game.Frames(3);                // three steps done (the request's, frames 1 and 2)
    HoldDown();
    // 61/64 left in steps of 5/64: 13 steps in frames 3 to 15, the last one capped at 0.
    EXPECT_EQ(ReleaseFrame(), 16);
    std::vector<float> volumes = Volumes();
    ASSERT_EQ(volumes.size(), 16u);
    EXPECT_EQ(volumes[2], 61 / 64.0f);
    EXPECT_EQ(volumes[3], 56 / 64.0f);
    EXPECT_EQ(volumes.back(), 0.0f);
    EXPECT_EQ(game.Trace("bgm").back()["op"], "stop");
}

TEST_F(SoundManagerTest, FadeEdgeCases) {
    Start();
    SoundManager& sound = game.sound();
    // Target 0: silent start and released inside the request.
    sound.FadeInBGM(0, 0, 1);
    EXPECT_TRUE(sound.IsBgmSetEnable());
    // Fade time 0: one step to the end volume, released after one wait.
    sound.FadeInBGM(1, 0.5f, 0);
    EXPECT_EQ(Volumes(), std::vector<float>{0.5f});
    EXPECT_EQ(ReleaseFrame(), 1);
    // A fade request while a fade runs is dropped, with one warning each.
    sound.FadeOutBGM(1);
    game.logs.clear();
    sound.FadeInBGM(0, 1, 1);
    sound.FadeOutBGM(1);
    EXPECT_EQ(sound.soundStatus.playStatus, Status::FadeOut);
    ASSERT_EQ(game.logs.size(), 2u);
    EXPECT_EQ(game.logs[0].level, LogLevel::Warning);
    EXPECT_EQ(game.logs[0].message, "FadeInBGM: BGM 0 is dropped: a BGM fade-out still runs "
                                    "(wait for it to end before asking)");
    EXPECT_EQ(game.logs[1].message, "FadeOutBGM is dropped: a BGM fade-out still runs "
                                    "(wait for it to end before asking)");
    // A repeat with no plays freezes the fade where it stands.
    sound.PlayRepeatSE(0, 0, 1, 1);
    EXPECT_TRUE(sound.IsBgmSetEnable());
    float frozen = game.audio().GetBGMVolume();
    game.Frames(10);
    EXPECT_EQ(game.audio().GetBGMVolume(), frozen);
    EXPECT_TRUE(game.audio().bgmSource->IsPlaying());
}

TEST_F(SoundManagerTest, AFadeOutStillStopsABGMStartedDuringIt) {
    Start();
    game.sound().PlayBGM(0, 1);
    game.sound().FadeOutBGM(0.25f);
    game.sound().PlayBGM(1, 1);
    EXPECT_TRUE(game.sound().IsBgmSetEnable());
    game.Frames(30);
    EXPECT_EQ(game.audio().bgmSource->clip(), nullptr);
    EXPECT_EQ(game.Trace("bgm").back()["clip"], "other");
}

TEST_F(SoundManagerTest, ARepeatedSEPlaysOncePerIntervalAndHoldsTheStatusForEveryInterval) {
    game.WriteScript(
        0, {Csv({PlayRepeatSE, 0, 0, 0, 3.7f, 0.75f, 0.25f}), Csv({WaitTime, 0, 0, 0, 1000})});
    Start();
    game.Frames(1);
    EXPECT_EQ(game.sound().soundStatus.playStatus, Status::LoopSE);
    int64_t released = ReleaseFrame();
    std::vector<double> times;
    for (const json& e : game.Trace("se")) {
        times.push_back(e["time"]);
        EXPECT_EQ(e["volume"], 0.75);
    }
    EXPECT_EQ(times, (std::vector<double>{0, 0.25, 0.5}));
    EXPECT_EQ(released, 48) << "three intervals of 16 frames";
    // The first knock (1/8 s) had ended before the second: one player serves all.
    EXPECT_EQ(game.audio().seSources.size(), 1u);
}

TEST_F(SoundManagerTest, NumbersWithoutAClipAndNegativeFadeTimesAreOneLineEach) {
    game.dir.Write("Csv/data/bgm.csv", "0,theme\n");
    std::filesystem::remove(game.dir.path() / "Csv/data/se.csv");
    Start();
    EXPECT_TRUE(game.Errors().empty()) << "a missing table is told when a number is asked for";
    SoundManager& sound = game.sound();
    struct Case {
        std::function<void()> request;
        std::string message;
    } cases[] = {
        {[&] { sound.PlayBGM(20, 1); },
         "Csv/data/bgm.csv: BGM number 20 is outside 0 to 19; the request is ignored"},
        {[&] { sound.FadeInBGM(-1, 1, 1); },
         "Csv/data/bgm.csv: BGM number -1 is outside 0 to 19; the request is ignored"},
        {[&] { sound.PlayBGM(3, 1); }, "Csv/data/bgm.csv:4: BGM 3 has no clip name (the row is "
                                       "missing or did not load); the request is ignored"},
        {[&] { sound.PlaySE(0, false, 1); },
         "Csv/data/se: the SE table is missing (looked for .csv and .txt); no SE can be played"},
        // The missing table was told at the first request; this one is dropped silently.
        {[&] { sound.PlayRepeatSE(2, 3, 1, 1); }, ""},
        {[&] { sound.FadeInBGM(0, 1, -2); },
         "FadeInBGM: fade time -2 is not 0 or more; it is taken as 0 and the fade ends in one "
         "step"},
    };
    for (const Case& c : cases) {
        game.logs.clear();
        c.request();
        EXPECT_EQ(game.Errors(), c.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.message});
        game.Frames(2); // the fade of no time is released one wait after its step
        EXPECT_TRUE(sound.IsBgmSetEnable()) << c.message;
    }
    EXPECT_EQ(game.audio().GetBGMVolume(), 1.0f) << "only the negative fade ran";
}

TEST_F(SoundManagerTest, ATablesProblemsAreReportedOncePerRunNotOncePerScene) {
    // Each start of "main" reloads both tables and plays SE 0 of the missing SE table.
    game.WriteScript(1, {Csv({PlaySE, 0, 0, 0, 1}), Csv({MoveSceneMain})});
    game.dir.Write("Csv/data/bgm.csv", "0,theme\n1,\n");
    std::filesystem::remove(game.dir.path() / "Csv/data/se.csv");
    game.Start("main");
    game.Frames(12);
    EXPECT_GE(game.Trace("scene").size(), 3u) << "the scene was started again and again";
    EXPECT_EQ(game.Errors(),
              (std::vector<std::string>{
                  "Csv/data/bgm.csv:2: row 1: field 2 (fileName): \"\" is empty (a sound row "
                  "needs a name); the rows before it are loaded, the rest are not",
                  "Csv/data/se: the SE table is missing (looked for .csv and .txt); no SE can be "
                  "played"}));
    EXPECT_EQ(game.sound().bgmData[0].fileName, "theme");
}

TEST_F(SoundManagerTest, AnUnknownClipIsLoggedAndTheGameGoesOn) {
    game.WriteScript(0, {Csv({PlayBGM, 2, 0, 0, 1}), Csv({PlaySE, 1, 0, 0, 1}),
                         Csv({FadeInBGM, 2, 0, 0, 1, 1}), Csv({FadeInBGM, 0, 0, 0, 1, 0}),
                         Csv({PlaySE, 0, 0, 0, 1}), Csv({WaitTime, 0, 0, 0, 1000})});
    Start();
    game.Frames(8);
    EXPECT_EQ(game.Errors(),
              (std::vector<std::string>{"ScriptManager.Update: nosuchnot found",
                                        "ScriptManager.Update: nosuch not found",
                                        "a routine stopped on an exception: nosuchnot found"}));
    // The failed fade released the status, so the next fade and the SE ran.
    EXPECT_EQ(game.audio().bgmSource->clip()->name(), "theme");
    EXPECT_EQ(game.Trace("se").size(), 1u);
    std::vector<int> rows;
    for (const json& e : game.Trace("row"))
        rows.push_back(e["index"]);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SoundManagerTest, PlaySELoopsOnlyWhenItsSecondArgumentIsOne) {
    game.WriteScript(0, {Csv({PlaySE, 0, 1, 0, 1}), Csv({PlaySE, 0, 2, 0, 1}),
                         Csv({WaitTime, 0, 0, 0, 0.5f}), Csv({StopAllSE}),
                         Csv({WaitTime, 0, 0, 0, 1000})});
    Start();
    game.Frames(2);
    std::vector<json> plays = game.Trace("se");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]["loop"], true);
    EXPECT_EQ(plays[1]["loop"], false);
    game.Frames(20); // the one-shot knock has ended; the looping one sounds until stopped
    EXPECT_TRUE(game.audio().seSources[0]->IsPlaying());
    EXPECT_FALSE(game.audio().seSources[1]->IsPlaying());
    game.Frames(40);
    EXPECT_FALSE(game.audio().seSources[0]->IsPlaying());
    EXPECT_EQ(game.Trace("se").back()["op"], "stopall");
}
