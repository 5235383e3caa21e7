// The base of every component: a piece of behaviour attached to an object.
//
// Life of a component, in frame order:
// - construction: the scene builder creates it and sets its public fields;
// - `Awake`, at creation: looks up collaborators by object name or path;
// - `Start`, on its first frame, before its first `Update`;
// - `Update`, the per-frame step, once per frame while its object is active;
// - destruction, when its object is discarded or its scene is unloaded: its
//   routines are stopped with it.
#pragma once

#include "platform/engine/Routine.h"

#include <memory>

namespace tsuzuri {

class Engine;
class Object;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual const char* TypeName() const = 0;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}

    Object& object() const { return *object_; }
    Engine& engine() const;

    // True when the component is enabled and its object is active and not discarded.
    bool IsActiveAndEnabled() const;
    // A disabled component gets no `Update` and is not drawn.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);

    // Routines: started ones run their first step inside `StartRoutine`.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);

    // A weak reference target: expires when the component is destroyed.
    std::weak_ptr<Component*> life() const { return life_; }

protected:
    // Called by `SetEnabled` after the flag changed, for a component that reports it.
    virtual void OnEnabledChanged() {}

private:
    friend class Object;
    friend class Engine;
    bool enabled_ = true;
    Object* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    std::shared_ptr<Component*> life_ = std::make_shared<Component*>(this);
};

// A reference to a component that knows when the component is gone.
template <typename T> class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* component) {
        if (component) {
            ptr_ = component;
            life_ = component->life();
        }
    }
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<Component*> life_;
};

} // namespace tsuzuri

// Declares a component's type name, used in log lines and lookups by name.
#define TSUZURI_COMPONENT(Name)                                                                    \
public:                                                                                            \
    static constexpr const char* StaticTypeName = #Name;                                           \
    const char* TypeName() const override {                                                        \
        return StaticTypeName;                                                                     \
    }                                                                                              \
                                                                                                   \
private:
