/*
 * Keeps started routines in a list ordered by id and drives each one through step(), which resumes
 * it and then records its next wait or destroys it. Start runs the first step at once, and the two
 * frame passes choose the later ones by the kind of wait. Ended entries stay in the list until a
 * pass finishes with no step under way, so the indices of steps in progress stay good.
 */
#include "platform/engine/RoutineScheduler.h"

#include "platform/services/Log.h"

#include <algorithm>

namespace tsuzuri {

// Frame times are sums of binary fractions; this keeps a wait of exactly one
// frame time from slipping by a rounding error into the frame after.
static constexpr double TimeTolerance = 1e-6;

RoutineScheduler::~RoutineScheduler() {
    for (Entry& entry : entries_)
        destroy(entry);
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, const Clock& clock) {
    if (!routine.valid()) return {};
    Entry entry;
    entry.id = nextId_++;
    entry.owner = owner;
    entry.handle = routine.release();
    entries_.push_back(entry);
    uint64_t id = entry.id;
    step(entries_.size() - 1, clock);
    RoutineHandle handle{id};
    // The first step may have ended the routine, so the entry is looked up again by id.
    return IsRunning(handle) ? handle : RoutineHandle{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Entry* entry = find(handle);
    if (!entry || entry->stopped) return;
    entry->stopped = true;
    // A coroutine must not be destroyed while it executes; step() does it once resume() has
    // returned.
    if (!entry->running) destroy(*entry);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (Entry& entry : entries_) {
        if (entry.owner != owner || entry.stopped) continue;
        entry.stopped = true;
        if (!entry.running) destroy(entry);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* entry = find(handle);
    return entry && !entry->stopped;
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::ResumeDue(const Clock& clock) {
    // Routines started during this pass lie beyond the count and have just had their first step.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        // A wait begun in frame 10 is passed over until frame 11, even one of zero seconds.
        if (entry.stopped || entry.running || clock.frame <= entry.waitFrame) continue;
        WaitKind kind = entry.handle.promise().waitKind;
        if (kind == WaitKind::NextFrame ||
            (kind == WaitKind::Seconds && clock.time + TimeTolerance >= entry.resumeAt))
            step(i, clock);
    }
    compact();
}

void RoutineScheduler::ResumeEndOfFrame(const Clock& clock) {
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        if (entry.stopped || entry.running) continue;
        // With no test of the frame, a wait begun earlier in this frame ends in it.
        if (entry.handle.promise().waitKind == WaitKind::EndOfFrame) step(i, clock);
    }
    compact();
}

void RoutineScheduler::step(size_t index, const Clock& clock) {
    Routine::Handle handle = entries_[index].handle;
    entries_[index].running = true;
    // Clears the old wait, so that only one set by this step can count.
    handle.promise().waitKind = WaitKind::None;
    ++depth_;
    handle.resume();
    --depth_;
    // The step may have started routines, so the vector may have moved.
    Entry& entry = entries_[index];
    entry.running = false;
    if (std::exception_ptr error = std::exchange(handle.promise().exception, nullptr)) {
        std::string message = "unknown exception", shown;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = e.what();
            shown = ShownLineOf(e);
        } catch (...) {
        }
        if (onError) onError("a routine stopped on an exception: " + message, shown);
        entry.stopped = true;
    }
    if (handle.done() || entry.stopped) {
        entry.stopped = true;
        destroy(entry);
        return;
    }
    entry.waitFrame = clock.frame;
    float seconds = handle.promise().waitSeconds;
    // At time 2.0 a wait of 0.5 ends at 2.5; a negative one counts as zero.
    entry.resumeAt = clock.time + (seconds > 0 ? seconds : 0);
}

void RoutineScheduler::destroy(Entry& entry) {
    if (entry.handle) entry.handle.destroy();
    // Emptied so that a second call, as from the destructor, does nothing.
    entry.handle = {};
}

RoutineScheduler::Entry* RoutineScheduler::find(RoutineHandle handle) {
    if (!handle) return nullptr;
    // Ids only rise and compact() keeps the order, so a binary search works.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), handle.id,
                               [](const Entry& e, uint64_t id) { return e.id < id; });
    return it != entries_.end() && it->id == handle.id ? &*it : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->find(handle);
}

void RoutineScheduler::compact() {
    // An erase would shift the entries that steps under way find by index.
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.running; });
}

} // namespace tsuzuri
