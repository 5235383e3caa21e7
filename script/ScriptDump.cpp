/*
 * Copies the interpreter's class-wide state into one JSON object, so a dump needs no ScriptManager
 * instance and changes nothing.
 */
#include "script/ScriptDump.h"

#include "platform/services/Trace.h"
#include "script/ScriptManager.h"

namespace tsuzuri {

using nlohmann::ordered_json;

ordered_json DumpInterpreter() {
    const ScriptManager::GameData& data = ScriptManager::gameData;
    ordered_json parameters = ordered_json::array();
    for (int32_t value : ScriptManager::parameterArray)
        parameters.push_back(value);
    // The ordered type keeps the keys in the order written here, which makes dumps easy to
    // compare.
    return {
        {"status", ScriptManager::GameStatusName(data.status)},
        {"index", data.index},
        {"timer", FloatForJson(data.timer)},
        {"selectNum", data.selectNum},
        {"chapter", ScriptManager::StartCsvNumber},
        {"parameters", std::move(parameters)},
    };
}

} // namespace tsuzuri
