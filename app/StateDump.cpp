/*
 * Builds one JSON object that describes the engine's present state. BuildStateDump calls the
 * functions of the Parts table one after another, and each writes under top-level keys of its own.
 * They share only the engine they read and the object they fill. That object keeps its keys in
 * insertion order, so the order of calls becomes the order of the output.
 */
#include "app/StateDump.h"

#include "core/GameManager.h"
#include "core/PrefsDump.h"
#include "graphics/GraphicDump.h"
#include "platform/engine/Engine.h"
#include "script/ScriptDump.h"
#include "sound/SoundDump.h"
#include "text/ScenarioDump.h"

namespace tsuzuri {

using nlohmann::ordered_json;

namespace {

// Each part adds its keys to the dump; the table below fixes their order.
// The subsystems write their own parts.
using DumpPart = void (*)(Engine& engine, ordered_json& dump);

void dumpRun(Engine& engine, ordered_json& dump) {
    dump["frame"] = engine.clock().frame;
    // Game time in single precision, as the trace reports it.
    dump["time"] = FloatForJson(static_cast<float>(engine.clock().time));
    dump["scene"] = engine.ActiveSceneName();
}

void dumpInterpreter(Engine&, ordered_json& dump) {
    dump["interpreter"] = DumpInterpreter();
}

void dumpDisplay(Engine& engine, ordered_json& dump) {
    dump["display"] = DumpDisplay(engine);
}

void dumpScreens(Engine& engine, ordered_json& dump) {
    ordered_json screens = ordered_json::array();
    for (int32_t screen = 0; screen < GameManager::ScreenNum; ++screen) {
        ordered_json entry;
        DumpScreenText(engine, screen, entry);
        // The text dump fills the entry first, so the image key follows the text's keys.
        entry["image"] = DumpScreenImage(engine, screen);
        screens.push_back(std::move(entry));
    }
    dump["screens"] = std::move(screens);
}

void dumpSound(Engine& engine, ordered_json& dump) {
    dump["bgm"] = DumpBGM(engine);
    dump["se"] = DumpSE(engine);
}

void dumpPrefs(Engine& engine, ordered_json& dump) {
    dump["prefs"] = DumpPrefs(engine.prefs());
}

// A part runs only if it is listed here. Moving dumpSound to the front would put "bgm" and "se"
// ahead of "frame".
constexpr DumpPart Parts[] = {
    dumpRun, dumpInterpreter, dumpDisplay, dumpScreens, dumpSound, dumpPrefs,
};

} // namespace

ordered_json BuildStateDump(Engine& engine) {
    ordered_json dump = ordered_json::object();
    for (DumpPart part : Parts)
        part(engine, dump);
    return dump;
}

} // namespace tsuzuri
