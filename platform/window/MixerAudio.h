// The audio device of the window: clips decoded by the sound mixer and
// played on its channels, one channel a player. Each player keeps the game
// clock's timing of the headless device (a one-shot clip is over after its
// decoded length of game time), so a window run plays the same story as a
// headless one; the mixer only makes it heard.
#pragma once

#include "platform/services/AudioDevice.h"

#include <memory>
#include <string>

namespace tsuzuri {

// The device through the sound card, or null with `why` set when there is
// no audio device (the caller then uses silent players).
std::unique_ptr<AudioDevice> OpenMixerAudio(std::string& why);

} // namespace tsuzuri
