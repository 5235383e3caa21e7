// The game clock: frame number, game time and frame time. The engine advances
// it once per frame; nothing else reads the wall clock for game time.
#pragma once

#include <cstdint>

namespace tsuzuri {

struct Clock {
    uint64_t frame = 0;          // frames since the engine started, from 0
    double time = 0;             // game time in seconds at the start of this frame
    float deltaTime = 1.0f / 60; // seconds of this frame (headless: the fixed --dt)
};

} // namespace tsuzuri
