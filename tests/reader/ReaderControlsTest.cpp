// The reader's controls and comforts, driven headless through --input on the
// demo game and checked in the trace: going on by the reader's actions is the
// story's down (and select) button, holding speeds the typing up,
// auto-forward waits longer on longer pages, skip-read passes the pages read
// in an earlier run and stops at the first unseen page and at a choice, the
// backlog, the menu and the hidden text take the keys without a story event,
// and the quit confirmation stands between a close and the end.
#include "tests/app/PlayRunner.h"

#include "reader/ReaderControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

const fs::path DemoGame = fs::path(TSUZURI_SOURCE_DIR) / "game";

// The demo's own presses, "FRAME ACTION", from its autoplay file.
std::vector<std::pair<uint64_t, std::string>> autoplay() {
    std::ifstream in(DemoGame / "autoplay.txt");
    std::vector<std::pair<uint64_t, std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        uint64_t frame = 0;
        std::string action;
        fields >> frame >> action;
        lines.emplace_back(frame, action);
    }
    return lines;
}

std::string inputText(const std::vector<std::pair<uint64_t, std::string>>& lines) {
    std::string text;
    for (const auto& [frame, action] : lines)
        text += std::to_string(frame) + " " + action + "\n";
    return text;
}

// The events the reader's layer writes, besides the inputs themselves.
const std::set<std::string> ReaderEvents = {"input", "hold",    "skip",  "auto",   "go",     "hide",
                                            "menu",  "backlog", "speed", "volume", "confirm"};

// The story's own events, frame and time included, one a line.
std::vector<std::string> storyEvents(const RunResult& run) {
    std::vector<std::string> events;
    for (const nlohmann::json& e : run.trace)
        if (!ReaderEvents.contains(e.value("event", ""))) events.push_back(e.dump());
    return events;
}

// Characters a text widget shows: mark-up tags left out.
int32_t shownLength(const std::string& utf8) {
    int32_t count = 0;
    bool tag = false;
    for (unsigned char c : utf8) {
        if (c == '<') tag = true;
        if (!tag && (c & 0xC0) != 0x80) ++count;
        if (c == '>') tag = false;
    }
    return count;
}

class ReaderControlsTest : public ::testing::Test {
protected:
    RunResult play(const std::vector<std::pair<uint64_t, std::string>>& input,
                   std::vector<std::string> args = {}, const fs::path& game = DemoGame) {
        fs::path file =
            runner_.WriteFile("input-" + std::to_string(runs_++) + ".txt", inputText(input));
        args.insert(args.begin(), {"--input", file.string()});
        return runner_.Play(game, args);
    }

    PlayRunner runner_;
    int runs_ = 0;
};

} // namespace

// Enter, a click on the text and the wheel go on as the down button does
// (at a choice "go" decides, as the select button does): the story runs the
// same, frame for frame.
TEST_F(ReaderControlsTest, GoingOnIsTheStorysOwnButton) {
    struct Case {
        const char* down;   // in place of key:down
        const char* select; // in place of key:space
    };
    auto lines = autoplay();
    lines.resize(40); // past the first two choices
    const uint64_t end = lines.back().first + 120;
    RunResult keys = play(lines, {"--frames", std::to_string(end)});
    ASSERT_EQ(keys.exitCode, 0) << keys.err;
    for (Case c : {Case{"go", "go"}, Case{"wheel:down", "key:space"}}) {
        auto replaced = lines;
        for (auto& [frame, action] : replaced)
            action = action == "key:down" ? c.down : action == "key:space" ? c.select : action;
        RunResult reader = play(replaced, {"--frames", std::to_string(end)});
        ASSERT_EQ(reader.exitCode, 0) << reader.err;
        EXPECT_EQ(storyEvents(reader), storyEvents(keys)) << c.down;
        if (std::string(c.down) == "go") {
            EXPECT_EQ(reader.Events("go").size(), lines.size());
        }
    }
}

// Holding (Down, Space or the gamepad's south button) is the on-screen
// button's hold: the title's page types at a character a frame and ends
// sooner; letting go types at the story's own pace again.
TEST_F(ReaderControlsTest, HoldingSpeedsTheTypingUp) {
    auto firstIcon = [](const RunResult& run) {
        for (const nlohmann::json& e : run.Events("icon"))
            if (e.value("visible", false)) return e.value("frame", 0);
        return -1;
    };
    RunResult plain = play({}, {"--frames", "400"});
    // After the title's first frame, whose start-up lets every button go.
    RunResult held = play({{StartupFrames + 2, "hold:on"}}, {"--frames", "400"});
    RunResult pressed = play({{StartupFrames + 2, "press:down"}}, {"--frames", "400"});
    ASSERT_GT(firstIcon(plain), 0);
    EXPECT_LT(firstIcon(held), firstIcon(plain));
    // The same as the on-screen button held with the pointer.
    EXPECT_EQ(firstIcon(held), firstIcon(pressed));
    ASSERT_EQ(held.Events("hold").size(), 1u);
    EXPECT_TRUE(held.Events("hold")[0].value("on", false));
    RunResult released = play({{StartupFrames + 2, "hold:on"}, {StartupFrames + 3, "hold:off"}},
                              {"--frames", "400"});
    EXPECT_EQ(storyEvents(released).size(), storyEvents(plain).size());
}

// Auto-forward goes on by itself after AutoBaseSeconds and
// AutoSecondsPerCharacter for each character on the screens.
TEST_F(ReaderControlsTest, AutoForwardWaitsLongerOnLongerPages) {
    // Past the title's choice (its first two presses), then auto.
    auto lines = autoplay();
    lines.resize(2);
    lines.emplace_back(lines.back().first + 12, "auto");
    RunResult run = play(lines, {"--frames", "3300"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Events("auto").size(), 1u);
    const double frame = 1.0 / 60;
    std::string texts[2];
    double iconTime = -1, textTime = 0;
    std::set<int32_t> lengths;
    int checked = 0;
    for (const nlohmann::json& e : run.trace) {
        std::string event = e.value("event", "");
        if (event == "text") {
            texts[e.value("screen", 0)] = e.value("text", "");
            textTime = e.value("time", 0.0);
        }
        if (event == "icon") iconTime = e.value("visible", false) ? e.value("time", 0.0) : -1;
        if (event != "go" || iconTime < 0) continue;
        ASSERT_EQ(e.value("by", ""), "auto");
        int32_t length = shownLength(texts[0]) + shownLength(texts[1]);
        double delay = ReaderControls::AutoBaseSeconds +
                       ReaderControls::AutoSecondsPerCharacter * static_cast<double>(length);
        // The wait starts once neither screen types.
        double waited = e.value("time", 0.0) - std::max(iconTime, textTime);
        EXPECT_GE(waited, delay - 1e-3) << e.dump();
        EXPECT_LE(waited, delay + 3 * frame) << e.dump();
        lengths.insert(length);
        ++checked;
    }
    EXPECT_GE(checked, 8);
    EXPECT_GE(lengths.size(), 4u) << "pages of different lengths";
}

// Skip-read, with the record of an earlier run: it passes over the pages
// read then and stops at the first page that run did not show; after a run
// to the end of a path it stops at the first choice.
TEST_F(ReaderControlsTest, SkipReadStopsAtTheFirstUnseenPageAndAtChoices) {
    auto lines = autoplay();
    const fs::path partial = runner_.Path("partial"), whole = runner_.Path("whole");
    auto firstPresses = lines;
    firstPresses.resize(12);
    RunResult first = play(firstPresses, {"--reader", partial.string(), "--frames",
                                          std::to_string(firstPresses.back().first + 60)});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json record =
        nlohmann::json::parse(PlayRunner::ReadBytes(partial / "read.json"), nullptr, false);
    ASSERT_TRUE(record.is_object()) << PlayRunner::ReadBytes(partial / "read.json");
    std::set<int32_t> read = record["rows"].get<std::set<int32_t>>();
    ASSERT_GE(read.size(), 5u);

    // Skip-read from the story's first page, past the title's choice.
    auto skipFromStart = lines;
    skipFromStart.resize(2);
    skipFromStart.emplace_back(skipFromStart.back().first + 12, "skipread");
    RunResult again = play(skipFromStart, {"--reader", partial.string(), "--frames", "4000"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::vector<nlohmann::json> skips = again.Events("skip");
    ASSERT_EQ(skips.size(), 2u) << again.traceBytes;
    EXPECT_TRUE(skips[0].value("on", false));
    EXPECT_FALSE(skips[1].value("on", true));
    EXPECT_EQ(skips[1].value("reason", ""), "unseen");
    EXPECT_FALSE(read.contains(skips[1].value("page", -1))) << skips[1].dump();
    EXPECT_GE(again.Events("go").size(), read.size() - 2);
    // Skipping got there sooner than reading did.
    EXPECT_LT(skips[1].value("frame", 0), firstPresses.back().first);

    RunResult all = play(lines, {"--reader", whole.string()});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    RunResult skipped = play(skipFromStart, {"--reader", whole.string(), "--frames", "4000"});
    skips = skipped.Events("skip");
    ASSERT_EQ(skips.size(), 2u) << skipped.traceBytes;
    EXPECT_EQ(skips[1].value("reason", ""), "choice");
    // The story then waits at the choice: nothing goes on by itself.
    for (const nlohmann::json& go : skipped.Events("go"))
        EXPECT_LT(go.value("frame", 0), skips[1].value("frame", 0));
}

// The backlog opens on the newest page, turns back and forth with the keys
// and the wheel and closes; the story sees none of it.
TEST_F(ReaderControlsTest, TheBacklogChangesNothingInTheStory) {
    auto lines = autoplay();
    lines.resize(8);
    const uint64_t at = lines.back().first + 40;
    RunResult plain = play(lines, {"--frames", std::to_string(at + 30)});
    auto looked = lines;
    for (auto [offset, action] : std::vector<std::pair<uint64_t, std::string>>{{0, "wheel:up"},
                                                                               {1, "key:up"},
                                                                               {2, "wheel:up"},
                                                                               {3, "key:down"},
                                                                               {4, "tap:down"},
                                                                               {5, "key:space"}})
        looked.emplace_back(at + offset, action);
    RunResult run = play(looked, {"--frames", std::to_string(at + 30)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(storyEvents(run), storyEvents(plain));
    std::vector<nlohmann::json> backlog = run.Events("backlog");
    ASSERT_EQ(backlog.size(), 5u) << run.traceBytes;
    EXPECT_EQ(backlog[0].value("op", ""), "open");
    const int32_t pages = backlog[0].value("pages", 0);
    EXPECT_GE(pages, 3);
    EXPECT_EQ(backlog[0].value("page", -1), pages - 1);
    EXPECT_EQ(backlog[1].value("page", -1), pages - 2);
    EXPECT_EQ(backlog[2].value("page", -1), pages - 3);
    EXPECT_EQ(backlog[3].value("page", -1), pages - 2);
    // The tap did not reach the story; the space key closes the backlog.
    EXPECT_EQ(backlog[4].value("op", ""), "close");
    EXPECT_EQ(backlog[4].value("frame", 0), at + 5);
}

// Hiding the text shows the pictures alone: the screenshot lacks the text;
// the next input shows it again and goes no further.
TEST_F(ReaderControlsTest, HiddenTextShowsAgainAtTheNextInput) {
    auto lines = autoplay();
    lines.resize(6);
    const uint64_t at = lines.back().first + 60;
    auto shot = [&](bool hide) {
        auto input = lines;
        if (hide) input.emplace_back(at, "hide");
        input.emplace_back(at + 1, "key:f12");
        PlayRunner runner;
        fs::path file = runner.WriteFile("input.txt", inputText(input));
        RunResult run =
            runner.Play(DemoGame, {"--input", file.string(), "--frames", std::to_string(at + 5)});
        EXPECT_EQ(run.Events("screenshot").size(), 1u) << run.err;
        std::string name =
            run.Events("screenshot").empty() ? "" : run.Events("screenshot")[0].value("file", "");
        return PlayRunner::ReadBytes(runner.Path(name));
    };
    std::string shown = shot(false), hidden = shot(true);
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(hidden.empty());
    EXPECT_NE(shown, hidden);

    auto input = lines;
    RunResult plain = play(input, {"--frames", std::to_string(at + 30)});
    input.emplace_back(at, "hide");
    input.emplace_back(at + 2, "key:down");
    RunResult run = play(input, {"--frames", std::to_string(at + 30)});
    EXPECT_EQ(storyEvents(run), storyEvents(plain));
    std::vector<nlohmann::json> hides = run.Events("hide");
    ASSERT_EQ(hides.size(), 2u);
    EXPECT_TRUE(hides[0].value("hidden", false));
    EXPECT_FALSE(hides[1].value("hidden", true));
    EXPECT_EQ(hides[1].value("frame", 0), at + 2);
}

// The menu by keys: down to "skip read", select turns it on and closes the
// menu; Right on the text speed makes it faster; the story sees no key.
TEST_F(ReaderControlsTest, TheMenuIsDrivenByTheStorysKeys) {
    std::vector<std::pair<uint64_t, std::string>> input = {
        {20, "menu"},          {21, "right"},       {22, "right"},    {23, "key:down"},
        {24, "key:down"},      {25, "key:up"},      {26, "key:down"}, {27, "key:space"},
        {40, "volume:bgm:50"}, {41, "volume:se:30"}};
    const fs::path dir = runner_.Path("reader");
    RunResult run = play(input, {"--reader", dir.string(), "--frames", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> menu;
    for (const nlohmann::json& e : run.Events("menu"))
        menu.push_back(e.value("op", "") + " " + e.value("entry", ""));
    EXPECT_EQ(menu, (std::vector<std::string>{"open ", "change textSpeed", "change textSpeed",
                                              "move auto", "move skipRead", "move auto",
                                              "move skipRead", "pick skipRead", "close "}));
    ASSERT_EQ(run.Events("speed").size(), 2u);
    EXPECT_EQ(run.Events("speed")[1].value("speed", ""), "4");
    // Nothing is read yet: skip-read stops at once, on the page shown.
    ASSERT_EQ(run.Events("skip").size(), 2u);
    EXPECT_TRUE(run.Events("skip")[0].value("on", false));
    EXPECT_EQ(run.Events("skip")[1].value("reason", ""), "unseen");
    // The story runs as with the same speeds set without the menu: no key leaked.
    EXPECT_EQ(storyEvents(run), storyEvents(play({{21, "speed:2"},
                                                  {22, "speed:4"},
                                                  {40, "volume:bgm:50"},
                                                  {41, "volume:se:30"},
                                                  {27, "skipread"}},
                                                 {"--frames", "200"})));
    // The settings are the reader's own file, not the game's store.
    nlohmann::json kept =
        nlohmann::json::parse(PlayRunner::ReadBytes(dir / "reader.json"), nullptr, false);
    EXPECT_EQ(kept, (nlohmann::json{{"textSpeed", "4"}, {"bgmVolume", 50}, {"seVolume", 30}}));
    for (const nlohmann::json& e : run.Events("pref"))
        EXPECT_NE(e.value("key", ""), "textSpeed");
}

// With confirmQuit the window's close asks first: "no" goes back to the
// story, a second close while it asks ends the run.
TEST_F(ReaderControlsTest, CloseAsksFirstWhenTheGameWantsIt) {
    const fs::path game = runner_.Path("game");
    fs::copy(DemoGame, game, fs::copy_options::recursive);
    nlohmann::json config = nlohmann::json::parse(PlayRunner::ReadBytes(game / "game.json"));
    config["confirmQuit"] = true;
    std::ofstream(game / "game.json") << config.dump();
    RunResult run =
        play({{20, "close"}, {21, "key:space"}, {30, "close"}, {31, "close"}}, {}, game);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> confirm;
    for (const nlohmann::json& e : run.Events("confirm"))
        confirm.push_back(e.value("op", ""));
    EXPECT_EQ(confirm, (std::vector<std::string>{"open", "no", "open"}));
    EXPECT_EQ(run.trace.back().value("event", ""), "quit");
    EXPECT_EQ(run.trace.back().value("frame", 0), 32); // the frame after the one that quit
    // Without the key a headless close ends the run at once.
    RunResult plain = play({{20, "close"}});
    EXPECT_EQ(plain.trace.back().value("frame", 0), 21);
    EXPECT_TRUE(plain.Events("confirm").empty());
}

// The instant text speed shows a page whole up to its stop, in one frame.
TEST_F(ReaderControlsTest, InstantTextShowsThePageAtOnce) {
    RunResult run = play({{5, "speed:instant"}}, {"--frames", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first page's texts (the upper screen's title), each screen's in one frame.
    std::map<int32_t, std::set<int32_t>> frames; // by screen
    for (const nlohmann::json& e : run.trace) {
        // The lower screen's wait ends the page (the upper one may show a cue of its own).
        if (e.value("event", "") == "icon" && e.value("visible", false) &&
            e.value("screen", 0) == 1)
            break;
        if (e.value("event", "") == "text" && !e.value("text", "").empty())
            frames[e.value("screen", 0)].insert(e.value("frame", 0));
    }
    ASSERT_EQ(frames.size(), 2u) << run.traceBytes;
    EXPECT_EQ(frames[0].size(), 1u) << run.traceBytes;
    EXPECT_EQ(frames[1].size(), 1u) << run.traceBytes;
}
