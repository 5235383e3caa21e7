// The platform without a window: a fixed frame time, scripted input, an
// off-screen software renderer (it draws only when a picture is needed), a
// silent audio device and the simulated advert network (its settings can be
// replaced in the bundle).
#pragma once

#include "platform/audio/SilentAudio.h"
#include "platform/engine/Platform.h"
#include "platform/headless/HeadlessDialog.h"
#include "platform/sdl/OffscreenRenderer.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace tsuzuri {

// The headless bundle, drawing `width` x `height` pixels (the game's canvas,
// or the size asked for).
Platform MakeHeadlessPlatform(int32_t width, int32_t height, double frameTime = 1.0 / 60,
                              InputScript input = {});

} // namespace tsuzuri
