// A UI image widget: a sprite (a picture resource path), a colour and the
// component's enabled flag, which shows or hides it. The picture is found in
// the game folder when the sprite is set; a missing one is reported once and
// the widget draws nothing.
#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Component.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsuzuri {

class ImageWidget : public Component {
    TSUZURI_COMPONENT(ImageWidget)
public:
    // The resource path of the sprite ("Image/icon/icon_page"); empty for none.
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string_view path);
    // The picture file of the sprite, when it exists.
    const std::optional<std::filesystem::path>& pictureFile() const { return file_; }

    Color color;

private:
    std::string sprite_;
    std::optional<std::filesystem::path> file_;
};

} // namespace tsuzuri
