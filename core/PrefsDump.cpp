/*
 * Copies the store's entries into one JSON object, in the order listed, each value keeping its
 * stored type.
 */
#include "core/PrefsDump.h"

#include "platform/services/PrefStore.h"

#include <variant>

namespace tsuzuri {

nlohmann::ordered_json DumpPrefs(PrefStore& prefs) {
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    for (const PrefEntry& entry : prefs.All())
        std::visit([&](const auto& value) { dump[entry.key] = value; }, entry.value);
    return dump;
}

} // namespace tsuzuri
