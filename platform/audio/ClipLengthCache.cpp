/*
 * Answers how long a clip lasts from a table in memory that is backed by a text file. The table is
 * loaded at the first lookup; an entry counts only while the stamp of the clip's file still
 * matches. Otherwise the clip itself is read and its length put in the table, and Flush later
 * rewrites the whole file. The mutex guards the table and its flags, and load and save rely on
 * their caller holding it.
 */
#include "platform/audio/ClipLengthCache.h"

#include "platform/audio/ClipLength.h"
#include "platform/services/CacheFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

// A file whose first line differs from this is ignored as a whole, so a change of the line format
// needs a new text here.
constexpr std::string_view Header = "tsuzuri clip lengths 1";
constexpr std::string_view ClipTag = "clip ";

// FNV-1a, 64 bits, of a file's identity and times; nullopt when it cannot be
// stat'ed or is not a regular file.
std::optional<uint64_t> fileStamp(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const int64_t fields[] = {
        static_cast<int64_t>(status.st_dev),          static_cast<int64_t>(status.st_ino),
        static_cast<int64_t>(status.st_size),         static_cast<int64_t>(status.st_mtim.tv_sec),
        static_cast<int64_t>(status.st_mtim.tv_nsec), static_cast<int64_t>(status.st_ctim.tv_sec),
        static_cast<int64_t>(status.st_ctim.tv_nsec)};
    uint64_t value = 0xcbf29ce484222325ull;
    for (int64_t field : fields)
        for (int byte = 0; byte < 8; ++byte) {
            // The shift binds tighter than the mask, so each step takes one byte of the field,
            // lowest first, whatever the machine's byte order.
            value ^= static_cast<uint64_t>(field) >> (8 * byte) & 0xFF;
            value *= 0x100000001b3ull;
        }
    return value;
}

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool parseHex(std::string_view field, uint64_t& value) {
    // Insists on the 16 digits that `hex` writes; from_chars alone would take fewer, and would
    // stop quietly at a character that is not a digit.
    if (field.size() != 16) return false;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size();
}

// The absolute path a clip is kept under; empty when it cannot be kept.
std::string keyOf(const fs::path& clip) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(clip, ec);
    if (ec) return {};
    std::string key = absolute.native();
    // Tabs and line ends separate the fields and lines of the cache file, so a path holding one
    // could not be read back. The length 4 is given because the set itself contains a zero
    // character, where a plain C string would end.
    if (key.find_first_of(std::string_view("\t\n\r\0", 4)) != std::string::npos) return {};
    return key;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

fs::path ClipLengthCache::DefaultFile() {
    fs::path cache = environment("XDG_CACHE_HOME");
    if (!cache.is_absolute()) {
        const fs::path home = environment("HOME");
        if (!home.is_absolute()) return {};
        cache = home / ".cache";
    }
    return cache / "tsuzuri" / "clips.txt";
}

ClipLengthCache& ClipLengthCache::Default() {
    // Never destroyed: a device that goes at exit, after the statics, still flushes it.
    static ClipLengthCache* const cache = new ClipLengthCache(DefaultFile());
    return *cache;
}

void ClipLengthCache::load() {
    // Set before the early returns, so a missing or unusable file is tried only once.
    loaded_ = true;
    if (file_.empty()) return;
    const std::optional<std::string> text = ReadCacheFile(file_, MaxFileSize);
    if (!text) return;
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || line != Header) return;
    while (std::getline(lines, line) && entries_.size() < MaxEntries) {
        // clip STAMP<tab>BITS<tab>PATH, the length as the bits of its double.
        if (!line.starts_with(ClipTag)) continue;
        const std::string_view rest = std::string_view(line).substr(ClipTag.size());
        const size_t first = rest.find('\t');
        // Without a first tab this is npos as well, so the one test below covers both.
        const size_t second = first == std::string_view::npos ? first : rest.find('\t', first + 1);
        if (second == std::string_view::npos) continue;
        uint64_t stamp = 0, bits = 0;
        if (!parseHex(rest.substr(0, first), stamp) ||
            !parseHex(rest.substr(first + 1, second - first - 1), bits))
            continue;
        double seconds = 0;
        // Copying the bits brings back exactly the double that was saved, without decimal
        // rounding. They can also spell an infinity (7ff0000000000000) or a NaN, hence the test
        // further down.
        std::memcpy(&seconds, &bits, sizeof seconds);
        const fs::path path(std::string(rest.substr(second + 1)));
        if (!std::isfinite(seconds) || seconds < 0 || !path.is_absolute()) continue;
        // The order is not stored in the file: entries are numbered anew as they are read, and so
        // rank as older than lengths kept later in this run.
        entries_[path.native()] = {stamp, seconds, kept_++};
    }
}

void ClipLengthCache::save() const {
    if (file_.empty()) return;
    std::string text(Header);
    text += '\n';
    for (const auto& [path, entry] : entries_) {
        uint64_t bits = 0;
        std::memcpy(&bits, &entry.seconds, sizeof bits);
        text += std::string(ClipTag) + hex(entry.stamp) + '\t' + hex(bits) + '\t' + path + '\n';
    }
    WriteCacheFile(file_, text);
}

std::optional<double> ClipLengthCache::Find(const fs::path& clip) {
    const std::string key = keyOf(clip);
    if (key.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!loaded_) load();
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // The stamp is taken only for a clip that has an entry. One that no longer matches stays in
    // the table until Length replaces it.
    const std::optional<uint64_t> stamp = fileStamp(clip);
    if (!stamp || *stamp != it->second.stamp) return std::nullopt;
    return it->second.seconds;
}

// The mutex is not held while the clip is read, so a slow decode does not block other threads; two
// of them may read the same clip, and the later result stays. Find locks the mutex itself and must
// be called without it.
Result<double> ClipLengthCache::Length(const fs::path& clip) {
    if (file_.empty()) return ClipLength(clip);
    if (std::optional<double> kept = Find(clip)) return *kept;
    // Stamped before reading: a file written while it is read is read again next time.
    const std::optional<uint64_t> stamp = fileStamp(clip);
    const double seconds = TRY(ClipLength(clip));
    const std::string key = keyOf(clip);
    if (!stamp || key.empty()) return seconds;
    std::lock_guard lock(mutex_);
    if (!loaded_) load();
    entries_[key] = {*stamp, seconds, kept_++};
    // Looks through the whole table for the lowest order number, which happens only when it is
    // over the limit.
    while (entries_.size() > MaxEntries) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.order < oldest->second.order) oldest = it;
        entries_.erase(oldest);
    }
    changed_ = true;
    return seconds;
}

void ClipLengthCache::Flush() {
    std::lock_guard lock(mutex_);
    if (!changed_) return;
    // Cleared before the write, whose outcome is not looked at: after a failure the file is tried
    // again only once another length is kept.
    changed_ = false;
    save();
}

} // namespace tsuzuri
