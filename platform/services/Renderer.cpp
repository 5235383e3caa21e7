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
    // The side that limits the scale fills the picture; the other is cut to
    // whole pixels the scaled canvas covers entirely, so no pixel of the
    // rectangle is left half drawn.
    const bool widthLimits = static_cast<int64_t>(pictureWidth) * canvasHeight <=
                             static_cast<int64_t>(pictureHeight) * canvasWidth;
    const double scale = widthLimits ? static_cast<double>(pictureWidth) / canvasWidth
                                     : static_cast<double>(pictureHeight) / canvasHeight;
    auto covered = [&](int32_t side, int32_t limit) {
        return std::clamp(static_cast<int32_t>(std::floor(side * scale + 1e-6)), 1, limit);
    };
    placement.scale = static_cast<float>(scale);
    placement.width = widthLimits ? pictureWidth : covered(canvasWidth, pictureWidth);
    placement.height = widthLimits ? covered(canvasHeight, pictureHeight) : pictureHeight;
    placement.x = (pictureWidth - placement.width) / 2;
    placement.y = (pictureHeight - placement.height) / 2;
    return placement;
}

} // namespace tsuzuri
