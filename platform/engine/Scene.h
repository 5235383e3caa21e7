// A scene: the root objects that a scene builder made under a name. The
// engine owns the running scene and replaces it at the end of a frame.
#pragma once

#include "platform/engine/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tsuzuri {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }
    Object& CreateObject(std::string name);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

private:
    friend class Engine;
    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<Object>> roots_;
};

// Builds a scene's objects and components and sets their public fields.
using SceneBuilder = std::function<void(Scene&)>;

} // namespace tsuzuri
