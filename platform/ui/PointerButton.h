// An on-screen button that the pointer presses and releases. Other
// components of the scene bind their handlers to its three events; the input
// queue finds the button by its input name ("up", "down", "select", "ad").
#pragma once

#include "platform/engine/PointerTarget.h"

#include <functional>
#include <string>
#include <vector>

namespace tsuzuri {

class PointerButton : public PointerTarget {
    TSUZURI_COMPONENT(PointerButton)
public:
    std::vector<std::function<void()>> onPointerDown;
    std::vector<std::function<void()>> onPointerUp;
    std::vector<std::function<void()>> onClick;

    // The pointer goes down on the button and holds it.
    void Press() override;
    // The pointer is released on the button: the hold ends and the button is clicked.
    void Release() override;
    void Cancel() override;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

} // namespace tsuzuri
