// What the input queue hands the reader's own layer: the reader controls
// ("go", "menu", "hold:on", ...) and, while the reader shows something over
// the scene (its menu, the backlog, a confirmation, the hidden text), the
// keys and buttons it takes for itself so that they do not reach the story.
// The first active one in the scene serves; without one, "close" quits and
// the other reader controls are dropped with a warning.
#pragma once

#include "platform/engine/Component.h"
#include "platform/services/Input.h"

namespace tsuzuri {

class ReaderTarget : public Component {
public:
    // A reader control of this frame, in input order.
    virtual void OnReaderAction(const InputAction& action) = 0;
    // True when the reader takes `action` (a key or an on-screen button)
    // for itself; the scene then never sees it.
    virtual bool Intercept(const InputAction& action) = 0;
};

} // namespace tsuzuri
