// What the engine needs from the machine it runs on: input, frame time,
// drawing and the native dialog. The headless back end and the window back
// end implement the same interface; game code never knows which one runs.
#pragma once

#include "platform/Input.h"
#include "platform/NativeDialog.h"

#include <cstdint>
#include <vector>

namespace tsuzuri {

class Engine;

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool headless() const = 0;
    // Appends the input actions of `frame`, in order.
    virtual void PollInput(uint64_t frame, std::vector<InputAction>& out) = 0;
    // Seconds of the frame that is about to run (in double precision, so
    // that the game clock after N fixed frames is N times the frame time).
    virtual double FrameDelta() = 0;
    // Draws the running scene (headless: into an off-screen frame).
    virtual void Draw(Engine& engine) { (void)engine; }
    virtual NativeDialog& dialog() = 0;
    // True when no further input will come from a script (a window never runs out).
    virtual bool InputExhausted(uint64_t frame) const {
        (void)frame;
        return false;
    }
};

// No window and no audio device: a fixed frame time and scripted input.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double frameTime = 1.0 / 60, InputScript input = {})
        : frameTime_(frameTime), input_(std::move(input)) {}

    bool headless() const override { return true; }
    void PollInput(uint64_t frame, std::vector<InputAction>& out) override {
        input_.ActionsFor(frame, out);
    }
    double FrameDelta() override { return frameTime_; }
    NativeDialog& dialog() override { return dialog_; }
    bool InputExhausted(uint64_t frame) const override { return input_.ExhaustedAfter(frame); }

    HeadlessDialog& headlessDialog() { return dialog_; }

private:
    double frameTime_;
    InputScript input_;
    HeadlessDialog dialog_;
};

} // namespace tsuzuri
