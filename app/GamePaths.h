// Where a game's files live outside its folder: the bundled demo game, and
// each game's store, window size and reader settings in the user's folders
// (XDG: data, state and config), one folder of each a game, named by the
// game's id.
#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tsuzuri {

// The demo game that ships with the program: the installed data folder
// beside an installed binary (found from the binary's own path), else the
// source tree's game/ (a binary in its build tree).
std::filesystem::path BundledGameDir();

// The user's base folders. A variable that is unset or not an absolute path
// is ignored, as the XDG rules say: data ~/.local/share, state
// ~/.local/state, config ~/.config.
struct UserFolders {
    std::filesystem::path dataHome, stateHome, configHome;

    // From XDG_DATA_HOME, XDG_STATE_HOME, XDG_CONFIG_HOME and HOME; a failure
    // when a folder is needed that neither its variable nor HOME gives.
    static Result<UserFolders> FromEnvironment();
};

// The game's id, which names its folders: game.json's `id` when it has one,
// else the game folder's name made safe for a path part (every byte outside
// [A-Za-z0-9._-] becomes '_', at most 64 bytes) followed by '-' and eight
// hexadecimal digits of a hash of the folder's real path, so that two games
// in folders of the same name never share files.
std::string GameId(const std::filesystem::path& gameDir, const std::string& declaredId);

// The id under which earlier versions kept a game's files: the folder's
// safe name alone. Only for finding files to move.
std::string LegacyGameId(const std::filesystem::path& gameDir);

// The files of one game outside its folder.
struct GameFiles {
    std::filesystem::path store;          // dataHome/tsuzuri/<id>/prefs.sqlite
    std::filesystem::path windowSettings; // stateHome/tsuzuri/<id>/window.json
    std::filesystem::path readerSettings; // configHome/tsuzuri/<id>/reader.json
    std::filesystem::path readRecord;     // dataHome/tsuzuri/<id>/read.json: the pages read

    static GameFiles For(const UserFolders& folders, const std::string& gameId);
};

// The game's files, after moving an earlier version's store and window.json
// (dataHome/tsuzuri/<legacy id>/) to their places, once: a file moves only
// when nothing is in its new place yet, the store together with its journal.
// A move that fails leaves the file where it was, and the run uses it there,
// so nothing is lost. `moved` and `problems` are one log line each.
struct PlacedFiles {
    GameFiles files;
    std::vector<std::string> moved;    // informational: what moved from where to where
    std::vector<std::string> problems; // warnings: what could not move, and why
};
PlacedFiles PlaceGameFiles(const UserFolders& folders, const std::filesystem::path& gameDir,
                           const std::string& declaredId);

// PlaceGameFiles with the user's folders from the environment.
Result<PlacedFiles> PlaceGameFiles(const std::filesystem::path& gameDir,
                                   const std::string& declaredId);

} // namespace tsuzuri
