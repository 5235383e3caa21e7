// Proves that the interpreter's per-frame step allocates nothing: waiting,
// retrying a gated row and running flow rows, with the trace off.
// (Rows that write a log line build that line, so none of them is used here.)
#include "script/ScriptManager.h"

#include "platform/engine/Object.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/TestGame.h"
#include "text/ScenarioManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<bool> counting{false};
// Both atomics are constant-initialized, so the operators below can use them even for allocations
// made before main starts, and from any thread.
static std::atomic<long> allocations{0};

// Shared by the four forms of new; it reports failure as null and leaves it to the caller to throw
// or pass it on.
static void* counted(std::size_t size) noexcept {
    if (counting) ++allocations;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory, so a
    // request of 0 bytes asks for 1.
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

using namespace tsuzuri;
using namespace tsuzuri::testing;

TEST(ScriptStep, AllocatesNothing) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = WaitTime, .f1 = 0.1f}),
                         Csv({.cmd = SetParameter, .a1 = 2, .f1 = 4}),
                         Csv({.cmd = JumpGreaterThan, .a1 = 2, .f1 = 5, .j1 = 0}),
                         Csv({.cmd = FlagOn, .a1 = 3}), Csv({.cmd = JumpIndex, .j1 = 0})});
    game.Start();
    // Log and trace outputs are shut before counting starts, so they cannot add allocations of
    // their own.
    game.engine().log().listener = nullptr;
    game.engine().log().toStandardError = false;
    game.engine().log().trace = nullptr;
    game.engine().trace().Open(nullptr, false);
    auto* script = game.engine().Find("ScriptManager")->GetComponent<ScriptManager>();
    auto* display = game.engine().Find("ScenarioManager")->GetComponent<ScenarioManager>();
    // Whatever the first frames allocate once is spent here, uncounted.
    game.Frames(3);

    // While this is set, each replaced new in the whole program counts, so the loops call Update
    // directly instead of running whole frames.
    counting = true;
    for (int i = 0; i < 200; ++i)
        script->Update();
    // The same step is measured again with the scenario display in another state.
    display->status.gameStatus = ScenarioManager::GameStatus::ReadScenario;
    for (int i = 0; i < 50; ++i)
        script->Update();
    // Counting ends before the check, since gtest may allocate.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}
