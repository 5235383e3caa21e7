/*
 * Describes one screen's background as JSON from the live image widget and the graphic manager,
 * giving default values when either is not found.
 */
#include "graphics/GraphicDump.h"

#include "core/GameLayout.h"
#include "graphics/GraphicManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Trace.h"
#include "platform/ui/ImageWidget.h"

namespace tsuzuri {

using nlohmann::ordered_json;

// `screen` indexes the path table unchecked, so it must be 0 or 1.
ordered_json DumpScreenImage(Engine& engine, int32_t screen) {
    ImageWidget* image = engine.FindComponent<ImageWidget>(GameLayout::ImagePaths[screen]);
    GraphicManager* graphic = engine.FindComponent<GraphicManager>("GraphicManager");
    return {
        {"sprite",
         image && !image->sprite().empty() ? ordered_json(image->sprite()) : ordered_json()},
        {"enabled", image && image->enabled()},
        {"alpha", FloatForJson(image ? image->color().a : 1.0f)},
        {"fading", graphic && graphic->IsDuringDisplay(screen)},
    };
}

} // namespace tsuzuri
