// Tiny WAV clips for tests: 8-bit mono PCM of a given length, or any
// encoding from samples already in it.
#pragma once

#include <cstdint>
#include <string>

namespace tsuzuri::testing {

inline std::string WavU32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

inline std::string WavU16(uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A WAV file whose "fmt " chunk says `encoding` (1 integer PCM, 3 float, 6
// A-law...), `channels`, `rate` and `bits` a sample, holding `samples`.
inline std::string WavFile(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits,
                           const std::string& samples) {
    uint16_t frameBytes = static_cast<uint16_t>(channels * bits / 8);
    uint32_t size = static_cast<uint32_t>(samples.size());
    return "RIFF" + WavU32(36 + size) + "WAVE" + "fmt " + WavU32(16) + WavU16(encoding) +
           WavU16(channels) + WavU32(rate) + WavU32(rate * frameBytes) + WavU16(frameBytes) +
           WavU16(bits) + "data" + WavU32(size) + samples;
}

inline std::string WavBytes(double seconds, uint32_t rate = 8000) {
    uint32_t samples = static_cast<uint32_t>(seconds * rate);
    return WavFile(1, 1, rate, 8, std::string(samples, static_cast<char>(128)));
}

} // namespace tsuzuri::testing
