#include "app/GamePaths.h"

#include <cstdlib>

namespace tsuzuri {

namespace fs = std::filesystem;

fs::path BundledGameDir() {
    return fs::path(TSUZURI_BUNDLED_GAME_DIR);
}

std::string GameId(const fs::path& gameDir) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(gameDir), ec);
    if (ec) canonical = fs::absolute(gameDir).lexically_normal();
    std::string name = canonical.filename().string();
    if (name.empty()) name = canonical.parent_path().filename().string(); // a trailing slash
    for (char& c : name) {
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
        if (!safe) c = '_';
    }
    // "", "." and ".." would name no folder of its own.
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

Result<fs::path> DefaultPrefsFile(const fs::path& gameDir) {
    fs::path dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && fs::path(xdg).is_absolute()) {
        dataHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !fs::path(home).is_absolute())
            return Fail("no data folder for the preference store: neither XDG_DATA_HOME nor HOME "
                        "is an absolute path (use --prefs FILE)");
        dataHome = fs::path(home) / ".local" / "share";
    }
    return dataHome / "tsuzuri" / GameId(gameDir) / "prefs.sqlite";
}

} // namespace tsuzuri
