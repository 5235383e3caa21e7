// play --watch's reload on the `watch` fixture (a title, then pages one to
// four, a press each): a game played headless with scripted presses, its
// files changed, then built again from them and replayed to where it was.
#include "commands/LiveReload.h"
#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "core/GameLayout.h"
#include "platform/base/Unicode.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/services/FileWatch.h"
#include "platform/ui/TextWidget.h"
#include "tests/app/PlayRunner.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first `from` in the file by `to`.
void edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = readText(file);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

// The watch fixture in a folder of its own, played as play --watch plays it.
struct WatchedGame {
    TempDir dir;
    std::vector<std::string> errors; // the live games' error lines
    std::unique_ptr<LiveReload> live;

    explicit WatchedGame(const std::string& presses) {
        fs::copy(PlayRunner::FixtureGame("watch"), dir.path(), fs::copy_options::recursive);
        Result<InputScript> input =
            InputScript::Parse(presses, "presses", GameLayout::InputButtons);
        EXPECT_TRUE(input) << input.error();
        const fs::path game = dir.path();
        auto make = [this, game](Platform parts, bool trial,
                                 const LiveReload::Prepare& prepare) -> Result<LiveGame> {
            GameConfig config = TRY(GameConfig::Load(game));
            parts.ads = std::make_unique<SimulatedAdNetwork>(config.adverts.simulation);
            LiveGame made;
            made.engine = std::make_unique<Engine>(
                std::move(parts), std::make_unique<Resources>(game), PrefStore::InMemory());
            made.reader = std::make_shared<ReaderSession>();
            made.engine->log().toStandardError = false;
            prepare(*made.engine, *made.reader);
            if (!trial) {
                // After the relay's own listener: this one hands lines on to it.
                auto relay = made.engine->log().listener;
                made.engine->log().listener = [this, relay](LogLevel level, std::string_view line) {
                    if (level == LogLevel::Error) errors.emplace_back(line);
                    if (relay) relay(level, line);
                };
            }
            TRY(RegisterGameScenes(*made.engine, config, made.reader));
            made.engine->StartScene(GameLayout::StartupScene);
            return made;
        };
        live = std::make_unique<LiveReload>(MakeHeadlessPlatform(540, 960, 1.0 / 60, *input), make,
                                            [] { return MakeHeadlessPlatform(540, 960); });
        Result<void> started = live->Start();
        EXPECT_TRUE(started) << started.error();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            live->RunFrame();
    }
    std::string Lower() {
        const TextWidget* text = live->engine().FindComponent<TextWidget>(GameLayout::TextPaths[1]);
        return text ? Utf16ToUtf8(text->text()) : "(no text)";
    }
};

// Two presses leave the title; each one more goes on a page.
constexpr const char* Presses = "60 key:down\n120 key:down\n180 key:down\n240 key:down\n";

TEST(LiveReload, ComesBackToThePageOrTheNearestOneThatStillExists) {
    struct Case {
        const char* what;
        const char* file;
        std::string from, to;
        bool reloaded;
        bool nearest;
        uint64_t frame;         // where the new game stands
        std::string shown;      // the lower screen, 30 frames on
        std::string error = {}; // not reloaded: the start of the first error line
    };
    const std::vector<Case> cases = {
        // The page shown has a new text: the same frame, the new text.
        {"text changed", "Csv/scenario/scenario.csv", "三ページ目", "三ページ目、改めて", true,
         false, 300, "三ページ目、改めて"},
        // Page two is gone: the replay stops where the new story shows page
        // three in its place, and the run goes on there.
        {"row removed", "Csv/script/script1.csv",
         "2,1,1,2,0,0,0,0,0,0,0,0\n3,1,1,3,0,0,0,0,0,0,0,0\n4,1,1,4",
         "2,1,1,3,0,0,0,0,0,0,0,0\n3,1,1,4", true, true, 181, "三ページ目"},
        // The page the reader is on is gone: the page after it comes instead.
        {"page removed", "Csv/script/script1.csv", "3,1,1,3,0,0,0,0,0,0,0,0\n4,1,1,4", "3,1,1,4",
         true, true, 241, "おしまい"},
        // A script row that cannot run: nothing changes, the error comes back.
        {"table error", "Csv/script/script1.csv", "2,1,1,2,0,0,0,0,0,0,0,0",
         "2,1,1,2,0,0,0,0,0,0,x", false, false, 300, "三ページ目",
         "Csv/script/script1.csv:3: row 2: has 11 fields"},
        // A game.json that does not read: the trial cannot build the game.
        {"settings error", "game.json", "{", "{,", false, false, 300, "三ページ目", "game.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedGame game(Presses);
        game.Frames(300);
        ASSERT_EQ(game.Lower(), "三ページ目");
        edit(game.dir.path() / c.file, c.from, c.to);
        LiveReload::Outcome outcome = game.live->Reload();
        EXPECT_EQ(outcome.reloaded, c.reloaded);
        EXPECT_EQ(outcome.nearest, c.nearest);
        EXPECT_EQ(game.live->engine().clock().frame, c.frame);
        if (c.reloaded) {
            EXPECT_TRUE(outcome.errors.empty()) << outcome.errors[0];
            EXPECT_EQ(outcome.frame, c.frame);
        } else {
            ASSERT_FALSE(outcome.errors.empty());
            EXPECT_TRUE(outcome.errors[0].starts_with(c.error)) << outcome.errors[0];
        }
        game.Frames(30);
        EXPECT_EQ(game.Lower(), c.shown);
        // The live games logged nothing new: the replay kept its lines to itself.
        EXPECT_TRUE(game.errors.empty()) << game.errors[0];
    }
}

// Exact: a reload of unchanged files stands where the run stood, and a
// second reload after more frames replays the first reload's frames too.
TEST(LiveReload, ReplaysTheRunFrameForFrameAcrossReloads) {
    WatchedGame game(Presses);
    game.Frames(200);
    const std::vector<int32_t> pages = game.live->record().pages;
    LiveReload::Outcome first = game.live->Reload();
    ASSERT_TRUE(first.reloaded);
    EXPECT_EQ(first.frame, 200u);
    EXPECT_EQ(game.live->record().pages, pages);
    EXPECT_EQ(game.Lower(), "二ページ目");
    game.Frames(100);
    edit(game.dir.path() / "Csv/scenario/scenario.csv", "三ページ目", "さん");
    LiveReload::Outcome second = game.live->Reload();
    ASSERT_TRUE(second.reloaded);
    EXPECT_EQ(second.frame, 300u);
    EXPECT_EQ(game.Lower(), "さん");
    EXPECT_EQ(game.live->record().pages, (std::vector<int32_t>{0, 0, 1, 2, 3}));
}

TEST(LiveReload, IsRefusedHeadless) {
    PlayRunner runner;
    RunResult run =
        runner.Run({"play", PlayRunner::FixtureGame("watch").string(), "--headless", "--watch"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--watch reloads the game in its window; it takes no --headless"),
              std::string::npos)
        << run.err;
}

TEST(FileWatch, ReportsAChangeOnceItHasSettled) {
    TempDir dir;
    dir.Write("Csv/a.csv", "1\n");
    dir.Write("other.txt", "not watched\n");
    FileWatch watch(dir.path(), {"Csv", "game.json"});
    using Names = std::vector<std::string>;
    struct Step {
        const char* what;
        std::function<void()> change;
        Names reported; // on the second look; the first sees it settling
    };
    const std::vector<Step> steps = {
        {"nothing", [] {}, {}},
        {"outside the parts", [&] { dir.Write("other.txt", "changed\n"); }, {}},
        {"a table grows", [&] { dir.Write("Csv/a.csv", "1\n2\n"); }, {"Csv/a.csv"}},
        {"a file comes", [&] { dir.Write("game.json", "{}"); }, {"game.json"}},
        {"two at once",
         [&] {
             dir.Write("Csv/b/c.csv", "x");
             fs::remove(dir.path() / "Csv/a.csv");
         },
         {"Csv/a.csv", "Csv/b/c.csv"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        std::optional<Names> first = watch.Look();
        std::optional<Names> second = watch.Look();
        EXPECT_FALSE(first);
        EXPECT_EQ(second.value_or(Names{}), step.reported);
        EXPECT_FALSE(watch.Look()); // reported once
    }
}

} // namespace
