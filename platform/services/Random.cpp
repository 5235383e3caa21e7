/*
 * Draws take the chooser's clamped answer when there is one, leaving the engine unadvanced, and
 * otherwise map engine output onto the range.
 */
#include "platform/services/Random.h"

#include <algorithm>

namespace tsuzuri {

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (chooser && maxExclusive > minInclusive) {
        if (std::optional<int32_t> chosen = chooser(minInclusive, maxExclusive))
            return std::clamp(*chosen, minInclusive, maxExclusive - 1);
    }
    // Returning here consumes no draw and keeps span nonzero for the modulo below.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracted in 64 bits: INT32_MIN to INT32_MAX spans 4294967295, too large for int32_t.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(draw % span));
}

} // namespace tsuzuri
