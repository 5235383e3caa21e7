#include "app/GamePaths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tsuzuri {

namespace fs = std::filesystem;

fs::path BundledGameDir() {
    // An installed binary finds the data folder relative to itself, so that
    // a package installed under any prefix (or staged with DESTDIR) plays
    // its own copy. A build-tree binary has none beside it.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed =
            (self.parent_path() / TSUZURI_INSTALLED_GAME_DIR_FROM_BINARY).lexically_normal();
        if (fs::is_regular_file(installed / "game.json", ec)) return installed;
    }
    return fs::path(TSUZURI_BUNDLED_GAME_DIR);
}

namespace {

// The user's folder named by `variable`, else HOME/`fallback`.
Result<fs::path> baseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && fs::path(value).is_absolute()) return fs::path(value);
    const char* home = std::getenv("HOME");
    if (!home || !fs::path(home).is_absolute())
        return Fail(std::string("no folder for the game's files: neither ") + variable +
                    " nor HOME is an absolute path (use --prefs FILE)");
    return fs::path(home) / fallback;
}

fs::path realPath(const fs::path& dir) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(dir), ec);
    if (ec) canonical = fs::absolute(dir).lexically_normal();
    // A trailing slash leaves an empty last part.
    if (canonical.filename().empty()) canonical = canonical.parent_path();
    return canonical;
}

std::string safeName(const fs::path& canonical, size_t maximum) {
    std::string name = canonical.filename().string();
    if (name.size() > maximum) name.resize(maximum);
    for (char& c : name) {
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
        if (!safe) c = '_';
    }
    // "", "." and ".." would name no folder of its own.
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

// 64-bit FNV-1a: the same digits on every system and in every version,
// which std::hash does not promise.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

Result<void> moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return {};
    if (ec != std::errc::cross_device_link) return Fail(ec.message());
    // Another file system: a complete copy under a temporary name first, so
    // that the new place never holds half a file, then the old one goes.
    fs::path temporary = to;
    temporary += ".moving";
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec))
        return Fail(ec ? ec.message() : "the copy failed");
    fs::rename(temporary, to, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Fail(ec.message());
    }
    fs::remove(from, ec);
    return {};
}

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found && !ec;
}

fs::path beside(const fs::path& file, const char* suffix) {
    fs::path other = file;
    other += suffix;
    return other;
}

// Moves `from` (and, first, the companions named by `suffixes`) to `to` when
// `to` is not there yet. Returns the path to use: `to`, or `from` when it
// could not move.
fs::path moveOnce(const fs::path& from, const fs::path& to, const char* what,
                  std::initializer_list<const char*> suffixes, PlacedFiles& placed) {
    if (from == to || !present(from) || present(to)) return to;
    auto problem = [&](const std::string& why) {
        placed.problems.push_back("cannot move " + std::string(what) + " from " + from.string() +
                                  " to " + to.string() + ": " + why + "; it is used where it is");
        return from;
    };
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return problem(ec.message());
    // The journal goes first: a store never sits in its new place without
    // the journal that completes it. Should the store's own move fail, what
    // moved goes back.
    std::vector<const char*> movedCompanions;
    for (const char* suffix : suffixes) {
        if (!present(beside(from, suffix))) continue;
        if (Result<void> r = moveFile(beside(from, suffix), beside(to, suffix)); !r) {
            for (const char* back : movedCompanions)
                (void)moveFile(beside(to, back), beside(from, back));
            return problem(r.error());
        }
        movedCompanions.push_back(suffix);
    }
    if (Result<void> r = moveFile(from, to); !r) {
        for (const char* back : movedCompanions)
            (void)moveFile(beside(to, back), beside(from, back));
        return problem(r.error());
    }
    placed.moved.push_back("moved " + std::string(what) + " from " + from.string() + " to " +
                           to.string());
    return to;
}

} // namespace

Result<UserFolders> UserFolders::FromEnvironment() {
    fs::path data = TRY(baseFolder("XDG_DATA_HOME", ".local/share"));
    fs::path state = TRY(baseFolder("XDG_STATE_HOME", ".local/state"));
    fs::path config = TRY(baseFolder("XDG_CONFIG_HOME", ".config"));
    return UserFolders{data, state, config};
}

std::string GameId(const fs::path& gameDir, const std::string& declaredId) {
    if (!declaredId.empty()) return declaredId;
    fs::path canonical = realPath(gameDir);
    uint64_t hash = fnv1a(canonical.string());
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x",
                  static_cast<unsigned>((hash >> 32) ^ (hash & 0xffffffffu)));
    return safeName(canonical, 64) + "-" + digits;
}

std::string LegacyGameId(const fs::path& gameDir) {
    return safeName(realPath(gameDir), std::string::npos);
}

GameFiles GameFiles::For(const UserFolders& folders, const std::string& gameId) {
    return GameFiles{folders.dataHome / "tsuzuri" / gameId / "prefs.sqlite",
                     folders.stateHome / "tsuzuri" / gameId / "window.json",
                     folders.configHome / "tsuzuri" / gameId / "reader.json",
                     folders.dataHome / "tsuzuri" / gameId / "read.json"};
}

PlacedFiles PlaceGameFiles(const UserFolders& folders, const fs::path& gameDir,
                           const std::string& declaredId) {
    PlacedFiles placed;
    placed.files = GameFiles::For(folders, GameId(gameDir, declaredId));
    fs::path legacyDir = folders.dataHome / "tsuzuri" / LegacyGameId(gameDir);
    placed.files.store = moveOnce(legacyDir / "prefs.sqlite", placed.files.store,
                                  "the preference store", {"-wal", "-shm"}, placed);
    placed.files.windowSettings = moveOnce(legacyDir / "window.json", placed.files.windowSettings,
                                           "the window settings", {}, placed);
    // The old folder goes once it is empty (remove leaves a full one alone).
    if (!placed.moved.empty()) {
        std::error_code ec;
        fs::remove(legacyDir, ec);
    }
    return placed;
}

Result<PlacedFiles> PlaceGameFiles(const fs::path& gameDir, const std::string& declaredId) {
    UserFolders folders = TRY(UserFolders::FromEnvironment());
    return PlaceGameFiles(folders, gameDir, declaredId);
}

} // namespace tsuzuri
