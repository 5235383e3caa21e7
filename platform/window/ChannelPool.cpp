/*
 * Channel numbers are indices into a list of taken flags, which never shrinks, so releasing one
 * leaves the others unchanged.
 */
#include "platform/window/ChannelPool.h"

#include "platform/base/Assert.h"
#include <algorithm>

namespace tsuzuri {

int ChannelPool::Acquire() {
    auto free = std::find(taken_.begin(), taken_.end(), false);
    // With two channels, both taken, this appends index 2; insert's returned iterator stays valid
    // even if growth reallocates.
    if (free == taken_.end()) free = taken_.insert(taken_.end(), false);
    *free = true;
    return static_cast<int>(free - taken_.begin());
}

void ChannelPool::Release(int channel) {
    TSUZURI_ASSERT(channel >= 0 && channel < size() && taken_[static_cast<size_t>(channel)]);
    if (channel >= 0 && channel < size()) taken_[static_cast<size_t>(channel)] = false;
}

int ChannelPool::taken() const {
    return static_cast<int>(std::count(taken_.begin(), taken_.end(), true));
}

} // namespace tsuzuri
