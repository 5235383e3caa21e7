/*
 * Answers text lookups from a map first: a stored text comes back as a file, an entry without text
 * reports the resource as absent, and a path with no entry goes to the base class.
 */
#include "platform/services/MemoryResources.h"

namespace tsuzuri {

Result<std::optional<TextFile>>
MemoryResources::LoadText(std::string_view path,
                          std::span<const std::string_view> extensions) const {
    auto found = texts_.find(path);
    if (found == texts_.end()) return Resources::LoadText(path, extensions);
    if (!found->second) return std::optional<TextFile>();
    std::string_view text = *found->second;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // as a file read skips it
    return std::optional<TextFile>(TextFile{std::string(text), std::string(path) + ".csv"});
}

} // namespace tsuzuri
