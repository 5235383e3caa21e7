// Owns every started step routine and resumes each when its wait is over.
// The engine calls `ResumeDue` in the routine phase of a frame and
// `ResumeEndOfFrame` after drawing. Routines resume in the order they were
// started. A routine may start or stop routines (itself included) in a step:
// a stopped routine is destroyed once its current step has returned.
#pragma once

#include "platform/base/Clock.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace tsuzuri {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Takes the routine and runs its first step at once. Returns a null handle
    // when the routine already ended in that step.
    RoutineHandle Start(Component* owner, Routine routine, const Clock& clock);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // Frame phases.
    void ResumeDue(const Clock& clock);
    void ResumeEndOfFrame(const Clock& clock);

    // Receives the message of an exception that escaped a routine's step,
    // and the line for the terminal it carries (`ShownOtherwise`), or "".
    std::function<void(const std::string& message, const std::string& shown)> onError;

private:
    struct Entry {
        uint64_t id = 0;
        Component* owner = nullptr;
        Routine::Handle handle;
        uint64_t waitFrame = 0; // the frame in which the current wait began
        double resumeAt = 0;    // game time at which a seconds wait is over
        bool running = false;
        bool stopped = false;
    };

    void step(size_t index, const Clock& clock);
    void destroy(Entry& entry);
    Entry* find(RoutineHandle handle);
    const Entry* find(RoutineHandle handle) const;
    void compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

} // namespace tsuzuri
