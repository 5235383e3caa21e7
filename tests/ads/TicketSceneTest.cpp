// The ticket scene: the rewarded advert, the grant of a ticket, the
// confirmation and the inputs of each state.
#include "ads/GamePlayManager.h"
#include "ads/VideoObject.h"
#include "core/AudioManager.h"
#include "core/BlinkManager.h"
#include "core/GameLayout.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/Clips.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// A ticket scene with a fast simulated network: loads take 0.1 s, videos 0.5 s.
struct TicketGame : TestGame {
    // Sets everything up before `Start`, so a test can still change the configuration or the
    // preferences between construction and start. Without input lines the game runs with no input
    // at all.
    explicit TicketGame(const std::string& inputLines = "") {
        config.adverts.simulation.loadSeconds = 0.1;
        config.adverts.simulation.videoSeconds = 0.5;
        dir.Write("Sound/se/card-turn-over1.wav", WavBytes(0.3));
        dir.Write("Image/icon/icon_arrow.png", "picture"); // found, never decoded headless
        input = *InputScript::Parse(inputLines, "input", GameLayout::InputButtons);
    }
    GamePlayManager& manager() {
        return *engine().Find("GamePlayManager")->GetComponent<GamePlayManager>();
    }
    VideoObject& video() { return *engine().Find("GamePlayManager")->GetComponent<VideoObject>(); }
    TextWidget& text(int screen) {
        return *engine().Find(GameLayout::TextPaths[screen])->GetComponent<TextWidget>();
    }
    Object& cursor() { return *engine().Find(GameLayout::IconPaths[1]); }
    // Joins each advert trace line into "op:kind" in the order traced, so that a test can compare
    // a whole sequence or count one step.
    std::vector<std::string> adOps() {
        std::vector<std::string> ops;
        for (const auto& line : Trace("ad"))
            ops.push_back(line["op"].get<std::string>() + ":" + line["kind"].get<std::string>());
        return ops;
    }
};

} // namespace

TEST(TicketScene, ARewardGrantsATicketAfterHalfASecondAndShowsTheConfirmation) {
    struct Case {
        int32_t before, after;
    };
    // The first case is the plain gain of one ticket; the second shows that a count of 99 stays at
    // 99 although the reward was received.
    for (Case c : {Case{5, 6}, Case{99, 99}}) {
        // The advert button at frame 1: the load ends after 0.1 s, the video after 0.5 s more.
        TicketGame game("1 tap:ad\n");
        // Written before `Start`, so the scene already finds this count when it comes up.
        game.prefs->SetInt("Coin", c.before);
        game.Start("ticket");
        // The tap comes in this very frame, but the load has only begun: the scene must still be
        // in `Select` with its cursor blinking.
        game.Frames(1);
        EXPECT_EQ(game.manager().status, GamePlayManager::DispStatus::Select);
        EXPECT_TRUE(game.cursor().GetComponent<ImageWidget>()->enabled());
        EXPECT_TRUE(game.cursor().GetComponent<BlinkManager>()->IsBlinking());
        EXPECT_EQ(game.cursor().localPosition, (Vector3{-247.5f, 72, 0}));
        EXPECT_EQ(game.text(1).text(), u"\u3000<color=#f792f2>タイトルに戻る</color>");

        // At 60 frames a second the load takes about 6 frames, the video 30 and the wait 30, so
        // the grant falls near frame 67 and 81 frames leave some room.
        game.Frames(80); // load, video and the 0.5 s wait are over
        EXPECT_EQ(game.engine().prefs().GetInt("Coin"), c.after);
        EXPECT_EQ(game.manager().status, GamePlayManager::DispStatus::AfterAds);
        EXPECT_EQ(game.text(1).text(), u"チケットを１枚獲得しました。\nゲームに戻ります。");
        EXPECT_EQ(game.text(1).alignment(), TextAnchor::MiddleLeft);
        EXPECT_EQ(game.text(0).text(), u"");
        EXPECT_FALSE(game.cursor().GetComponent<ImageWidget>()->enabled());
        EXPECT_FALSE(game.cursor().GetComponent<BlinkManager>()->IsBlinking());
        // Compares the complete list, so an extra, absent or reordered step fails. The banner has
        // to be paused and hidden before the rewarded advert is loaded.
        EXPECT_EQ(game.adOps(),
                  (std::vector<std::string>{
                      "create:rewarded", "pause:banner", "hide:banner", "load:rewarded",
                      "loaded:rewarded", "show:rewarded", "shown:rewarded", "started:rewarded",
                      "completed:rewarded", "rewarded:rewarded", "closed:rewarded"}))
            << "tickets before: " << c.before;
        // Only the presence of the two lines is checked, so other information lines may be logged
        // without failing the test.
        std::vector<std::string> infos;
        for (const LogLine& line : game.logs)
            if (line.level == LogLevel::Info) infos.push_back(line.message);
        EXPECT_NE(std::find(infos.begin(), infos.end(), "CurrencyName = Ticket"), infos.end());
        EXPECT_NE(std::find(infos.begin(), infos.end(), "CurrencyAmount = 1"), infos.end());
        auto se = game.Trace("se");
        // Exactly one SE may sound in the whole run; the size is asserted first because the next
        // lines index the list.
        ASSERT_EQ(se.size(), 1u);
        EXPECT_EQ(se[0]["clip"], "card-turn-over1");
        EXPECT_EQ(se[0]["loop"], false);
    }
}

TEST(TicketScene, TheCursorIsTracedWhereverItMovesAndStandsBesideItsEntryLine) {
    TicketGame game("1 tap:ad\n");
    game.Start("ticket");
    game.Frames(1);
    std::vector<nlohmann::json> icons = game.Trace("icon");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]["screen"], 1);
    EXPECT_EQ(icons[0]["visible"], true);
    EXPECT_EQ(icons[0]["sprite"], GamePlayManager::CursolSprite);
    EXPECT_EQ(icons[0]["x"], -247.5);
    EXPECT_EQ(icons[0]["y"], 72);
    EXPECT_EQ(icons[0]["blink"], "smooth");

    // The cursor's centre lies in the line box of its entry, the first line,
    // and stands to its letters as a story choice's cursor stands to its
    // answer (10 above the letter's centre); the next entry is a line lower.
    const TextGenerator& layout = game.text(1).Layout();
    ASSERT_FALSE(layout.lines().empty());
    const TextLineInfo& line = layout.lines()[0];
    const float y = game.cursor().localPosition.y;
    EXPECT_NEAR(line.height, GameLayout::TicketLinePitch, 1e-3);
    EXPECT_LT(y, line.topY);
    EXPECT_GT(y, line.topY - line.height);
    // The second entry's y is 27, which is 45 below the first entry's 72. It must lie between one
    // and two line heights under the top of the first line.
    EXPECT_GT(27.0f, line.topY - 2 * line.height) << "the second entry is in the second line";
    EXPECT_LT(27.0f, line.topY - line.height) << "the second entry is in the second line";
    // Each character has four vertices, so index 4 skips the quad of the leading space. Corners 0
    // and 2 lie opposite each other, and the mean of their y values is the letter's centre.
    const TextVertex* ink = &layout.verts()[4 * 1]; // the first letter after the space
    EXPECT_NEAR((ink[0].y + ink[2].y) / 2 + 10, y, 4.0f);

    game.Frames(80); // the ticket is granted and the cursor hidden
    icons = game.Trace("icon");
    // One more record in 80 frames: the cursor is traced when it changes, not once per frame.
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[1]["visible"], false);
    EXPECT_EQ(icons[1]["blink"], "off");
}

TEST(TicketScene, InputsOfEachState) {
    struct Case {
        const char* input;
        bool rewarded; // in AfterAds when the input comes
        const char* scene;
    };
    // Before the reward, up and down change nothing and space or select leaves for the title.
    // After it, each of the four inputs tried leads on to the main scene.
    const Case cases[] = {
        {"2 key:up\n", false, "ticket"},
        {"2 key:down\n", false, "ticket"},
        {"2 tap:up\n2 tap:down\n", false, "ticket"},
        {"2 key:space\n", false, "title"},
        {"2 tap:select\n", false, "title"},
        {"2 key:up\n2 key:space\n", false, "title"}, // up does nothing, space leaves
        {"80 key:up\n", true, "main"},
        {"80 key:down\n", true, "main"},
        {"80 key:space\n", true, "main"},
        {"80 tap:select\n", true, "main"},
    };
    for (const Case& c : cases) {
        TicketGame game(std::string(c.rewarded ? "1 tap:ad\n" : "") + c.input);
        game.Start("ticket");
        game.Frames(2);
        std::u16string before = game.text(1).text();
        // Together with the 2 frames above, a rewarded case runs 82 frames and so takes in the
        // input at frame 80, by which time the ticket has been granted. The others need only the
        // frame after their input.
        game.Frames(c.rewarded ? 80 : 1);
        // Checked only where the scene stays, because these accessors look up the ticket scene's
        // objects by name.
        if (std::string(c.scene) == "ticket") {
            EXPECT_EQ(game.text(1).text(), before) << c.input;
            EXPECT_EQ(game.manager().selectNum, 0) << c.input;
            EXPECT_EQ(game.cursor().localPosition, (Vector3{-247.5f, 72, 0})) << c.input;
        }
        EXPECT_EQ(game.engine().ActiveSceneName(), c.scene) << c.input;
    }
}

TEST(TicketScene, ShowBeforeTheLoadHasEndedDoesNothing) {
    TicketGame game;
    game.Start("ticket");
    game.Frames(1);
    game.video().Load();
    game.video().Show(); // still loading
    // Three frames are about 0.05 s, half of the 0.1 s load, so the second `Show` still comes too
    // early.
    game.Frames(3);
    game.video().Show();
    EXPECT_FALSE(game.engine().ads().IsShowing());
    game.Frames(10); // loaded after 0.1 s
    game.video().Show();
    EXPECT_TRUE(game.engine().ads().IsShowing());
    std::vector<std::string> ops = game.adOps();
    // The two early calls must leave no trace of a show either, so only the last one is counted.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "show:rewarded"), 1);
}

TEST(TicketScene, WhileTheVideoPlaysTheKeysDoNotReachTheScene) {
    // The video shows from about frame 8 to frame 38; space at frame 20 is held back.
    TicketGame game("1 tap:ad\n20 key:space\n");
    game.Start("ticket");
    game.Frames(25);
    // Confirms that the video is still running after the key at frame 20; otherwise the scene
    // check below would prove nothing about held-back input.
    EXPECT_TRUE(game.engine().ads().IsShowing());
    game.Frames(1);
    EXPECT_EQ(game.engine().ActiveSceneName(), "ticket");
}

TEST(TicketScene, ASceneChangeDuringTheWaitGrantsNoTicket) {
    // The reward comes after about 0.6 s (frame 37); space at frame 45 leaves
    // for the title before the 0.5 s wait is over.
    TicketGame game("1 tap:ad\n45 key:space\n");
    // Starting from 2, a ticket granted by mistake would show as 3.
    game.prefs->SetInt("Coin", 2);
    game.Start("ticket");
    game.Frames(80);
    EXPECT_EQ(game.engine().ActiveSceneName(), "title");
    EXPECT_EQ(game.engine().prefs().GetInt("Coin"), 2);
    std::vector<std::string> ops = game.adOps();
    // The reward itself did arrive, so the unchanged count is due to the scene change and not to
    // an advert cut short. The release shows that leaving the scene gives the advert up.
    EXPECT_NE(std::find(ops.begin(), ops.end(), "rewarded:rewarded"), ops.end());
    EXPECT_NE(std::find(ops.begin(), ops.end(), "release:rewarded"), ops.end());
}

TEST(TicketScene, AFailedLoadShowsNothingAndGrantsNothing) {
    TicketGame game("1 tap:ad\n");
    game.config.adverts.simulation.failLoad = true;
    game.Start("ticket");
    game.Frames(60);
    EXPECT_FALSE(game.engine().ads().IsShowing());
    // The scene stays in `Select` after the failure, the state in which it takes its normal
    // inputs.
    EXPECT_EQ(game.manager().status, GamePlayManager::DispStatus::Select);
    auto ads = game.Trace("ad");
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.back()["op"], "load-failed");
    EXPECT_EQ(ads.back()["code"], AdSimulation::FailedLoadCode);
}

TEST(TicketScene, WhileTheVideoPlaysItsScreenCoversTheCanvasWithACountdown) {
    TicketGame game("1 tap:ad\n");
    // Long enough for the countdown to be read at two different values; the default of 0.5 s would
    // be over too soon.
    game.config.adverts.simulation.videoSeconds = 2.5;
    game.Start("ticket");
    Object& screen = *game.engine().Find(GameLayout::AdvertScreen);
    ImageWidget& cover = *screen.GetComponent<ImageWidget>();
    TextWidget& countdown = *screen.FindChild("Countdown")->GetComponent<TextWidget>();
    game.Frames(5);
    EXPECT_FALSE(cover.enabled()) << "still loading";
    game.Frames(10); // loaded after 0.1 s, shown since
    EXPECT_TRUE(cover.enabled());
    EXPECT_TRUE(countdown.enabled());
    // At frame 15 the video has played for a little over 0.1 s, so about 2.4 s remain and are
    // shown as 3: the rest is rounded up.
    EXPECT_EQ(countdown.text(), u"広告　あと3秒");
    game.Frames(60);
    // Sixty frames later about 1.4 s remain, which round up to 2.
    EXPECT_EQ(countdown.text(), u"広告　あと2秒");
    // Frame 165 in all; the video of 150 frames began near frame 8 and so ended near frame 158.
    game.Frames(90); // the video is over
    EXPECT_FALSE(cover.enabled());
    EXPECT_FALSE(countdown.enabled());
}
