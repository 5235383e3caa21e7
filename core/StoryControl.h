// What the text display may ask of the story that drives it: end a click
// wait, hand over the chosen answer, stop the story. The script engine
// implements it; the display finds it on the object "ScriptManager" and
// never sees the interpreter itself.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string_view>

namespace tsuzuri {

class StoryControl : public Component {
public:
    // The answer of the choice the story waits for.
    virtual void SetSelectNumber(int32_t selectNum) = 0;
    // True while the story waits for a press.
    virtual bool IsGameStatusWaitClick() const = 0;
    virtual void EndGameStatusWaitClick() = 0;
    // Stops the story at its current row with one error line saying `what`.
    virtual void Stop(std::string_view what) = 0;
};

} // namespace tsuzuri
