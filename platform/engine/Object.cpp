/*
 * An object owns its children and components, while parent and engine are plain pointers; name
 * searches go down the tree, and paths and state checks climb it.
 */
#include "platform/engine/Object.h"

#include "platform/engine/Engine.h"

namespace tsuzuri {

Object::Object(Engine& engine, std::string name, Object* parent)
    : engine_(&engine), name_(std::move(name)), parent_(parent) {}

Object::~Object() {
    children_.clear();
    // Components go last added first, after the children; the vector's own destructor promises no
    // such order.
    while (!components_.empty())
        components_.pop_back();
}

Object& Object::CreateChild(std::string name) {
    children_.push_back(std::make_unique<Object>(*engine_, std::move(name), this));
    return *children_.back();
}

Object* Object::FindChild(std::string_view path) const {
    std::string_view head = path.substr(0, path.find('/'));
    for (const auto& child : children_) {
        if (child->name_ != head || child->discarded_) continue;
        if (head.size() == path.size()) return child.get();
        // For "Screen_Up/Text" the head has 9 characters, so the rest starts at 10; if it isn't
        // found there, a later sibling of the same name is tried.
        if (Object* found = child->FindChild(path.substr(head.size() + 1))) return found;
    }
    return nullptr;
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

bool Object::discarded() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->discarded_) return true;
    return false;
}

void Object::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    // Taken before the move, which empties `component`; the engine gets it only once owner and
    // list are set.
    Component* raw = component.get();
    components_.push_back(std::move(component));
    engine_->registerComponent(raw);
}

} // namespace tsuzuri
