/*
 * Assembles the services of a run without a window into one bundle, returned by value. The frame
 * time goes to the clock, the script to the input source and the size to the renderer alone.
 */
#include "platform/headless/HeadlessPlatform.h"

namespace tsuzuri {

Platform MakeHeadlessPlatform(int32_t width, int32_t height, double frameTime, InputScript input) {
    Platform platform;
    platform.clock = std::make_unique<FixedFrameClock>(frameTime);
    platform.input = std::make_unique<ScriptedInputSource>(std::move(input));
    platform.renderer = std::make_unique<OffscreenRenderer>(width, height);
    platform.audio = std::make_unique<SilentAudioDevice>();
    platform.dialog = std::make_unique<HeadlessDialog>();
    platform.ads = std::make_unique<SimulatedAdNetwork>();
    return platform;
}

} // namespace tsuzuri
