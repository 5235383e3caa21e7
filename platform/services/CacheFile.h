// The player's own small files in the user's cache folder (the font lookup,
// clip lengths): read only when they are plainly small enough, written whole
// so that a reader never sees half of one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsuzuri {

// The bytes of the regular file `file`, or nothing when it is missing, is no
// regular file, or holds more than `maxSize` bytes (also when it grew past
// that while it was read).
std::optional<std::string> ReadCacheFile(const std::filesystem::path& file, size_t maxSize);

// Replaces `file` with `text`, its folders made as needed: written to a
// temporary file of this process beside it and renamed over it, so a run
// that reads it meanwhile reads the old file or the new one. On failure the
// old file stays and the temporary one is removed.
void WriteCacheFile(const std::filesystem::path& file, std::string_view text);

} // namespace tsuzuri
