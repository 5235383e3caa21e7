// The state dump written at the end of a run: the frame, the game time, the
// running scene, the interpreter, and every key of the preference store.
#pragma once

#include <nlohmann/json.hpp>

namespace tsuzuri {

class Engine;

nlohmann::ordered_json BuildStateDump(Engine& engine);

} // namespace tsuzuri
