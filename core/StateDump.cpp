/*
 * Builds one JSON object that describes the running game. `BuildStateDump` hands an empty object
 * to the functions of a table in turn, and each writes its own top-level keys into it. The object
 * type keeps keys in the order they were inserted, so moving an entry of the table moves its keys
 * in the output.
 */
#include "core/StateDump.h"

#include "platform/Engine.h"
#include "script/ScriptManager.h"

namespace tsuzuri {

using nlohmann::ordered_json;

namespace {

// Each part adds its keys to the dump; the table below fixes their order.
using DumpPart = void (*)(Engine& engine, ordered_json& dump);

void dumpRun(Engine& engine, ordered_json& dump) {
    dump["frame"] = engine.clock().frame;
    // Game time in single precision, as the trace reports it.
    dump["time"] = FloatForJson(static_cast<float>(engine.clock().time));
    dump["scene"] = engine.ActiveSceneName();
}

// The interpreter's state is static in `ScriptManager`, so the engine goes unused; the parameter
// is there to fit the table's function type.
void dumpInterpreter(Engine&, ordered_json& dump) {
    const ScriptManager::GameData& data = ScriptManager::gameData;
    ordered_json parameters = ordered_json::array();
    for (int32_t value : ScriptManager::parameterArray)
        parameters.push_back(value);
    dump["interpreter"] = {
        {"status", ScriptManager::GameStatusName(data.status)},
        {"index", data.index},
        {"timer", FloatForJson(data.timer)},
        {"selectNum", data.selectNum},
        {"chapter", ScriptManager::StartCsvNumber},
        {"parameters", std::move(parameters)},
    };
}

void dumpPrefs(Engine& engine, ordered_json& dump) {
    ordered_json prefs = ordered_json::object();
    for (const PrefEntry& entry : engine.prefs().All())
        std::visit([&](const auto& value) { prefs[entry.key] = value; }, entry.value);
    dump["prefs"] = std::move(prefs);
}

constexpr DumpPart Parts[] = {
    dumpRun,
    dumpInterpreter,
    dumpPrefs,
};

} // namespace

ordered_json BuildStateDump(Engine& engine) {
    ordered_json dump = ordered_json::object();
    for (DumpPart part : Parts)
        part(engine, dump);
    return dump;
}

} // namespace tsuzuri
