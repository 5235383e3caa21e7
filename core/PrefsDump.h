// The preference store's part of the state dump: every key with its value.
#pragma once

#include <nlohmann/json.hpp>

namespace tsuzuri {

class PrefStore;

nlohmann::ordered_json DumpPrefs(PrefStore& prefs);

} // namespace tsuzuri
