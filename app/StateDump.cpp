#include "app/StateDump.h"
#include "core/GameLayout.h"

#include "graphics/BlinkManager.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "script/ScriptManager.h"
#include "text/ScenarioManager.h"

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

ScenarioManager* display(Engine& engine) {
    Object* object = engine.Find("ScenarioManager");
    return object ? object->GetComponent<ScenarioManager>() : nullptr;
}

void dumpDisplay(Engine& engine, ordered_json& dump) {
    ScenarioManager* scenario = display(engine);
    ScenarioManager::Status status = scenario ? scenario->GetStatus() : ScenarioManager::Status{};
    dump["display"] = {
        {"status", ScenarioManager::GameStatusName(status.gameStatus)},
        {"sub", ScenarioManager::SubStatusName(status.subStatus)},
        {"activeScreen", static_cast<int32_t>(status.activeScreen)},
    };
}

ordered_json colorJson(const Color& color) {
    Color32 c = color.ToBytes();
    return ordered_json::array({c.r, c.g, c.b, c.a});
}

void dumpScreens(Engine& engine, ordered_json& dump) {
    const auto& screenPaths = GameLayout::ScreenPaths;
    ordered_json screens = ordered_json::array();
    for (const char* path : screenPaths) {
        Object* screen = engine.Find(path);
        Object* textObject = screen ? screen->FindChild("Text") : nullptr;
        Object* iconObject = textObject ? textObject->FindChild("Icon") : nullptr;
        Object* imageObject = screen ? screen->FindChild("Image") : nullptr;
        TextWidget* text = textObject ? textObject->GetComponent<TextWidget>() : nullptr;
        ImageWidget* icon = iconObject ? iconObject->GetComponent<ImageWidget>() : nullptr;
        BlinkManager* blink = iconObject ? iconObject->GetComponent<BlinkManager>() : nullptr;
        ImageWidget* image = imageObject ? imageObject->GetComponent<ImageWidget>() : nullptr;

        ordered_json entry;
        entry["text"] = text ? Utf16ToUtf8(text->text()) : "";
        entry["color"] = colorJson(text ? text->color() : Color{});
        entry["alignment"] =
            TextWidget::AlignmentName(text ? text->alignment() : TextAnchor::UpperLeft);
        entry["icon"] = {
            {"visible", icon && icon->enabled},
            {"sprite",
             icon && !icon->sprite().empty() ? ordered_json(icon->sprite()) : ordered_json()},
            {"x", FloatForJson(iconObject ? iconObject->localPosition.x : 0.0f)},
            {"y", FloatForJson(iconObject ? iconObject->localPosition.y : 0.0f)},
            {"blink", blink ? blink->ModeName() : "off"},
        };
        entry["image"] = {
            {"sprite",
             image && !image->sprite().empty() ? ordered_json(image->sprite()) : ordered_json()},
            {"enabled", image && image->enabled},
            {"alpha", FloatForJson(image ? image->color.a : 1.0f)},
            {"fading", false},
        };
        screens.push_back(std::move(entry));
    }
    dump["screens"] = std::move(screens);
}

void dumpPrefs(Engine& engine, ordered_json& dump) {
    ordered_json prefs = ordered_json::object();
    for (const PrefEntry& entry : engine.prefs().All())
        std::visit([&](const auto& value) { prefs[entry.key] = value; }, entry.value);
    dump["prefs"] = std::move(prefs);
}

constexpr DumpPart Parts[] = {
    dumpRun, dumpInterpreter, dumpDisplay, dumpScreens, dumpPrefs,
};

} // namespace

ordered_json BuildStateDump(Engine& engine) {
    ordered_json dump = ordered_json::object();
    for (DumpPart part : Parts)
        part(engine, dump);
    return dump;
}

} // namespace tsuzuri
