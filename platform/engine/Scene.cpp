/*
 * Adds root objects at the end of the scene's list and destroys them last first.
 */
#include "platform/engine/Scene.h"

namespace tsuzuri {

Scene::~Scene() {
    while (!roots_.empty())
        roots_.pop_back();
}

Object& Scene::CreateObject(std::string name) {
    roots_.push_back(std::make_unique<Object>(engine_, std::move(name), nullptr));
    return *roots_.back();
}

} // namespace tsuzuri
