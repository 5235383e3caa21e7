// The text display's parts of the state dump: its status, sub-state and
// active screen, and for each screen the text, colour, alignment and icon.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace tsuzuri {

class Engine;

nlohmann::ordered_json DumpDisplay(Engine& engine);
// Adds "text", "color", "alignment" and "icon" of screen `screen` (0 or 1) to `entry`.
void DumpScreenText(Engine& engine, int32_t screen, nlohmann::ordered_json& entry);

} // namespace tsuzuri
