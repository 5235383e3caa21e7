// The installed fonts that font requests found, kept between runs in the
// user's cache folder, so that a run whose fonts have not changed opens its
// font file at once instead of starting the font configuration (reading and
// parsing its files takes longer than the rest of a headless start-up).
//
// An answer is kept with a stamp of the font configuration: the modification
// time and size of its files and folders (system and user configuration,
// the font folders, the configuration's own caches), of the font's file and
// of its folder, and the variables that steer the configuration. It is
// served only while every one of them is as it was.
//
// The cache file is outside input: one that is missing, cut short, of
// another version or hostile gives no answer, and the caller looks up.
// Writing is best-effort (a temporary file renamed over the old one), so
// two runs at once never leave half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsuzuri {

struct CachedFont {
    std::filesystem::path file;
    int32_t faceIndex = 0;
};

class FontCache {
public:
    // The larger cache files are not read: a few requests take a few hundred bytes.
    static constexpr uintmax_t MaxFileSize = 64 * 1024;

    // $XDG_CACHE_HOME/tsuzuri/fonts.txt, ~/.cache/tsuzuri/fonts.txt when
    // that is unset or not an absolute path; empty when HOME is not either.
    static std::filesystem::path DefaultFile();

    // A cache in `file`; an empty path keeps nothing.
    explicit FontCache(std::filesystem::path file) : file_(std::move(file)) {}

    // The answer kept for `request`, when the configuration and the font's
    // file are as they were when it was kept.
    std::optional<CachedFont> Find(std::string_view request) const;
    // Keeps `font` as the answer to `request` beside the other answers kept
    // under the same configuration. Failures are ignored: the next run looks up.
    void Keep(std::string_view request, const CachedFont& font) const;

    // The state of the font configuration as one number (see above, the
    // font's own file apart). Computed on each call: about a hundred stats.
    static uint64_t ConfigurationStamp();

private:
    std::filesystem::path file_;
};

} // namespace tsuzuri
