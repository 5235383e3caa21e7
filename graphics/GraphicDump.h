// The image display's part of the state dump: each screen's background.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace tsuzuri {

class Engine;

// "sprite", "enabled", "alpha" and "fading" of screen `screen`'s background (0 or 1).
nlohmann::ordered_json DumpScreenImage(Engine& engine, int32_t screen);

} // namespace tsuzuri
