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

// True while either of the story's two held buttons is held (either may be
// gone): holding one speeds the waits, the fades and the typing up.
inline bool IsEitherButtonLongTap(const ComponentRef<ActionButton>& up,
                                  const ComponentRef<ActionButton>& down) {
    const ActionButton* a = up.get();
    const ActionButton* b = down.get();
    return (a && a->IsButtonLongTap()) || (b && b->IsButtonLongTap());
}

} // namespace tsuzuri
