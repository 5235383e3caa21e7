/*
 * Drives the opacity or the enabled state of one widget: the object's image if it has one, else
 * its text. Awake picks the widget, StartBlink arms the per-frame step and StopBlink disarms it.
 * The smooth step derives opacity from the engine clock, the other counts a timer up to the next
 * toggle.
 */
#include "core/BlinkManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"

#include <cmath>

namespace tsuzuri {

void BlinkManager::initBlinkData() {
    if (ImageWidget* image = object().GetComponent<ImageWidget>()) {
        blinkData.filetype = FileType::image;
        blinkData.image = image;
    } else {
        blinkData.filetype = FileType::text;
        // This may be null as well; setAlpha and toggleEnabled test both pointers, so an object
        // with neither widget blinks without effect.
        blinkData.text = object().GetComponent<TextWidget>();
    }
    blinkData.blinkType = BlinkType::smooth;
    blinkData.blinkFlag = false;
    blinkData.timer = 0;
}

void BlinkManager::StartBlink(bool smooth) {
    blinkData.blinkFlag = true;
    blinkData.blinkType = smooth ? BlinkType::smooth : BlinkType::normal;
    blinkData.timer = 0;
    if (blinkData.image) blinkData.image->drawnAlphaLevels = smooth ? SmoothBlinkLevels : 0;
}

void BlinkManager::StopBlink() {
    blinkData.blinkFlag = false;
    if (blinkData.image) blinkData.image->drawnAlphaLevels = 0;
    setAlpha(1);
}

const char* BlinkManager::ModeName() const {
    if (!blinkData.blinkFlag) return "off";
    return blinkData.blinkType == BlinkType::smooth ? "smooth" : "normal";
}

void BlinkManager::Update() {
    if (!blinkData.blinkFlag) return;
    if (blinkData.blinkType == BlinkType::normal) {
        blinkData.timer += engine().clock().deltaTime;
        if (blinkData.timer > BlinkDispTime) {
            // The excess is dropped, not carried over: with 0.1 second frames and a 0.25 limit,
            // the switch comes on the third frame, at 0.3.
            blinkData.timer = 0;
            toggleEnabled();
        }
        return;
    }
    // The phase comes from the game time, not from StartBlink. At 3 radians per second the opacity
    // reaches 0 about every 1.05 seconds.
    alpha = std::fabs(std::sin(static_cast<float>(engine().clock().time) * BlinkPeriod));
    setAlpha(alpha);
}

void BlinkManager::ShowOpaqueUntilNextStep() {
    if (blinkData.blinkFlag && blinkData.blinkType == BlinkType::smooth) setAlpha(1);
}

void BlinkManager::setAlpha(float value) {
    if (blinkData.image) {
        Color c = blinkData.image->color();
        c.a = value;
        blinkData.image->SetColor(c);
    } else if (blinkData.text) {
        Color c = blinkData.text->color();
        c.a = value;
        blinkData.text->SetColor(c);
    }
}

void BlinkManager::toggleEnabled() {
    if (blinkData.image)
        blinkData.image->SetEnabled(!blinkData.image->enabled());
    else if (blinkData.text)
        blinkData.text->SetEnabled(!blinkData.text->enabled());
}

} // namespace tsuzuri
