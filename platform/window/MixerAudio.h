// The audio device of the window: SDL2_mixer plays the clips on its
// channels, one channel a live player (`ChannelPool`). Short clips (the
// sound effects) are decoded whole when a player first plays them, and the
// samples are shared by the players that hold the clip and freed when none
// does; long clips (the music) are streamed from their files while they play
// (`ClipStream`, on a channel of their own through a mixer effect), so a
// long looping BGM never sits decoded in memory. Volumes apply at the next
// mixing pass, so a fade that sets the volume every frame is heard as set.
//
// Each player keeps the game clock's timing of a silent player
// (platform/audio/SilentAudio.h, the one the headless run plays with: a
// one-shot clip is over after its decoded length of game time), so a window
// run plays the same story as a headless one; the mixer only makes it heard.
#pragma once

#include "platform/services/AudioDevice.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tsuzuri {

// Clips this long or longer are streamed; shorter ones are decoded whole
// (4 s at the mixer's 44.1 kHz stereo is 0.7 MB). Seconds.
inline constexpr double StreamFromSeconds = 4;

// Whether the window streams the clip `file` of `length` seconds: a long clip
// of a kind `ClipStream` reads (other WAV encodings are decoded whole).
bool StreamsClip(const std::filesystem::path& file, double length);

// The device through the sound card, or why there is none (the caller then
// uses silent players).
Result<std::unique_ptr<AudioDevice>> OpenMixerAudio();

} // namespace tsuzuri
