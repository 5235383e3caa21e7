// The decoded length of a clip file, read from the file itself: WAV from its
// header (the "fmt " and "data" chunks), OGG Vorbis by its sample count.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tsuzuri {

// Seconds of sound in `file`, chosen by its extension (".wav" or ".ogg");
// an error says what is wrong with the file (the caller names it).
Result<double> ClipLength(const std::filesystem::path& file);

// The length of a WAV file of `fileSize` bytes from its first bytes (at least
// the chunks before the samples).
Result<double> WavLength(std::string_view bytes, uint64_t fileSize);

} // namespace tsuzuri
