// The clip lists of a game, loaded once for the whole run: the names that
// game.json lists ("BGMList", "SEList"), or, without a list, every clip file
// (Resources::ClipExtensions) of the folder in byte order of file name. A
// clip's name is its file name without the extension. A file of another sound
// format in the folder is one warning saying that its format does not play.
//
// Errors: a listed name with no file, and a file that cannot be decoded, are
// one warning each naming the list and the file; the clip is left out, so
// playing it is a "not found" error. A name listed more than once is one
// warning; it counts once, where it is first listed.
#pragma once

#include "platform/services/AudioDevice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

class Engine;

inline constexpr const char* BgmClipFolder = "Sound/bgm";
inline constexpr const char* SeClipFolder = "Sound/se";

class Resources;

// Why clip `name` of `folder` has no file that plays, to follow `clip "NAME" `:
// "has the file Sound/bgm/x.m4a, but .m4a is not a clip format that plays
// (...)" or "has no file Sound/bgm/x.ogg, .wav, ... or .mp3", then, when
// `namingSearchedFolder`, " (looked in FOLDER)" with the game's path (a line
// for the terminal, not the trace, which stays the same on every machine).
std::string WhyNoClipFile(const Resources& resources, std::string_view folder,
                          std::string_view name, bool namingSearchedFolder);

// `listName` ("BGMList") names the list in messages.
std::vector<ClipPtr> LoadClipList(Engine& engine, std::string_view folder,
                                  const std::optional<std::vector<std::string>>& names,
                                  std::string_view listName);

} // namespace tsuzuri
