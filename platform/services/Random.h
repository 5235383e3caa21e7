// The one seeded source of random draws (`--seed`). A given `--seed` fixes
// the sequence on every platform: a 64-bit Mersenne Twister with an unbiased
// mapping of its own, so a headless run is reproducible byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace tsuzuri {

class Random {
public:
    explicit Random(uint64_t seed = 0) : engine_(seed) {}

    // A uniformly drawn integer r with minInclusive <= r < maxExclusive;
    // minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);

    // Decides draws in place of the generator, for tools that try every
    // outcome: given a draw's range it returns the value to draw, or nothing
    // to draw as usual. A value outside the range is clamped into it.
    std::function<std::optional<int32_t>(int32_t minInclusive, int32_t maxExclusive)> chooser;

private:
    std::mt19937_64 engine_;
};

} // namespace tsuzuri
