#include "platform/services/Renderer.h"

#include <algorithm>
#include <cmath>

namespace tsuzuri {

CanvasPlacement CanvasPlacement::Fit(int32_t canvasWidth, int32_t canvasHeight,
                                     int32_t pictureWidth, int32_t pictureHeight) {
    canvasWidth = std::max(canvasWidth, 1);
    canvasHeight = std::max(canvasHeight, 1);
    pictureWidth = std::max(pictureWidth, 1);
    pictureHeight = std::max(pictureHeight, 1);
    CanvasPlacement placement;
    if (canvasWidth == pictureWidth && canvasHeight == pictureHeight) {
        placement.width = pictureWidth;
        placement.height = pictureHeight;
        return placement;
    }
    const double scale = std::min(static_cast<double>(pictureWidth) / canvasWidth,
                                  static_cast<double>(pictureHeight) / canvasHeight);
    placement.scale = static_cast<float>(scale);
    placement.width =
        std::clamp(static_cast<int32_t>(std::lround(canvasWidth * scale)), 1, pictureWidth);
    placement.height =
        std::clamp(static_cast<int32_t>(std::lround(canvasHeight * scale)), 1, pictureHeight);
    placement.x = (pictureWidth - placement.width) / 2;
    placement.y = (pictureHeight - placement.height) / 2;
    return placement;
}

} // namespace tsuzuri
