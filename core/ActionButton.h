// The held state of an on-screen button: true from the press until the
// release, with no time threshold. The scene binds the button's press and
// release to `OnClickDown` and `OnClickUp`; the keys never touch it.
#pragma once

#include "platform/engine/Component.h"

namespace tsuzuri {

class ActionButton : public Component {
    TSUZURI_COMPONENT(ActionButton)
public:
    void Start() override { longTap = false; }

    void OnClickDown() { longTap = true; }
    void OnClickUp() { longTap = false; }
    bool IsButtonLongTap() const { return longTap; }

    bool longTap = false;
};

} // namespace tsuzuri
