// The interpreter's part of the state dump: status, row, timer, pending
// answer, chapter and the thirty story parameters (all class-wide).
#pragma once

#include <nlohmann/json.hpp>

namespace tsuzuri {

nlohmann::ordered_json DumpInterpreter();

} // namespace tsuzuri
