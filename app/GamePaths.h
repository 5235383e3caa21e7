// Where a game's files live outside its folder: the bundled demo game and the
// default preference store of each game (XDG data folder, one store a game).
#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tsuzuri {

// The demo game that ships with the program: the repository's game/.
std::filesystem::path BundledGameDir();

// The canonical folder name made safe for a path part: every byte outside
// [A-Za-z0-9._-] becomes '_'.
std::string GameId(const std::filesystem::path& gameDir);

// "$XDG_DATA_HOME/tsuzuri/<game id>/prefs.sqlite", with "~/.local/share" when
// XDG_DATA_HOME is unset or not absolute. A failure when neither variable
// gives a folder.
Result<std::filesystem::path> DefaultPrefsFile(const std::filesystem::path& gameDir);

} // namespace tsuzuri
