/*
 * Runs whole engines without a window, one RunFrame at a time, and checks what shows from outside:
 * look-up, component steps, scene loads, log messages, stored preferences and the clock. A scene
 * is registered as a builder function, StartScene runs it, and small components defined here count
 * or record their steps as frames go by. BareEngine gathers the logged errors and warnings in
 * vectors. The tests that need their own store or clock build an Engine directly, and must hand
 * both over at construction.
 */
#include "platform/engine/Engine.h"
#include "core/GameLayout.h"

#include "platform/engine/Object.h"
#include "platform/ui/PointerButton.h"
#include "tests/support/BareEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

using namespace tsuzuri;

namespace {

class Counter : public Component {
    TSUZURI_COMPONENT(Counter)
public:
    int awakes = 0, starts = 0, updates = 0;
    bool throwOnUpdate = false;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override {
        // Counted before the throw, so an update that fails is still in the count.
        ++updates;
        if (throwOnUpdate) throw std::runtime_error("boom");
    }
};

// Makes two objects named "Text": one deep under Canvas, then one at the root. The name look-up
// test needs both, in this order.
struct Harness : tsuzuri::testing::BareEngine {
    Harness() {
        engine.RegisterScene("a", [](Scene& scene) {
            scene.CreateObject("Keeper").AddComponent<Counter>();
            Object& canvas = scene.CreateObject("Canvas");
            canvas.CreateChild("Screen").CreateChild("Text").AddComponent<Counter>();
            scene.CreateObject("Text");
        });
        engine.RegisterScene("b", [](Scene& scene) { scene.CreateObject("Other"); });
        // Builds the scene before the constructor returns, so tests can call Find without having
        // run a frame.
        engine.StartScene("a");
    }
};

} // namespace

TEST(Engine, FindsObjectsByNameAndPath) {
    Harness h;
    Object* byPath = h.engine.Find("Canvas/Screen/Text");
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->Path(), "Canvas/Screen/Text");
    // Canvas is entered before the root's own "Text" is reached. A search level by level would
    // return the root one instead.
    EXPECT_EQ(h.engine.Find("Text"), byPath) << "the first of that name, depth first";
    // A path names every step: Text lies below Canvas, but through Screen, so leaving Screen out
    // finds nothing.
    EXPECT_EQ(h.engine.Find("Canvas/Text"), nullptr);
    EXPECT_EQ(h.engine.Find("Nothing"), nullptr);
}

TEST(Engine, ComponentsAwakeAtCreationStartOnTheirFirstFrameAndUpdateEachFrame) {
    Harness h;
    Counter* keeper = h.engine.Find("Keeper")->GetComponent<Counter>();
    // Awake ran while the scene was being built; Start is held back until a frame runs.
    EXPECT_EQ(keeper->awakes, 1);
    EXPECT_EQ(keeper->starts, 0);
    h.engine.RunFrame();
    h.engine.RunFrame();
    EXPECT_EQ(keeper->starts, 1);
    // Start and the first Update share a frame: two frames give one start and two updates, not
    // one.
    EXPECT_EQ(keeper->updates, 2);
}

TEST(Engine, KeptObjectsSurviveALoadAndDiscardedOnesAreGoneAtOnce) {
    Harness h;
    Object* keeper = h.engine.Find("Keeper");
    h.engine.KeepAcrossLoads(*keeper);
    // Discarding a parent takes its whole subtree out of look-up, without a frame in between.
    h.engine.Discard(*h.engine.Find("Canvas"));
    EXPECT_EQ(h.engine.Find("Canvas/Screen/Text"), nullptr) << "not found once discarded";
    EXPECT_EQ(h.engine.FindFirstActive<Counter>(), keeper->GetComponent<Counter>());
    h.engine.LoadScene("b");
    EXPECT_EQ(h.engine.ActiveSceneName(), "a") << "the load waits for the end of the frame";
    h.engine.RunFrame();
    EXPECT_EQ(h.engine.ActiveSceneName(), "b");
    // The same address, and scene "b" makes no Keeper of its own, so the object was carried over,
    // not built again.
    EXPECT_EQ(h.engine.Find("Keeper"), keeper);
    EXPECT_TRUE(h.engine.Find("Other"));
    // An unknown name is refused at the call, with no frame needed. The count of one also shows
    // that the earlier steps logged no error.
    EXPECT_FALSE(h.engine.LoadScene("missing"));
    EXPECT_EQ(h.errors.size(), 1u);
}

TEST(Engine, AnExceptionInAStepIsLoggedAndTheFrameGoesOn) {
    Harness h;
    Counter* keeper = h.engine.Find("Keeper")->GetComponent<Counter>();
    Counter* text = h.engine.Find("Canvas/Screen/Text")->GetComponent<Counter>();
    keeper->throwOnUpdate = true;
    h.engine.RunFrame();
    // Keeper threw in this same frame, yet the other counter still got its update.
    EXPECT_EQ(text->updates, 1);
    ASSERT_EQ(h.errors.size(), 1u);
    // The message joins the component's type, the step that failed and the exception's own text.
    EXPECT_EQ(h.errors[0], "Counter.Update: boom");
}

class Reenterer : public Component {
    TSUZURI_COMPONENT(Reenterer)
public:
    void Update() override { engine().RunFrame(); }
};

TEST(EngineDeathTest, AFrameAskedForFromInsideAFrameStopsTheProgram) {
    // In this style the child process starts the test binary afresh and runs up to the death
    // statement, so it does not depend on threads the parent has when it forks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Harness h;
    h.engine.Find("Keeper")->AddComponent<Reenterer>();
    // The frame runs in the child process only; the text is a pattern looked for in what the child
    // writes to standard error.
    EXPECT_DEATH(h.engine.RunFrame(), "internal error: !inFrame_ does not hold");
}

class Thrower : public Component {
    TSUZURI_COMPONENT(Thrower)
public:
    int steps = 0;
    // The handle is dropped, and the routine runs on without it: steps still reaches 2.
    void Start() override { (void)StartRoutine(work()); }

private:
    Routine work() {
        ++steps;
        co_await WaitForNextFrame{};
        ++steps;
        // Thrown after a wait, so Start has long returned and the exception comes out where the
        // routine is resumed.
        throw std::runtime_error("clip not found");
    }
};

TEST(Engine, AnExceptionInARoutineIsLoggedAndTheFrameGoesOn) {
    Harness h;
    Thrower& thrower = h.engine.Find("Keeper")->AddComponent<Thrower>();
    Counter* text = h.engine.Find("Canvas/Screen/Text")->GetComponent<Counter>();
    // The first frame starts the routine (steps 1), the second resumes it (steps 2) and it throws,
    // and the third must find nothing left to resume.
    for (int i = 0; i < 3; ++i)
        h.engine.RunFrame();
    EXPECT_EQ(thrower.steps, 2) << "the routine ends at its exception";
    EXPECT_EQ(text->updates, 3) << "the frames go on";
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0], "a routine stopped on an exception: clip not found");
}

TEST(Engine, ButtonActionsReachTheButtonByItsInputName) {
    // Each line gives a frame, an action and a button name. The last one taps "down", for which
    // the scene below has no button.
    auto input = InputScript::Parse("0 press:up\n1 release:up\n2 tap:up\n3 tap:down\n", "in",
                                    GameLayout::InputButtons);
    tsuzuri::testing::BareEngine bare(1.0 / 60, *input);
    Engine& engine = bare.engine;
    std::vector<std::string> events;
    engine.RegisterScene("s", [&](Scene& scene) {
        PointerButton& b = scene.CreateObject("Button_Up").AddComponent<PointerButton>();
        // The script's "up" is matched against this, not against the object's name, "Button_Up".
        b.inputName = "up";
        b.onPointerDown.push_back(
            [&] { events.push_back("down" + std::to_string(engine.clock().frame)); });
        b.onPointerUp.push_back(
            [&] { events.push_back("up" + std::to_string(engine.clock().frame)); });
        b.onClick.push_back(
            [&] { events.push_back("click" + std::to_string(engine.clock().frame)); });
    });
    engine.StartScene("s");
    for (int i = 0; i < 4; ++i)
        engine.RunFrame();
    // A release gives up and then click in one frame; a tap gives down, up and click all in one
    // frame.
    EXPECT_EQ(events,
              (std::vector<std::string>{"down0", "up1", "click1", "down2", "up2", "click2"}));
    ASSERT_EQ(bare.warnings.size(), 1u);
    EXPECT_NE(bare.warnings[0].find("no on-screen button 'down'"), std::string::npos);
}

// A store file that another program deletes during the run: the run's next
// write says so once, as a warning in the log and the trace, and its values
// reach the file made anew at the path.
TEST(Engine, AStoreDeletedDuringTheRunIsOneWarningAndTheWritesGoOn) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the six X's in place, so from the next line on this string holds the real
    // directory name, which the clean-up at the end relies on.
    std::string pattern = (fs::temp_directory_path() / "tsuzuri-engine-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "prefs.sqlite";
    auto [store, problem] = PrefStore::Open(file);
    ASSERT_EQ(problem, "");
    std::vector<std::string> warnings, errors;
    {
        // The engine takes over the store. The enclosing block ends it before the file is opened
        // again below, so the check reads what a finished run left behind.
        Engine engine(MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight),
                      std::make_unique<Resources>("."), std::move(store));
        engine.log().toStandardError = false;
        // Any message that is not a warning lands in errors, so the check that errors is empty
        // covers the other levels too.
        engine.log().listener = [&](LogLevel level, std::string_view message) {
            (level == LogLevel::Warning ? warnings : errors).emplace_back(message);
        };
        // Written before the file is removed and not set again, so finding it in the new file
        // shows that old values are carried over, not just later writes.
        engine.prefs().SetInt("PlayCount", 1);
        fs::remove(file);
        engine.prefs().SetInt("Chapter", 2);
        // A second write after the removal, to show that the warning is not repeated.
        engine.prefs().SetInt("Chapter", 3);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("preference store " + file.string() +
                                        " was deleted by another program"))
        << warnings[0];
    EXPECT_TRUE(errors.empty());
    std::unique_ptr<PrefStore> reopened = PrefStore::OpenToRead(file).value;
    EXPECT_EQ(reopened->GetInt("PlayCount"), 1);
    EXPECT_EQ(reopened->GetInt("Chapter"), 3);
    fs::remove_all(pattern);
}

namespace {

// A clock that gives 10, 20, 30 ms... and counts how often it was asked,
// each ask being a wait for a frame's turn in a window.
class CountingClock : public FrameClock {
public:
    explicit CountingClock(int& asked) : asked_(asked) {}
    double FrameDelta() override { return 0.01 * ++asked_; }

private:
    // Refers to the test's own counter, since the clock itself moves into the engine. The counter
    // must outlive the engine.
    int& asked_;
};

class DeltaLog : public Component {
    TSUZURI_COMPONENT(DeltaLog)
public:
    std::vector<float> seen;
    void Update() override { seen.push_back(engine().clock().deltaTime); }
};

} // namespace

TEST(Engine, EachFrameWaitsForItsOwnTurnAndNoneIsWaitedForAfterTheLast) {
    int asked = 0;
    Platform platform = MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight);
    // Replaced before the platform is moved into the engine, which owns the clock from then on.
    platform.clock = std::make_unique<CountingClock>(asked);
    Engine engine(std::move(platform), std::make_unique<Resources>("."), PrefStore::InMemory());
    engine.log().toStandardError = false;
    engine.RegisterScene("a",
                         [](Scene& scene) { scene.CreateObject("Log").AddComponent<DeltaLog>(); });
    engine.StartScene("a");
    DeltaLog* log = engine.Find("Log")->GetComponent<DeltaLog>();
    EXPECT_EQ(asked, 1) << "the first frame's time, due at once";
    // The first frame uses the time already asked for, so three frames make three asks. Asking
    // ahead at the end of each frame would make four.
    for (int i = 0; i < 3; ++i)
        engine.RunFrame();
    // A run that stops here (its last frame, a quit) ends without waiting
    // for a fourth frame's turn.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(log->seen, (std::vector<float>{0.01f, 0.02f, 0.03f}));
    // 0.01 + 0.02 + 0.03, summed in floating point, hence the tolerance.
    EXPECT_NEAR(engine.clock().time, 0.06, 1e-12);
    EXPECT_EQ(engine.clock().frame, 3u);
}
