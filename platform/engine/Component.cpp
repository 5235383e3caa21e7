/*
 * Connects a component to the engine through the object that holds it. Routines are started with
 * the component as their owner, so that unregistering it in the destructor can stop them.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tsuzuri {

Component::~Component() {
    if (object_) object_->engine().unregisterComponent(this);
}

Engine& Component::engine() const {
    return object_->engine();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !object_->discarded();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    OnEnabledChanged();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine& e = engine();
    return e.routines().Start(this, std::move(routine), e.clock());
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle) engine().routines().Stop(handle);
    // Cleared even when it was empty, so the caller's handle no longer refers to the stopped
    // routine.
    handle = {};
}

} // namespace tsuzuri
