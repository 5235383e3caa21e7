// Objects of a scene: a name, a place in the hierarchy, a local position and
// size (canvas units), an active flag and a list of components.
#pragma once

#include "platform/base/Vector3.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

class Engine;

class Object {
public:
    Object(Engine& engine, std::string name, Object* parent);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    Object* parent() const { return parent_; }
    Engine& engine() const { return *engine_; }

    // Hierarchy.
    Object& CreateChild(std::string name);
    // A child by name, or a descendant by a path such as "Screen_Up/Text".
    Object* FindChild(std::string_view path) const;
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    std::string Path() const;

    // Active flag; an object is active in the hierarchy when it and all its parents are.
    void SetActive(bool active) { active_ = active; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    bool discarded() const;

    // Transform, in canvas units relative to the parent.
    Vector3 localPosition;
    float width = 0, height = 0;

    // Components.
    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template <typename T> T* GetComponent() const {
        for (const auto& component : components_)
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> component);

    Engine* engine_;
    std::string name_;
    Object* parent_;
    bool active_ = true;
    bool discarded_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace tsuzuri
