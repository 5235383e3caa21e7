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

const char* PictureFitName(PictureFit fit) {
    switch (fit) {
    case PictureFit::Fill:
        return "fill";
    case PictureFit::Fit:
        return "fit";
    case PictureFit::Stretch:
        break;
    }
    return "stretch";
}

std::optional<PictureFit> ParsePictureFit(std::string_view name) {
    for (PictureFit fit : {PictureFit::Stretch, PictureFit::Fill, PictureFit::Fit})
        if (name == PictureFitName(fit)) return fit;
    return std::nullopt;
}

void PlacePicture(PictureFit fit, PictureInfo size, Sprite& sprite) {
    if (fit == PictureFit::Stretch || size.width <= 0 || size.height <= 0 || sprite.width <= 0 ||
        sprite.height <= 0)
        return;
    const double box = static_cast<double>(sprite.width) / sprite.height;
    const double picture = static_cast<double>(size.width) / size.height;
    const bool wider = picture > box; // the picture is wider than the box, for its height
    if (fit == PictureFit::Fill) {
        // The centred part of the box's shape, in whole picture pixels.
        PictureRect part{0, 0, size.width, size.height};
        if (wider)
            part.width =
                std::clamp(static_cast<int32_t>(std::lround(size.height * box)), 1, size.width);
        else
            part.height =
                std::clamp(static_cast<int32_t>(std::lround(size.width / box)), 1, size.height);
        part.x = (size.width - part.width) / 2;
        part.y = (size.height - part.height) / 2;
        if (part.width < size.width || part.height < size.height) sprite.part = part;
        return;
    }
    // Fit: the picture's shape, as large as the box holds, centred in it.
    if (wider) {
        const float height = static_cast<float>(sprite.width / picture);
        sprite.y += (sprite.height - height) / 2;
        sprite.height = height;
    } else {
        const float width = static_cast<float>(sprite.height * picture);
        sprite.x += (sprite.width - width) / 2;
        sprite.width = width;
    }
}

PictureView PictureView::Of(const Sprite& sprite, PictureInfo size) {
    PictureView view;
    view.part = sprite.part.width > 0 ? sprite.part : PictureRect{0, 0, size.width, size.height};
    auto side = [](float pixels) {
        return static_cast<int32_t>(std::clamp(std::lround(pixels), 1L, 8192L));
    };
    // Never larger than the part itself: an enlarged picture is blended up
    // as it is drawn, so it costs no more than its own pixels.
    view.width = std::min(side(sprite.width), std::max(view.part.width, 1));
    view.height = std::min(side(sprite.height), std::max(view.part.height, 1));
    return view;
}

} // namespace tsuzuri
