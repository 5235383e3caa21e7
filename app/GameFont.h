// The font that draws a game's texts, found once per run before the scenes
// are built: the one the settings name, or else the system's Japanese
// sans-serif font. Characters it lacks are drawn by other installed fonts
// (Font's fallback); the author is told once which character was first.
#pragma once

#include "platform/base/Result.h"
#include "platform/ui/Font.h"

#include <memory>
#include <string>

namespace tsuzuri {

class Log;
class Resources;

// `fontSetting` is game.json's "font" (empty: the system's choice). A font
// that cannot be used gives one warning naming it, and the Japanese
// sans-serif font is taken instead; when there is none, the failure is the
// one line to exit with. Which file serves is said at info level on
// standard error only, as it differs between machines and the trace must not.
Result<std::shared_ptr<Font>> ResolveGameFont(const std::string& fontSetting,
                                              const Resources& resources, Log& log);

} // namespace tsuzuri
