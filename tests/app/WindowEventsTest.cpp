// The window driven as a reader drives it, through real X events (XTest, by
// xdotool) under an X server and a window manager of the test's own: the
// keys, the mouse on the on-screen buttons (a release over the pressed button
// is a click, elsewhere no click), the buttons of a resized, letterboxed
// window, full screen and window.json, closing the window, and the quit
// dialog of --platform android. The trace says what reached the game.
#include "core/GameLayout.h"
#include "tests/app/PlayRunner.h"
#include "tests/app/XDesktop.h"

#include "reader/ReaderControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;
namespace layout = tsuzuri::GameLayout;

namespace {

// The bundled game's title (game/game.json), which its window bears.
constexpr const char* Title = "Tsuzuri demo";

struct Point {
    int x = 0, y = 0;
};

// A point of the canvas (from its centre, y up) in a window of `size`: the
// canvas scaled uniformly and centred, with bands beside or above and below.
Point inWindow(WindowSize size, float x, float y) {
    double scale = std::min(static_cast<double>(size.width) / layout::CanvasWidth,
                            static_cast<double>(size.height) / layout::CanvasHeight);
    double left = (size.width - layout::CanvasWidth * scale) / 2;
    double top = (size.height - layout::CanvasHeight * scale) / 2;
    return {static_cast<int>(std::lround(left + (layout::CanvasWidth / 2.0 + x) * scale)),
            static_cast<int>(std::lround(top + (layout::CanvasHeight / 2.0 - y) * scale))};
}

Point button(WindowSize size, float x) {
    return inWindow(size, x, layout::ButtonY);
}

bool isEvent(const nlohmann::json& event, const char* name) {
    return event.value("event", "") == name;
}

// The input actions before the closing ones ("close", asked and confirmed
// by a second close, or "quit"), which a test closes with.
std::vector<std::string> withoutQuit(std::vector<std::string> inputs) {
    while (!inputs.empty() && (inputs.back() == "quit" || inputs.back() == "close"))
        inputs.pop_back();
    return inputs;
}

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "openbox", "wmctrl"})
            if (!ProgramInstalled(tool))
                GTEST_SKIP() << tool << " is not installed (tools/deps.sh installs it)";
        x_ = std::make_unique<VirtualDisplay>();
        TSUZURI_NEED_DISPLAY(*x_);
        wm_ = std::make_unique<WindowManager>(x_->display());
        ASSERT_TRUE(wm_->running()) << "openbox did not start on " << x_->display();
    }

    // Plays the bundled game in a window (software renderer, a fixed frame
    // time) and waits for its window and its title scene.
    std::unique_ptr<WindowRun> play(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"play", "--renderer", "software", "--dt",
                                         "0.016666666666666666"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = std::make_unique<WindowRun>(runner_, x_->display(), args);
        if (run->WaitForWindow(Title).empty()) {
            ADD_FAILURE() << "no window appeared: " << run->Err();
            return nullptr;
        }
        if (!run->WaitForEvent([](const nlohmann::json& e) {
                return isEvent(e, "scene") && e.value("name", "") == "title";
            })) {
            ADD_FAILURE() << "the title scene did not start: " << run->Err();
            return nullptr;
        }
        return run;
    }

    // Closes the window, which asks first (the demo leaves confirmQuit on),
    // closes it again while it asks, and expects the run to end with 0.
    void closeAndWait(WindowRun& run) {
        std::vector<std::string> before = run.Inputs();
        size_t closes = static_cast<size_t>(std::count(before.begin(), before.end(), "close"));
        ASSERT_TRUE(run.Close());
        // The confirmation opens in the frame that reads the close.
        ASSERT_TRUE(run.WaitForInput("close", closes + 1)) << run.Err();
        ASSERT_TRUE(run.Close());
        EXPECT_EQ(run.Wait(), 0) << run.Err();
    }

    fs::path windowFile() const { return runner_.Path("state/tsuzuri/tsuzuri-demo/window.json"); }
    nlohmann::json keptWindow() const {
        return nlohmann::json::parse(PlayRunner::ReadBytes(windowFile()), nullptr, false);
    }

    PlayRunner runner_;
    std::unique_ptr<VirtualDisplay> x_;
    std::unique_ptr<WindowManager> wm_;
};

} // namespace

// Up, Down and Space are the game's keys (Down and Space held also hold the
// on-screen button), Enter goes on, A is auto-forward, Escape the reader's
// menu, F12 a screenshot; other keys, and the repeats of a held key, reach
// nothing.
TEST_F(WindowEvents, KeysReachTheGameAsTheirActions) {
    auto run = play();
    ASSERT_TRUE(run);
    // Held for a second, Down repeats (the server's autorepeat).
    ASSERT_TRUE(run->Xdo({"key", "a", "Return", "space", "Up", "keydown", "Down", "sleep", "1",
                          "keyup", "Down", "key", "Escape", "F1", "F12"}));
    ASSERT_TRUE(run->WaitForInput("key:f12")) << ::testing::PrintToString(run->Inputs());
    ASSERT_TRUE(
        run->WaitForEvent([](const nlohmann::json& e) { return isEvent(e, "screenshot"); }));
    closeAndWait(*run);

    EXPECT_EQ(withoutQuit(run->Inputs()),
              (std::vector<std::string>{"auto", "go", "key:space", "hold:on", "hold:off", "key:up",
                                        "key:down", "hold:on", "hold:off", "menu", "key:f12"}));
    // The screenshot is the canvas as shown: the window's 540 x 960 pixels.
    std::string file;
    for (const nlohmann::json& e : run->Trace())
        if (isEvent(e, "screenshot")) file = e.value("file", "");
    std::string png = PlayRunner::ReadBytes(runner_.Path(file));
    ASSERT_GE(png.size(), 24u) << file;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto bigEndian = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(png[at + i]);
        return v;
    };
    EXPECT_EQ(bigEndian(16), 540u);
    EXPECT_EQ(bigEndian(20), 960u);
}

// A press on an on-screen button holds it; released over it, it is a click,
// which turns the page on the release; released elsewhere (another button,
// outside the window) the hold ends without a click; a press off every
// button presses none.
TEST_F(WindowEvents, AReleaseOverThePressedButtonIsAClickElsewhereNoClick) {
    auto run = play();
    ASSERT_TRUE(run);
    const WindowSize size = run->Size();
    ASSERT_EQ(size, (WindowSize{layout::CanvasWidth, layout::CanvasHeight}));
    const Point up = button(size, layout::ButtonUpX), down = button(size, layout::ButtonDownX),
                select = button(size, layout::ButtonSelectX);

    // The title's first page waits for the reader with its page icon.
    ASSERT_TRUE(run->WaitForEvent([](const nlohmann::json& e) {
        return isEvent(e, "icon") && e.value("visible", false) &&
               e.value("sprite", "") == "Image/icon/icon_page";
    }));
    // Held for a moment, so that the press and the release fall in different frames.
    ASSERT_TRUE(
        run->Xdo({"mousemove", "--window", run->window(), std::to_string(down.x),
                  std::to_string(down.y), "mousedown", "1", "sleep", "0.3", "mouseup", "1"}));
    ASSERT_TRUE(run->WaitForInput("release:down")) << ::testing::PrintToString(run->Inputs());

    struct Case {
        const char* what;
        Point press, release;
        std::vector<std::string> actions;
    };
    const Point between =
        inWindow(size, (layout::ButtonUpX + layout::ButtonDownX) / 2, layout::ButtonY);
    const Point upperScreen = inWindow(size, 0, layout::ScreenUpY);
    const Case cases[] = {
        {"released over another button", up, select, {"press:up", "cancel:up"}},
        {"released outside the window",
         select,
         {size.width + 60, size.height / 2},
         {"press:select", "cancel:select"}},
        {"pressed between two buttons", between, down, {}},
        {"a click on the upper screen: go on", upperScreen, upperScreen, {"go"}},
        {"a click on the up button", up, up, {"press:up", "release:up"}},
    };
    std::vector<std::string> expected = {"press:down", "release:down"};
    for (const Case& c : cases) {
        ASSERT_TRUE(run->Drag(c.press.x, c.press.y, c.release.x, c.release.y)) << c.what;
        expected.insert(expected.end(), c.actions.begin(), c.actions.end());
        if (!c.actions.empty()) {
            size_t count = std::count(expected.begin(), expected.end(), c.actions.back());
            ASSERT_TRUE(run->WaitForInput(c.actions.back(), count))
                << c.what << ": " << ::testing::PrintToString(run->Inputs());
        }
    }
    closeAndWait(*run);
    EXPECT_EQ(withoutQuit(run->Inputs()), expected);

    // The page turned on the release (its icon went), not on the press.
    std::vector<nlohmann::json> trace = run->Trace();
    int64_t pressFrame = -1, releaseFrame = -1, turnFrame = -1;
    for (const nlohmann::json& e : trace) {
        if (isEvent(e, "input") && e["action"] == "press:down") pressFrame = e["frame"];
        if (isEvent(e, "input") && e["action"] == "release:down") releaseFrame = e["frame"];
        if (releaseFrame >= 0 && turnFrame < 0 && isEvent(e, "icon") && !e.value("visible", true))
            turnFrame = e["frame"];
    }
    EXPECT_LT(pressFrame, releaseFrame);
    EXPECT_EQ(turnFrame, releaseFrame);
}

// The reader's menu driven with real keys and the mouse: Escape opens it
// over the scene, Down moves, Left turns the music down, a click on an entry
// picks it, a right click closes it; closing the window asks first, in the
// demo's Japanese, and a click on "はい" ends the run. Screenshots (F12) of
// the scene, the menu and the confirmation each show something else.
TEST_F(WindowEvents, TheReaderMenuByKeysAndTheMouse) {
    using tsuzuri::ReaderControls;
    auto run = play();
    ASSERT_TRUE(run);
    const WindowSize size = run->Size();
    auto entry = [&](int32_t index) {
        return inWindow(size, 0,
                        ReaderControls::MenuFirstY -
                            ReaderControls::MenuPitch * static_cast<float>(index));
    };
    ASSERT_TRUE(run->WaitForEvent([](const nlohmann::json& e) {
        return isEvent(e, "icon") && e.value("visible", false) &&
               e.value("sprite", "") == "Image/icon/icon_page";
    }));
    // Each screenshot read at once: the next one may take its name.
    std::vector<std::string> shots;
    int64_t lastShot = -1; // the frame of the last screenshot
    auto shoot = [&]() {
        if (!run->Xdo({"key", "F12"})) return false;
        std::string file;
        if (!run->WaitForEvent([&](const nlohmann::json& e) {
                if (!isEvent(e, "screenshot") || e.value("frame", int64_t{0}) <= lastShot)
                    return false;
                file = e.value("file", "");
                lastShot = e.value("frame", int64_t{0});
                return true;
            }))
            return false;
        shots.push_back(PlayRunner::ReadBytes(runner_.Path(file)));
        return !shots.back().empty();
    };
    auto seen = [&](const char* event, const char* op) {
        return run->WaitForEvent([=](const nlohmann::json& e) {
            return isEvent(e, event) && (!op || e.value("op", "") == op);
        });
    };
    ASSERT_TRUE(shoot());
    ASSERT_TRUE(run->Xdo({"key", "Escape"}));
    ASSERT_TRUE(seen("menu", "open"));
    // Down to the music's volume, then Left: 100 % to 90 %.
    ASSERT_TRUE(run->Xdo({"key", "Down", "Down", "Down", "Down", "Left"}));
    ASSERT_TRUE(seen("volume", nullptr)) << ::testing::PrintToString(run->Inputs());
    ASSERT_TRUE(shoot());
    const Point autoEntry = entry(static_cast<int32_t>(ReaderControls::Entry::Auto));
    ASSERT_TRUE(run->Click(autoEntry.x, autoEntry.y));
    ASSERT_TRUE(seen("auto", nullptr)) << ::testing::PrintToString(run->Inputs());
    ASSERT_TRUE(run->Xdo({"click", "3"}));
    ASSERT_TRUE(seen("menu", "close"));
    ASSERT_TRUE(run->Close());
    ASSERT_TRUE(seen("confirm", "open"));
    ASSERT_TRUE(shoot());
    const Point yes = entry(0);
    ASSERT_TRUE(run->Click(yes.x, yes.y));
    EXPECT_EQ(run->Wait(), 0) << run->Err();

    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0], shots[1]) << "the menu is drawn over the scene";
    EXPECT_NE(shots[1], shots[2]) << "the confirmation is not the menu";
    std::vector<nlohmann::json> trace = run->Trace();
    std::vector<std::string> menu;
    for (const nlohmann::json& e : trace)
        if (isEvent(e, "menu")) menu.push_back(e.value("op", "") + " " + e.value("entry", ""));
    EXPECT_EQ(menu, (std::vector<std::string>{"open ", "move auto", "move skipRead", "move backlog",
                                              "move bgmVolume", "change bgmVolume", "pick auto",
                                              "close "}));
    std::vector<std::string> confirm;
    for (const nlohmann::json& e : trace)
        if (isEvent(e, "confirm")) confirm.push_back(e.value("op", ""));
    EXPECT_EQ(confirm, (std::vector<std::string>{"open", "yes"}));
    EXPECT_EQ(trace.back()["event"], "quit");
    // The volume is the reader's own setting, kept in the config folder.
    nlohmann::json kept = nlohmann::json::parse(
        PlayRunner::ReadBytes(runner_.Path("config/tsuzuri/tsuzuri-demo/reader.json")), nullptr,
        false);
    EXPECT_EQ(kept.value("bgmVolume", -1), 90) << kept.dump();
}

// After a resize to another shape the canvas is letterboxed: each button is
// where it is drawn, and the bands press nothing.
TEST_F(WindowEvents, ButtonsAreWhereTheyAreDrawnInAResizedWindow) {
    auto run = play();
    ASSERT_TRUE(run);
    struct Case {
        WindowSize size;
        Point band; // a point in a band beside or below the canvas
    };
    const Case cases[] = {
        {{1000, 500}, {20, 470}},  // wider: bands left and right
        {{400, 1000}, {200, 996}}, // taller: bands above and below
        {{300, 533}, {150, 532}},  // smaller, nearly the canvas's shape
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(run->Xdo({"windowsize", "--sync", run->window(), std::to_string(c.size.width),
                              std::to_string(c.size.height)}));
        ASSERT_TRUE(run->WaitForSize(c.size)) << c.size.width << "x" << c.size.height;
        ASSERT_TRUE(run->Click(c.band.x, c.band.y));
        for (auto [x, name] :
             {std::pair{layout::ButtonSelectX, "select"}, std::pair{layout::ButtonUpX, "up"},
              std::pair{layout::ButtonDownX, "down"}}) {
            Point p = button(c.size, x);
            ASSERT_TRUE(run->Click(p.x, p.y));
            expected.push_back(std::string("press:") + name);
            expected.push_back(std::string("release:") + name);
        }
        ASSERT_TRUE(run->WaitForInput("release:down", expected.size() / 6))
            << c.size.width << "x" << c.size.height << ": "
            << ::testing::PrintToString(run->Inputs());
    }
    closeAndWait(*run);
    EXPECT_EQ(withoutQuit(run->Inputs()), expected);
}

// F11 and Alt+Enter toggle full screen; window.json beside the store keeps
// the window's size and full-screen state for the next run, which starts so;
// the game's store holds none of it.
TEST_F(WindowEvents, FullScreenTogglesAndTheNextRunStartsAsTheLastEnded) {
    const WindowSize screen{VirtualDisplay::Width, VirtualDisplay::Height}, sized{600, 700};
    {
        auto run = play();
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->Xdo({"windowsize", "--sync", run->window(), "600", "700"}));
        ASSERT_TRUE(run->WaitForSize(sized));
        ASSERT_TRUE(run->Xdo({"key", "F11"}));
        ASSERT_TRUE(run->WaitForSize(screen)) << "F11 did not make the window full screen";
        // The whole chord within one frame: the modifier is up again when the frame reads the
        // events.
        ASSERT_TRUE(run->Xdo({"key", "--delay", "0", "alt+Return"}));
        ASSERT_TRUE(run->WaitForSize(sized)) << "Alt+Enter did not end full screen";
        ASSERT_TRUE(run->Xdo({"key", "F11"}));
        ASSERT_TRUE(run->WaitForSize(screen));
        closeAndWait(*run);
        // The keys that toggle full screen are not the game's.
        EXPECT_EQ(withoutQuit(run->Inputs()), std::vector<std::string>{});
    }
    EXPECT_EQ(keptWindow(),
              (nlohmann::json{{"width", 600}, {"height", 700}, {"fullscreen", true}}));
    RunResult prefs = runner_.Run({"prefs", "list"});
    ASSERT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_NE(prefs.out.find("PlayCount=1"), std::string::npos) << prefs.out;
    for (const char* word : {"width", "height", "fullscreen", "window"})
        EXPECT_EQ(prefs.out.find(word), std::string::npos) << prefs.out;

    {
        auto run = play();
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->WaitForSize(screen)) << "the second run did not start full screen";
        ASSERT_TRUE(run->Xdo({"key", "F11"}));
        ASSERT_TRUE(run->WaitForSize(sized)) << "leaving full screen did not give the kept size";
        closeAndWait(*run);
    }
    EXPECT_EQ(keptWindow(),
              (nlohmann::json{{"width", 600}, {"height", 700}, {"fullscreen", false}}));

    // --size overrides the kept size.
    auto run = play({"--size", "300x400"});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->WaitForSize({300, 400}));
    closeAndWait(*run);
}

// Closing the window (the window manager's close, as its close button does)
// ends the run in order: "quit" is the last event, the dump is written, the
// exit code is 0 and the store holds what the run wrote.
TEST_F(WindowEvents, ClosingTheWindowEndsTheRunInOrder) {
    const fs::path dump = runner_.Path("dump.json");
    auto run = play({"--dump", dump.string()});
    ASSERT_TRUE(run);
    ASSERT_TRUE(
        run->WaitForEvent([](const nlohmann::json& e) { return e.value("frame", 0) >= 60; }));
    closeAndWait(*run);

    std::vector<nlohmann::json> trace = run->Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back()["event"], "quit");
    EXPECT_EQ(run->Inputs(), (std::vector<std::string>{"close", "close"}));
    nlohmann::json state = nlohmann::json::parse(PlayRunner::ReadBytes(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no dump was written";
    EXPECT_EQ(state["frame"], trace.back()["frame"]);

    RunResult prefs = runner_.Run({"prefs", "list"});
    ASSERT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_NE(prefs.out.find("PlayCount=1\n"), std::string::npos) << prefs.out;
    EXPECT_NE(prefs.out.find("Parameter29=0\n"), std::string::npos) << prefs.out;
    EXPECT_TRUE(fs::exists(windowFile()));
}

// SIGTERM ends a window run as it ends a headless one (not as a closed
// window): "quit" last, the dump and window.json written, exit code 143.
TEST_F(WindowEvents, SigtermEndsAWindowRunAsItEndsAHeadlessOne) {
    const fs::path dump = runner_.Path("dump.json");
    auto run = play({"--dump", dump.string()});
    ASSERT_TRUE(run);
    ASSERT_TRUE(
        run->WaitForEvent([](const nlohmann::json& e) { return e.value("frame", 0) >= 60; }));
    ASSERT_EQ(::kill(run->pid(), SIGTERM), 0);
    EXPECT_EQ(run->Wait(), 143) << run->Err();

    std::vector<nlohmann::json> trace = run->Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back()["event"], "quit");
    EXPECT_EQ(trace[trace.size() - 2]["message"], "the run ends on SIGTERM");
    nlohmann::json state = nlohmann::json::parse(PlayRunner::ReadBytes(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no dump was written";
    EXPECT_EQ(state["frame"], trace.back()["frame"]);
    EXPECT_TRUE(fs::exists(windowFile()));
}

// A display server that dies mid-run: the run ends where it stands, in order
// ("quit" last, the dump and window.json written), with one line that says
// so instead of Xlib's own two, and exit code 1.
TEST_F(WindowEvents, ALostDisplayEndsTheRunInOrderWithOneLine) {
    const fs::path dump = runner_.Path("dump.json");
    auto run = play({"--dump", dump.string()});
    ASSERT_TRUE(run);
    ASSERT_TRUE(
        run->WaitForEvent([](const nlohmann::json& e) { return e.value("frame", 0) >= 60; }));
    const std::string display = x_->display();
    x_->Kill();
    EXPECT_EQ(run->Wait(), 1) << run->Err();

    std::vector<nlohmann::json> trace = run->Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back()["event"], "quit");
    const std::string line = "the connection to the display " + display +
                             " was lost (the X server went away); the run ends";
    EXPECT_EQ(trace[trace.size() - 2]["message"], line);
    RunResult ended;
    ended.err = run->Err();
    std::vector<std::string> said;
    for (const std::string& l : ended.ErrLines())
        if (l.find("X") != std::string::npos || l.find("display") != std::string::npos)
            said.push_back(l);
    EXPECT_EQ(said, std::vector<std::string>{"error: " + line});
    nlohmann::json state = nlohmann::json::parse(PlayRunner::ReadBytes(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no dump was written";
    EXPECT_EQ(state["frame"], trace.back()["frame"]);
    EXPECT_TRUE(fs::exists(windowFile()));
}

// Under --platform android the back key (Escape) opens the quit dialog, a
// message box of the system's; No (its Escape) goes on with the story, Yes
// (its Return) ends the run in order.
TEST_F(WindowEvents, TheQuitDialogAsksAndItsAnswerIsTraced) {
    auto run = play({"--platform", "android"});
    ASSERT_TRUE(run);
    const std::string game = run->window();
    auto dialogShown = [&] {
        std::string active = RunTool(x_->display(), {"xdotool", "getactivewindow"}).out;
        active = active.substr(0, active.find('\n'));
        return !active.empty() && active != game;
    };
    auto waitForDialog = [&] {
        for (int i = 0; i < 500 && !dialogShown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return dialogShown();
    };

    ASSERT_TRUE(run->Xdo({"key", "Escape"}));
    ASSERT_TRUE(waitForDialog()) << "no dialog appeared";
    ASSERT_TRUE(run->Xdo({"key", "Escape"}));
    ASSERT_TRUE(run->WaitForInput("dialog:no")) << ::testing::PrintToString(run->Inputs());
    // The story goes on after a No.
    int64_t answered = 0;
    for (const nlohmann::json& e : run->Trace())
        if (isEvent(e, "input") && e["action"] == "dialog:no") answered = e["frame"];
    ASSERT_TRUE(run->WaitForEvent(
        [&](const nlohmann::json& e) { return e.value("frame", int64_t{0}) > answered + 10; }));

    ASSERT_TRUE(run->Xdo({"windowactivate", "--sync", game, "key", "Escape"}));
    ASSERT_TRUE(waitForDialog()) << "no dialog appeared the second time";
    ASSERT_TRUE(run->Xdo({"key", "Return"}));
    EXPECT_EQ(run->Wait(), 0) << run->Err();

    EXPECT_EQ(run->Inputs(),
              (std::vector<std::string>{"key:back", "dialog:no", "key:back", "dialog:yes"}));
    std::vector<std::string> results;
    for (const nlohmann::json& e : run->Trace())
        if (isEvent(e, "log") && e.value("message", "").starts_with("result:"))
            results.push_back(e["message"]);
    EXPECT_EQ(results, (std::vector<std::string>{"result:False", "result:True"}));
    EXPECT_EQ(run->Trace().back()["event"], "quit");
}
