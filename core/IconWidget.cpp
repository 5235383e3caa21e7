/*
 * Keeps an icon's picture, place and blink in step and reports the outcome. The public setters
 * change the object or its widgets first and call trace() last, which compares the whole new state
 * with the one last written. Showing and hiding both go through setVisible, so the image and the
 * blink switch together.
 */
#include "core/IconWidget.h"

#include "core/BlinkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"

namespace tsuzuri {

void IconWidget::Show(const Vector3& position) {
    object().localPosition = position;
    setVisible(true);
    trace();
}

void IconWidget::Show(const Vector3& position, std::string_view sprite) {
    object().localPosition = position;
    if (ImageWidget* image = object().GetComponent<ImageWidget>()) image->SetSprite(sprite);
    setVisible(true);
    trace();
}

void IconWidget::Hide() {
    setVisible(false);
    trace();
}

void IconWidget::SetPosition(const Vector3& position) {
    object().localPosition = position;
    trace();
}

void IconWidget::SetSprite(std::string_view sprite) {
    if (ImageWidget* image = object().GetComponent<ImageWidget>()) image->SetSprite(sprite);
    trace();
}

void IconWidget::setVisible(bool visible) {
    // The image and the blink are looked up separately, so an object with just one of them still
    // works.
    if (ImageWidget* image = object().GetComponent<ImageWidget>()) image->SetEnabled(visible);
    if (BlinkManager* blink = object().GetComponent<BlinkManager>()) {
        if (visible)
            blink->StartBlink(true);
        else
            blink->StopBlink();
    }
}

void IconWidget::trace() {
    if (traceScreen < 0) return;
    const ImageWidget* image = object().GetComponent<ImageWidget>();
    const BlinkManager* blink = object().GetComponent<BlinkManager>();
    State now;
    now.visible = image && image->enabled();
    now.sprite = image ? image->sprite() : std::string();
    now.x = object().localPosition.x;
    now.y = object().localPosition.y;
    // ModeName returns string literals, so the view kept in traced_ stays valid.
    now.blink = blink ? blink->ModeName() : "off";
    // Opacity is not part of State, so blinking itself writes no events. Hiding an untouched icon
    // at 0, 0 without a sprite equals the initial state and writes nothing either.
    if (now == traced_) return;
    traced_ = now;
    Trace::Line line = engine().TraceEvent("icon");
    line.Field("screen", traceScreen).Field("visible", now.visible);
    if (now.sprite.empty())
        line.Null("sprite");
    else
        line.Field("sprite", now.sprite);
    line.Field("x", now.x).Field("y", now.y).Field("blink", now.blink);
}

} // namespace tsuzuri
