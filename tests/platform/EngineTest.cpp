/*
 * Checks the engine's object lookup, component life cycle, scene loads, error handling and button
 * input without a window. Harness builds an engine on a headless backend, registers two small
 * scenes and starts the first, so its objects exist before any frame runs. Tests then call
 * RunFrame and read the counts kept by Counter components or the messages caught by the log
 * listener. Scene "a" is laid out for the lookup tests, and its creation order matters.
 */
#include "platform/Engine.h"

#include "platform/Object.h"
#include "platform/PointerButton.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tsuzuri;

namespace {

// Counts its life-cycle calls, so that a test can tell a missing call from a repeated one.
class Counter : public Component {
    TSUZURI_COMPONENT(Counter)
public:
    int awakes = 0, starts = 0, updates = 0;
    bool throwOnUpdate = false;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override {
        // Counted before the throw, so a failing update is still included in the number.
        ++updates;
        if (throwOnUpdate) throw std::runtime_error("boom");
    }
};

// Preferences stay in memory, so no test leaves a file behind or sees values from another.
struct Harness {
    Engine engine{std::make_unique<HeadlessBackend>(), std::make_unique<Resources>("."),
                  PrefStore::InMemory()};
    std::vector<std::string> errors;
    Harness() {
        engine.log().toStandardError = false;
        engine.log().listener = [this](LogLevel level, std::string_view m) {
            // Only errors are collected; other levels are ignored, and a test may therefore expect
            // an exact number of entries.
            if (level == LogLevel::Error) errors.emplace_back(m);
        };
        // Two objects are called "Text": one deep under Canvas and one at the top level, created
        // after it. This lets a search by bare name show which of the two it prefers.
        engine.RegisterScene("a", [](Scene& scene) {
            scene.CreateObject("Keeper").AddComponent<Counter>();
            Object& canvas = scene.CreateObject("Canvas");
            canvas.CreateChild("Screen").CreateChild("Text").AddComponent<Counter>();
            scene.CreateObject("Text");
        });
        engine.RegisterScene("b", [](Scene& scene) { scene.CreateObject("Other"); });
        engine.StartScene("a");
    }
};

} // namespace

TEST(Engine, FindsObjectsByNameAndPath) {
    Harness h;
    Object* byPath = h.engine.Find("Canvas/Screen/Text");
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->Path(), "Canvas/Screen/Text");
    // Canvas was created before the top-level Text, so a depth-first search goes down into Canvas
    // and meets the nested one first.
    EXPECT_EQ(h.engine.Find("Text"), byPath) << "the first of that name, depth first";
    // A path must name each level, and this one leaves out Screen.
    EXPECT_EQ(h.engine.Find("Canvas/Text"), nullptr);
    EXPECT_EQ(h.engine.Find("Nothing"), nullptr);
}

TEST(Engine, ComponentsAwakeAtCreationStartOnTheirFirstFrameAndUpdateEachFrame) {
    Harness h;
    Counter* keeper = h.engine.Find("Keeper")->GetComponent<Counter>();
    // Awake has already run through StartScene, while Start waits for the first frame and is not
    // repeated in the second.
    EXPECT_EQ(keeper->awakes, 1);
    EXPECT_EQ(keeper->starts, 0);
    h.engine.RunFrame();
    h.engine.RunFrame();
    EXPECT_EQ(keeper->starts, 1);
    EXPECT_EQ(keeper->updates, 2);
}

TEST(Engine, KeptObjectsSurviveALoadAndDiscardedOnesAreGoneAtOnce) {
    Harness h;
    Object* keeper = h.engine.Find("Keeper");
    h.engine.KeepAcrossLoads(*keeper);
    h.engine.Discard(*h.engine.Find("Canvas"));
    EXPECT_EQ(h.engine.Find("Canvas/Screen/Text"), nullptr) << "not found once discarded";
    EXPECT_EQ(h.engine.FindFirstActive<Counter>(), keeper->GetComponent<Counter>());
    h.engine.LoadScene("b");
    EXPECT_EQ(h.engine.ActiveSceneName(), "a") << "the load waits for the end of the frame";
    // The switch happens at the end of this frame, so Find sees the objects of scene "b" only
    // afterwards.
    h.engine.RunFrame();
    EXPECT_EQ(h.engine.ActiveSceneName(), "b");
    // Scene "b" creates no Keeper, and the pointer is the same as before, so this is the kept
    // object itself and not a new one.
    EXPECT_EQ(h.engine.Find("Keeper"), keeper);
    EXPECT_TRUE(h.engine.Find("Other"));
    // An unknown name is refused at the call, with one error logged, instead of at the end of the
    // frame.
    EXPECT_FALSE(h.engine.LoadScene("missing"));
    EXPECT_EQ(h.errors.size(), 1u);
}

TEST(Engine, AnExceptionInAStepIsLoggedAndTheFrameGoesOn) {
    Harness h;
    Counter* keeper = h.engine.Find("Keeper")->GetComponent<Counter>();
    Counter* text = h.engine.Find("Canvas/Screen/Text")->GetComponent<Counter>();
    keeper->throwOnUpdate = true;
    h.engine.RunFrame();
    // Keeper was created first and throws first, so this count shows that the exception ended only
    // its own step.
    EXPECT_EQ(text->updates, 1);
    ASSERT_EQ(h.errors.size(), 1u);
    // The message is made of the component, the method and the exception's text.
    EXPECT_EQ(h.errors[0], "Counter.Update: boom");
}

TEST(Engine, ButtonActionsReachTheButtonByItsInputName) {
    std::string error;
    auto input =
        InputScript::Parse("0 press:up\n1 release:up\n2 tap:up\n3 tap:down\n", "in", error);
    Engine engine{std::make_unique<HeadlessBackend>(1.0 / 60, *input),
                  std::make_unique<Resources>("."), PrefStore::InMemory()};
    engine.log().toStandardError = false;
    std::vector<std::string> events;
    std::vector<std::string> warnings;
    engine.log().listener = [&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Warning) warnings.emplace_back(m);
    };
    engine.RegisterScene("s", [&](Scene& scene) {
        PointerButton& b = scene.CreateObject("Button_Up").AddComponent<PointerButton>();
        // Input actions are matched with this name, not with the object's name "Button_Up".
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
    // A click comes with the release, after the up event. A tap is a press and a release in one
    // frame, so frame 2 gives all three events.
    EXPECT_EQ(events,
              (std::vector<std::string>{"down0", "up1", "click1", "down2", "up2", "click2"}));
    // The tap on "down" in frame 3 finds no button with that name, which gives one warning and no
    // event.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no on-screen button 'down'"), std::string::npos);
}
