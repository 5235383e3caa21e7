// The state dump written at the end of a run: the frame, the game time and
// the running scene, then the parts the subsystems write (the interpreter,
// the text display, each screen, and every key of the preference store).
#pragma once

#include <nlohmann/json.hpp>

namespace tsuzuri {

class Engine;

nlohmann::ordered_json BuildStateDump(Engine& engine);

} // namespace tsuzuri
