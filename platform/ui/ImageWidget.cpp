#include "platform/ui/ImageWidget.h"

#include "platform/engine/Engine.h"

namespace tsuzuri {

void ImageWidget::SetSprite(std::string_view path, std::string_view requester) {
    Engine& e = engine();
    // Whether the file exists is settled here, through the game folder's own
    // lookup; the picture is decoded only when it is first drawn. A picture
    // without a file leaves the widget with no sprite at all.
    file_ = path.empty() ? std::nullopt : e.resources().FindPicture(path);
    // Once per picture and run, so a sprite set every page does not flood the log.
    if (!path.empty() && !file_ && e.resources().FirstReportOfMissing(path)) {
        std::string line =
            "picture '" + std::string(path) + "' is missing (looked for .png and .jpg)";
        if (!requester.empty()) line += "; asked for by " + std::string(requester);
        e.log().Warning(line);
    }
    std::string_view now = file_ ? path : std::string_view();
    if (sprite_ == now) return;
    sprite_ = std::string(now);
    traceImage();
}

void ImageWidget::SetColor(const Color& value) {
    if (color_ == value) return;
    color_ = value;
    traceImage();
}

void ImageWidget::traceImage() {
    if (traceScreen < 0) return;
    Trace::Line line = engine().TraceEvent("image");
    line.Field("screen", traceScreen);
    if (sprite_.empty())
        line.Null("sprite");
    else
        line.Field("sprite", sprite_);
    line.Field("enabled", enabled()).Field("alpha", color_.a);
}

} // namespace tsuzuri
