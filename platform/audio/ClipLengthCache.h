// The decoded lengths of clips, kept between runs in the user's cache folder,
// so that a run whose clips have not changed starts without opening a
// decoder (reading an OGG Vorbis file's length sets up its decoder, the
// larger part of a short headless run's clip loading).
//
// A length is kept with a stamp of its file: device, inode, size, and
// modification and status-change times to the nanosecond. It is served only
// while the file's stamp is as it was, so a clip that is written again,
// replaced or moved is read again. Only lengths that were read are kept: a
// clip that cannot be read says so on every run.
//
// The cache file is outside input: one that is missing, cut short, of
// another version or hostile gives no answer, and the caller reads the clip.
// Writing is best-effort (a temporary file renamed over the old one), so two
// runs at once never leave half a file.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tsuzuri {

class ClipLengthCache {
public:
    // The larger cache files are not read; at most this many lengths are kept.
    static constexpr uintmax_t MaxFileSize = 256 * 1024;
    static constexpr size_t MaxEntries = 1024;

    // $XDG_CACHE_HOME/tsuzuri/clips.txt, ~/.cache/tsuzuri/clips.txt when
    // that is unset or not an absolute path; empty when HOME is not either.
    static std::filesystem::path DefaultFile();
    // The cache of DefaultFile(), shared by the whole process and never
    // destroyed; the silent audio device flushes it when it goes.
    static ClipLengthCache& Default();

    // A cache in `file`; an empty path keeps nothing.
    explicit ClipLengthCache(std::filesystem::path file) : file_(std::move(file)) {}

    // Writes what was kept since the last write.
    ~ClipLengthCache() { Flush(); }
    ClipLengthCache(const ClipLengthCache&) = delete;
    ClipLengthCache& operator=(const ClipLengthCache&) = delete;

    // The length of `clip`: the one kept while its file is as it was, or else
    // ClipLength's, which is then kept (written by the next Flush).
    Result<double> Length(const std::filesystem::path& clip);
    // The kept length of `clip`, if its file is as it was when it was kept.
    std::optional<double> Find(const std::filesystem::path& clip);
    // Writes the cache file when a length was kept since the last write, all
    // at once rather than a write for each clip. Failures are ignored: the
    // next run reads the clips.
    void Flush();

private:
    struct Entry {
        uint64_t stamp = 0;
        double seconds = 0;
        uint64_t order = 0; // when it was kept: the oldest go first past MaxEntries
    };
    void load();
    void save() const;

    std::filesystem::path file_;
    std::mutex mutex_;
    bool loaded_ = false;
    bool changed_ = false; // kept since the last write
    uint64_t kept_ = 0;
    std::map<std::string, Entry> entries_; // by absolute path
};

} // namespace tsuzuri
