// What the input queue presses and releases: an on-screen control found by
// its input name ("up", "down", "select", "ad"), which the scene gives it.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace tsuzuri {

class PointerTarget : public Component {
public:
    std::string inputName;

    // The pointer goes down on the control and holds it.
    virtual void Press() = 0;
    // The pointer is released on the control: the hold ends and it is clicked.
    virtual void Release() = 0;
    // The pointer is released elsewhere: the hold ends without a click.
    virtual void Cancel() = 0;
};

} // namespace tsuzuri
