// The machine the engine runs on, as a bundle of interfaces: the frame
// clock, the input source, the renderer, the audio device, the native dialog
// and the advert service. A back end fills the bundle (the headless one in
// platform/headless); game code reaches the parts through the engine and
// never knows which back end runs.
#pragma once

#include "platform/services/AdService.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/FrameClock.h"
#include "platform/services/InputSource.h"
#include "platform/services/NativeDialog.h"
#include "platform/services/Renderer.h"

#include <memory>

namespace tsuzuri {

struct Platform {
    std::unique_ptr<FrameClock> clock;
    std::unique_ptr<InputSource> input;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<NativeDialog> dialog;
    std::unique_ptr<AdService> ads;
};

} // namespace tsuzuri
