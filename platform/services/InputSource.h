// Where a frame's input actions come from: a scripted input file headless,
// the keyboard, mouse, touch and gamepad in a window.
#pragma once

#include "platform/services/Input.h"

#include <cstdint>
#include <vector>

namespace tsuzuri {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the input actions of `frame`, in order.
    virtual void PollInput(uint64_t frame, std::vector<InputAction>& out) = 0;
    // True when no further input will come (a window never runs out).
    virtual bool InputExhausted(uint64_t frame) const {
        (void)frame;
        return false;
    }
};

// The actions of an input file, frame by frame.
class ScriptedInputSource : public InputSource {
public:
    explicit ScriptedInputSource(InputScript script = {}) : script_(std::move(script)) {}
    void PollInput(uint64_t frame, std::vector<InputAction>& out) override {
        script_.ActionsFor(frame, out);
    }
    bool InputExhausted(uint64_t frame) const override { return script_.ExhaustedAfter(frame); }

private:
    InputScript script_;
};

} // namespace tsuzuri
