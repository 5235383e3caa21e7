/*
 * Matches each text measured in the engine's draw list to the story's two screens by widget
 * address, and pairs its lowest contrast with the page that screen shows.
 */
#include "app/PageContrast.h"

#include "core/GameLayout.h"
#include "platform/engine/Engine.h"
#include "platform/ui/TextContrast.h"
#include "platform/ui/TextWidget.h"
#include "text/ScenarioManager.h"

namespace tsuzuri {

std::vector<ScreenContrast> MeasurePageContrast(Engine& engine) {
    std::vector<ScreenContrast> screens;
    const ScenarioManager* display = engine.FindComponent<ScenarioManager>("ScenarioManager");
    // Leaving before the measurement keeps the renderer's frame as it was.
    if (!display) return screens;
    const TextWidget* widgets[2] = {};
    for (int32_t screen = 0; screen < 2; ++screen)
        widgets[screen] = engine.FindComponent<TextWidget>(GameLayout::TextPaths[screen]);
    // Entries follow the order of measurement, not the screen number; other widgets' texts, such
    // as button labels, match neither pointer and drop out.
    for (const TextContrast& text : MeasureTextContrast(engine.renderer(), engine.drawList()))
        for (int32_t screen = 0; screen < 2; ++screen)
            if (widgets[screen] && text.source == widgets[screen])
                screens.push_back({screen,
                                   display->screenStatus[static_cast<size_t>(screen)].pageNum,
                                   text.lowest});
    return screens;
}

} // namespace tsuzuri
