#include "platform/ui/ImageWidget.h"

#include "platform/engine/Engine.h"

#include <set>

namespace tsuzuri {

void ImageWidget::SetSprite(std::string_view path) {
    Engine& e = engine();
    sprite_ = std::string(path);
    file_ = path.empty() ? std::nullopt : e.resources().FindPicture(path);
    if (!path.empty() && !file_) {
        // Once per picture and run, so a sprite set every page does not flood the log.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(sprite_).second)
            e.log().Warning("picture '" + sprite_ + "' is missing (looked for .png and .jpg)");
    }
}

} // namespace tsuzuri
