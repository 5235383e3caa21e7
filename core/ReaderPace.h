// What the text display asks of the reader's comforts, found on the object
// "Reader" of the scene when there is one: the pause after a character as
// the reader's text speed makes it, and a word when a page starts (for the
// backlog, the record of pages read and skipping). Without a reader, or
// with its settings at their defaults, the display types as it always does.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class ReaderPace : public Component {
public:
    static constexpr const char* ObjectName = "Reader";

    // The pause after a character, in seconds, from the display's own
    // `pause`; a negative pause is none at all: the next character shows in
    // the same step (the instant text speed).
    virtual float TypingPause(float pause) const = 0;
    // A page starts on `screenNum` (0 upper, 1 lower) with scenario row
    // `pageNum`, before its screen is cleared; `choice` for a choice page.
    virtual void PageStarting(int32_t screenNum, int32_t pageNum, bool choice) = 0;
};

} // namespace tsuzuri
