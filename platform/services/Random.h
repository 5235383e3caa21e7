// The one seeded source of random draws (`--seed`). A given `--seed` fixes
// the sequence on every platform: a 64-bit Mersenne Twister with an unbiased
// mapping of its own, so a headless run is reproducible byte for byte.
#pragma once

#include <cstdint>
#include <random>

namespace tsuzuri {

class Random {
public:
    explicit Random(uint64_t seed = 0) : engine_(seed) {}

    // A uniformly drawn integer r with minInclusive <= r < maxExclusive;
    // minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);

private:
    std::mt19937_64 engine_;
};

} // namespace tsuzuri
