// The reader's master volumes over the story's own: one for the music (the
// BGM player) and one for the sound effects and voices (the SE pool). A
// mastered player keeps the volume the story sets, which the story, the trace
// and the dump read back, and gives the device's player that volume times
// its group's master, so a master that changes is heard at once on every
// player of its group. Masters run from 0 (silent) to 1 (the story's own
// volume, the default).
#pragma once

#include "platform/services/AudioDevice.h"

#include <array>
#include <memory>
#include <vector>

namespace tsuzuri {

enum class AudioGroup : int32_t { Music = 0, Effects = 1 };

class AudioMasters {
public:
    AudioMasters() = default;
    AudioMasters(const AudioMasters&) = delete;
    AudioMasters& operator=(const AudioMasters&) = delete;

    float Get(AudioGroup group) const { return masters_[static_cast<size_t>(group)]; }
    // Clamped to 0 to 1; every live player of the group takes it at once.
    void Set(AudioGroup group, float master);

    // `player` with its volume scaled by the group's master, for as long as
    // it lives (the masters must outlive it).
    std::unique_ptr<AudioPlayer> Master(std::unique_ptr<AudioPlayer> player, AudioGroup group);

private:
    friend class MasteredPlayer;
    std::array<float, 2> masters_{1.0f, 1.0f};
    std::vector<class MasteredPlayer*> players_;
};

} // namespace tsuzuri
