// Clips of every format a game may use, written for tests through libsndfile:
// a quiet tone of a given length at 48 kHz, mono.
#pragma once

#include <filesystem>

namespace tsuzuri::testing {

// Writes `file` in the format its extension names (.wav, .ogg, .oga, .opus,
// .flac, .mp3); false when the format cannot be written.
bool WriteEncodedClip(const std::filesystem::path& file, double seconds);

} // namespace tsuzuri::testing
