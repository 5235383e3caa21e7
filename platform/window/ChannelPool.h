// The mixer channels of the window's audio players: one channel a live
// player, taken when the player is created and given back when it is
// destroyed, the lowest free one first. The channel count grows only when
// every channel is taken, so it stays at the most players alive at once
// (the BGM player and at most `MaxSE` SE players), however many scenes come
// and go.
#pragma once

#include <vector>

namespace tsuzuri {

class ChannelPool {
public:
    // A free channel; the pool grows by one when none is.
    int Acquire();
    void Release(int channel);

    // Channels the mixer must have: the highest ever taken, plus one.
    int size() const { return static_cast<int>(taken_.size()); }
    int taken() const;

private:
    std::vector<bool> taken_;
};

} // namespace tsuzuri
