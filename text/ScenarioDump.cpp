/*
 * Turns the text display's live state into JSON: one function reports the manager's status, the
 * other fills in one screen's entry from its widgets. Both look their objects up in the engine on
 * each call and keep nothing between calls. An object or component that is not found gives default
 * values, so the keys stay the same whatever the scene holds.
 */
#include "text/ScenarioDump.h"

#include "core/BlinkManager.h"
#include "core/GameLayout.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Trace.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "text/ScenarioManager.h"

namespace tsuzuri {

using nlohmann::ordered_json;

// Without a manager the dump reads like a fresh display: WaitScript, None and the number of
// DispScreen::Down.
ordered_json DumpDisplay(Engine& engine) {
    ScenarioManager* scenario = engine.FindComponent<ScenarioManager>("ScenarioManager");
    ScenarioManager::Status status = scenario ? scenario->GetStatus() : ScenarioManager::Status{};
    return {
        {"status", ScenarioManager::GameStatusName(status.gameStatus)},
        {"sub", ScenarioManager::SubStatusName(status.subStatus)},
        {"activeScreen", static_cast<int32_t>(status.activeScreen)},
    };
}

static ordered_json colorJson(const Color& color) {
    Color32 c = color.ToBytes();
    return ordered_json::array({c.r, c.g, c.b, c.a});
}

void DumpScreenText(Engine& engine, int32_t screen, ordered_json& entry) {
    TextWidget* text = engine.FindComponent<TextWidget>(GameLayout::TextPaths[screen]);
    Object* iconObject = engine.Find(GameLayout::IconPaths[screen]);
    ImageWidget* icon = iconObject ? iconObject->GetComponent<ImageWidget>() : nullptr;
    BlinkManager* blink = iconObject ? iconObject->GetComponent<BlinkManager>() : nullptr;

    entry["text"] = text ? Utf16ToUtf8(text->text()) : "";
    entry["color"] = colorJson(text ? text->color() : Color{});
    entry["alignment"] =
        TextWidget::AlignmentName(text ? text->alignment() : TextAnchor::UpperLeft);
    // "sprite" is JSON null, not an empty string, when there is no image or its sprite name is
    // empty.
    entry["icon"] = {
        {"visible", icon && icon->enabled()},
        {"sprite", icon && !icon->sprite().empty() ? ordered_json(icon->sprite()) : ordered_json()},
        {"x", FloatForJson(iconObject ? iconObject->localPosition.x : 0.0f)},
        {"y", FloatForJson(iconObject ? iconObject->localPosition.y : 0.0f)},
        {"blink", blink ? blink->ModeName() : "off"},
    };
}

} // namespace tsuzuri
