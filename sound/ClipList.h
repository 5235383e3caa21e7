// The clip lists of a game, loaded once for the whole run: the names that
// game.json lists ("BGMList", "SEList"), or, without a list, every clip file
// (".ogg", ".wav") of the folder in byte order of file name. A clip's name is
// its file name without the extension.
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

// `listName` ("BGMList") names the list in messages.
std::vector<ClipPtr> LoadClipList(Engine& engine, std::string_view folder,
                                  const std::optional<std::vector<std::string>>& names,
                                  std::string_view listName);

} // namespace tsuzuri
