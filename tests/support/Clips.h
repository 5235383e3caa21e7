// Tiny WAV clips for tests: 8-bit mono PCM of a given length.
#pragma once

#include <cstdint>
#include <string>

namespace tsuzuri::testing {

inline std::string WavBytes(double seconds, uint32_t rate = 8000) {
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::string data(samples, static_cast<char>(128));
    return "RIFF" + u32(36 + samples) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate) + u16(1) + u16(8) + "data" + u32(samples) + data;
}

} // namespace tsuzuri::testing
