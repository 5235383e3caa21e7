// The decoded length of a clip file, read from the file itself: WAV from its
// header (the "fmt " and "data" chunks), OGG Vorbis by its sample count, and
// Ogg audio (.oga), Opus, FLAC and MP3 through libsndfile.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tsuzuri {

// Seconds of sound in `file`, chosen by its extension (one of
// Resources::ClipExtensions); an error says what is wrong with the file (the
// caller names it).
Result<double> ClipLength(const std::filesystem::path& file);
// Seconds of sound in a file libsndfile reads (.oga, .opus, .flac, .mp3).
Result<double> SndfileLength(const std::filesystem::path& file);

// The length of a WAV file of `fileSize` bytes from its first bytes (at least
// the chunks before the samples).
Result<double> WavLength(std::string_view bytes, uint64_t fileSize);

// How a WAV file stores its samples and where they are, from its "fmt " and
// "data" chunks.
struct WavLayout {
    static constexpr uint16_t IntegerPcm = 1;
    static constexpr uint16_t Float = 3;
    static constexpr uint16_t Extensible = 0xFFFE;

    // `IntegerPcm`, `Float`, another encoding's tag, or `Extensible` when the
    // chunk is too short to name the sub-format (that of an extensible file
    // otherwise).
    uint16_t encoding = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;     // frames a second
    uint32_t byteRate = 0; // bytes a second
    uint16_t frameBytes = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0; // of the first sample, from the start of the file
    uint64_t dataBytes = 0;  // what the file holds of the "data" chunk
};

// The layout of a WAV file of `fileSize` bytes from its first bytes; the
// same errors as `WavLength`.
Result<WavLayout> ReadWavLayout(std::string_view bytes, uint64_t fileSize);
// The same from the file; "cannot be read" when it cannot.
Result<WavLayout> ReadWavLayout(const std::filesystem::path& file);

} // namespace tsuzuri
