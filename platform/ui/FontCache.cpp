#include "platform/ui/FontCache.h"
#include "platform/services/CacheFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Header = "tsuzuri font cache 1";
constexpr std::string_view ConfigurationTag = "configuration ";
constexpr std::string_view FontTag = "font ";

// FNV-1a, 64 bits.
struct Stamp {
    uint64_t value = 0xcbf29ce484222325ull;
    void Add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            value ^= c;
            value *= 0x100000001b3ull;
        }
        value ^= 0xff; // ends the field, so that "ab","c" and "a","bc" differ
        value *= 0x100000001b3ull;
    }
    void Add(int64_t number) { Add(std::to_string(number)); }
    // A path's name, and its modification time and size (or that it is missing).
    void AddPath(const fs::path& path) {
        struct stat status {};
        AddStatus(path.native(), ::stat(path.c_str(), &status) == 0 ? &status : nullptr);
    }
    void AddStatus(std::string_view name, const struct stat* status) {
        Add(name);
        if (!status) return Add("missing");
        Add(static_cast<int64_t>(status->st_mtim.tv_sec));
        Add(static_cast<int64_t>(status->st_mtim.tv_nsec));
        Add(static_cast<int64_t>(status->st_size));
        Add(static_cast<int64_t>(status->st_ino));
    }
    // A folder, and every entry of it in name order (a link as what it points
    // to). Each entry is looked up from the open folder, by its name alone:
    // a run stamps some fifty configuration files, and walking each one's
    // whole path again was most of the stamp's time.
    void AddFolder(const fs::path& folder) {
        AddPath(folder);
        DIR* entries = ::opendir(folder.c_str());
        if (!entries) return;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        std::sort(names.begin(), names.end());
        std::string path = folder.native();
        if (!path.empty() && path.back() != '/') path += '/';
        const size_t start = path.size();
        for (const std::string& name : names) {
            path.resize(start);
            path += name;
            struct stat status {};
            AddStatus(path, ::fstatat(::dirfd(entries), name.c_str(), &status, 0) == 0 ? &status
                                                                                       : nullptr);
        }
        ::closedir(entries);
    }
};

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it is an absolute path, else HOME + fallback.
fs::path baseFolder(const char* variable, const char* fallback) {
    fs::path set = environment(variable);
    if (set.is_absolute()) return set;
    fs::path home = environment("HOME");
    return home.is_absolute() ? home / fallback : fs::path();
}

// What the font's own file adds to the stamp: it, and the folder it is in
// (where a newer font may have been put beside it).
uint64_t fontStamp(const fs::path& file) {
    Stamp stamp;
    stamp.AddPath(file);
    stamp.AddPath(file.parent_path());
    return stamp.value;
}

bool fitsOnALine(std::string_view text) {
    return text.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

struct Entry {
    std::string request;
    CachedFont font;
    uint64_t fontStamp = 0;
};

// The entries of the cache text kept under `configuration`; none when the
// text is not a cache of this version and configuration. A line that does
// not parse is left out.
std::vector<Entry> parse(const std::string& text, uint64_t configuration) {
    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != Header) return entries;
    if (!std::getline(lines, line) || line != std::string(ConfigurationTag) + hex(configuration))
        return entries;
    while (std::getline(lines, line)) {
        if (!line.starts_with(FontTag)) continue;
        std::vector<std::string_view> fields;
        std::string_view rest = std::string_view(line).substr(FontTag.size());
        for (size_t tab; (tab = rest.find('\t')) != std::string_view::npos;) {
            fields.push_back(rest.substr(0, tab));
            rest.remove_prefix(tab + 1);
        }
        fields.push_back(rest);
        if (fields.size() != 4) continue;
        Entry entry;
        auto number = [](std::string_view field, auto& value, int base) {
            auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), value, base);
            return error == std::errc() && end == field.data() + field.size() && !field.empty();
        };
        if (!number(fields[0], entry.fontStamp, 16) || !number(fields[1], entry.font.faceIndex, 10))
            continue;
        if (entry.font.faceIndex < 0 || entry.font.faceIndex > 0xFFFF) continue;
        entry.request = fields[2];
        entry.font.file = fs::path(std::string(fields[3]));
        if (!entry.font.file.is_absolute() || fields[3].find('\0') != std::string_view::npos)
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

fs::path FontCache::DefaultFile() {
    fs::path cache = baseFolder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? cache : cache / "tsuzuri" / "fonts.txt";
}

uint64_t FontCache::ConfigurationStamp() {
    Stamp stamp;
    for (const char* variable :
         {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LANG", "LANGUAGE",
          "LC_ALL", "LC_CTYPE", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        stamp.Add(environment(variable));
    // The configuration's files: the main file and the folders of its parts.
    const std::string file = environment("FONTCONFIG_FILE");
    stamp.AddPath(file.empty() ? fs::path("/etc/fonts/fonts.conf") : fs::path(file));
    std::vector<fs::path> configFolders = {"/etc/fonts"};
    for (std::string path = environment("FONTCONFIG_PATH"); !path.empty();) {
        const size_t colon = path.find(':');
        configFolders.emplace_back(path.substr(0, colon));
        path = colon == std::string::npos ? std::string() : path.substr(colon + 1);
    }
    const fs::path home = environment("HOME");
    const fs::path configHome = baseFolder("XDG_CONFIG_HOME", ".config");
    if (!configHome.empty()) configFolders.push_back(configHome / "fontconfig");
    for (const fs::path& folder : configFolders) {
        stamp.AddPath(folder);
        stamp.AddPath(folder / "fonts.conf");
        stamp.AddFolder(folder / "conf.d");
    }
    if (home.is_absolute()) {
        stamp.AddPath(home / ".fonts.conf");
        stamp.AddFolder(home / ".fonts.conf.d");
    }
    // The font folders, and the configuration's caches of them, which its
    // cache tool rewrites whenever fonts are installed or removed.
    std::vector<fs::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts",
                                     "/var/cache/fontconfig"};
    if (fs::path data = baseFolder("XDG_DATA_HOME", ".local/share"); !data.empty())
        folders.push_back(data / "fonts");
    if (fs::path cache = baseFolder("XDG_CACHE_HOME", ".cache"); !cache.empty())
        folders.push_back(cache / "fontconfig");
    if (home.is_absolute()) {
        folders.push_back(home / ".fonts");
        folders.push_back(home / ".fontconfig");
    }
    for (const fs::path& folder : folders)
        stamp.AddPath(folder);
    return stamp.value;
}

std::optional<CachedFont> FontCache::Find(std::string_view request) const {
    if (file_.empty()) return std::nullopt;
    std::optional<std::string> text = ReadCacheFile(file_, MaxFileSize);
    if (!text) return std::nullopt;
    for (const Entry& entry : parse(*text, ConfigurationStamp()))
        if (entry.request == request && entry.fontStamp == fontStamp(entry.font.file))
            return entry.font;
    return std::nullopt;
}

void FontCache::Keep(std::string_view request, const CachedFont& font) const {
    if (file_.empty() || !fitsOnALine(request) || !fitsOnALine(font.file.native()) ||
        !font.file.is_absolute() || font.faceIndex < 0 || font.faceIndex > 0xFFFF)
        return;
    const uint64_t configuration = ConfigurationStamp();
    std::vector<Entry> entries;
    if (std::optional<std::string> text = ReadCacheFile(file_, MaxFileSize))
        entries = parse(*text, configuration);
    std::erase_if(entries, [&](const Entry& e) { return e.request == request; });
    entries.push_back({std::string(request), font, fontStamp(font.file)});

    std::string text =
        std::string(Header) + "\n" + std::string(ConfigurationTag) + hex(configuration) + "\n";
    for (const Entry& e : entries)
        text += std::string(FontTag) + hex(e.fontStamp) + "\t" + std::to_string(e.font.faceIndex) +
                "\t" + e.request + "\t" + e.font.file.string() + "\n";
    if (text.size() > MaxFileSize) return;

    WriteCacheFile(file_, text);
}

} // namespace tsuzuri
