/*
 * Checks in which frame a routine goes on after each kind of wait, and that stopping it, or losing
 * its component, ends it. Recorder's routines note "frame:what", and Harness runs frames of a
 * fixed length, so the expected notes can be worked out by hand. Routines are started before the
 * first RunFrame, while the frame number is still 0; that call is frame 0 itself, so a wait for
 * the next frame ends in the second call, frame 1.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "tests/support/BareEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;

namespace {

// A component whose routines write what they do into a log, with frame numbers.
class Recorder : public Component {
    TSUZURI_COMPONENT(Recorder)
public:
    std::vector<std::string> events;
    RoutineHandle runRoutine;

    void note(const std::string& what) {
        events.push_back(std::to_string(engine().clock().frame) + ":" + what);
    }
    Routine Waits(float seconds) {
        note("first");
        co_await WaitForSeconds{seconds};
        note("after");
    }
    Routine Frames() {
        note("a");
        co_await WaitForNextFrame{};
        note("b");
        co_await WaitForEndOfFrame{};
        note("c");
    }
    Routine Forever() {
        while (true) {
            note("tick");
            co_await WaitForNextFrame{};
        }
    }
    Routine StopsItself() {
        // This wait lets StartRoutine return first, so that runRoutine holds the handle by the
        // time it is used below.
        co_await WaitForNextFrame{};
        note("stop");
        // Stopping does not cut the current step short: the code runs on to the next wait and is
        // not resumed from there.
        StopRoutine(runRoutine);
        co_await WaitForNextFrame{};
        note("never");
    }
};

struct Harness : tsuzuri::testing::BareEngine {
    Recorder* recorder = nullptr;
    // 0.25 is exact in binary, so sums of frames hit a wait's end exactly: 0.5 s is over in frame
    // 2, not one later through rounding.
    Harness() : BareEngine(0.25) {
        engine.RegisterScene("s", [this](Scene& scene) {
            recorder = &scene.CreateObject("R").AddComponent<Recorder>();
        });
        engine.StartScene("s");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame();
    }
};

} // namespace

TEST(RoutineScheduler, FirstStepRunsInsideStart) {
    Harness h;
    h.recorder->StartRoutine(h.recorder->Waits(0.5f));
    EXPECT_EQ(h.recorder->events, (std::vector<std::string>{"0:first"}));
}

TEST(RoutineScheduler, SecondsWaitResumesInTheFirstFrameAtOrPastItsEnd) {
    struct Case {
        float seconds;
        const char* resumedAt;
    };
    // Frames are 0.25 s long; a wait of 0 goes on in the next frame.
    for (Case c : {Case{0.0f, "1:after"}, Case{0.25f, "1:after"}, Case{0.3f, "2:after"},
                   Case{0.5f, "2:after"}}) {
        // A new engine for each case, so that frame numbers start from 0 again.
        Harness h;
        h.recorder->StartRoutine(h.recorder->Waits(c.seconds));
        h.frames(4);
        ASSERT_EQ(h.recorder->events.size(), 2u) << c.seconds;
        // For 0.3 s, frame 1 is only 0.25 s on and too early; frame 2, at 0.5 s, is the first past
        // the end.
        EXPECT_EQ(h.recorder->events[1], c.resumedAt) << c.seconds;
    }
}

TEST(RoutineScheduler, FrameAndEndOfFrameWaits) {
    Harness h;
    h.recorder->StartRoutine(h.recorder->Frames());
    h.frames(3);
    // The end-of-frame wait finishes in the frame that began it, so b and c both carry 1.
    EXPECT_EQ(h.recorder->events, (std::vector<std::string>{"0:a", "1:b", "1:c"}));
}

TEST(RoutineScheduler, StoppedRoutineTakesNoFurtherStep) {
    Harness h;
    RoutineHandle handle = h.recorder->StartRoutine(h.recorder->Forever());
    h.frames(2);
    h.recorder->StopRoutine(handle);
    h.frames(2);
    EXPECT_EQ(h.recorder->events, (std::vector<std::string>{"0:tick", "1:tick"}));
    EXPECT_FALSE(handle);
}

TEST(RoutineScheduler, RoutineMayStopItselfDuringItsStep) {
    Harness h;
    h.recorder->runRoutine = h.recorder->StartRoutine(h.recorder->StopsItself());
    h.frames(2);
    EXPECT_EQ(h.recorder->events, (std::vector<std::string>{"1:stop"}));
    // The routine is gone, not left suspended at its second wait.
    EXPECT_EQ(h.engine.routines().RunningCount(), 0u);
}

TEST(RoutineScheduler, RoutinesEndWithTheirComponent) {
    Harness h;
    h.recorder->StartRoutine(h.recorder->Forever());
    h.engine.RegisterScene("other", [](Scene&) {});
    // R is not kept across loads, so its component goes when the load happens at the end of the
    // next frame.
    h.engine.LoadScene("other");
    h.frames(1);
    EXPECT_EQ(h.engine.routines().RunningCount(), 0u);
    h.frames(2); // the routine's frame is gone; nothing may touch it
}
