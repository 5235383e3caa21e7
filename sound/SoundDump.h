// The sound's parts of the state dump: the BGM player (clip, playing, loop,
// volume) and every SE player of the pool in the order they were created.
#pragma once

#include <nlohmann/json.hpp>

namespace tsuzuri {

class Engine;

nlohmann::ordered_json DumpBGM(Engine& engine);
nlohmann::ordered_json DumpSE(Engine& engine);

} // namespace tsuzuri
