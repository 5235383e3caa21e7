// Where the length of each frame comes from: a fixed step headless, the
// display's pace in a window.
#pragma once

namespace tsuzuri {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds of the frame that is about to run (in double precision, so
    // that the game clock after N fixed frames is N times the frame time).
    virtual double FrameDelta() = 0;
};

// The same step every frame.
class FixedFrameClock : public FrameClock {
public:
    explicit FixedFrameClock(double seconds = 1.0 / 60) : seconds_(seconds) {}
    double FrameDelta() override { return seconds_; }

private:
    double seconds_;
};

} // namespace tsuzuri
