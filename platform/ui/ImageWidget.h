// A UI image widget: a sprite (a picture resource path), a colour and the
// component's enabled flag, which shows or hides it. The picture is found in
// the game folder when the sprite is set; a missing one is reported once per
// run and sprite, and leaves the widget with no sprite, as if none was asked for.
//
// A widget with a `traceScreen` is that screen's background: `SetSprite`,
// `SetColor` and `SetEnabled` report every change to the trace as an `image`
// event from inside the setter.
#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Component.h"
#include "platform/services/Renderer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsuzuri {

class ImageWidget final : public Component {
    TSUZURI_COMPONENT(ImageWidget)
public:
    // The resource path of the sprite ("Image/icon/icon_page"); empty for none,
    // and for a picture that has no file.
    const std::string& sprite() const { return sprite_; }
    // `requester`, when given, says who asked for the sprite ("image 3 of
    // Csv/data/bg.csv, line 4") and ends the line that reports a missing picture.
    void SetSprite(std::string_view path, std::string_view requester = {});
    // The picture file of the sprite, when it exists.
    const std::optional<std::filesystem::path>& pictureFile() const { return file_; }

    // How the picture fills the widget's box (stretched by default).
    PictureFit fit = PictureFit::Stretch;

    // The tint; its alpha fades the picture.
    const Color& color() const { return color_; }
    void SetColor(const Color& value);

    // The screen this widget is the background of (0, 1), or -1 when it is not traced.
    int32_t traceScreen = -1;
    // When above 1, the opacity it is drawn with is rounded to this many
    // even steps from 0 to 1 (a smooth blink: frames whose rounded opacity is
    // the same are the same picture, and are not drawn again); `color` keeps
    // the exact value.
    int32_t drawnAlphaLevels = 0;

protected:
    void OnEnabledChanged() override { traceImage(); }

private:
    void traceImage();

    Color color_;
    std::string sprite_;
    std::optional<std::filesystem::path> file_;
};

} // namespace tsuzuri
