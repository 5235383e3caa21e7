// Makes the image or text widget of its object blink: smoothly (the opacity
// follows |sin(game time x BlinkPeriod)|) or on and off every
// BlinkDispTime seconds. Per frame: one step while blinking.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class ImageWidget;
class TextWidget;

class BlinkManager : public Component {
    TSUZURI_COMPONENT(BlinkManager)
public:
    enum class BlinkType : int32_t { smooth = 0, normal = 1 };
    enum class FileType : int32_t { image = 0, text = 1 };
    struct BlinkData {
        bool blinkFlag = false;
        BlinkType blinkType = BlinkType::smooth;
        FileType filetype = FileType::image;
        ImageWidget* image = nullptr;
        TextWidget* text = nullptr;
        float timer = 0; // seconds since the last switch of the on-and-off blink
    };

    float BlinkPeriod = 3.0f; // radians per second of the smooth blink
    // The opacities a smoothly blinking image is drawn with, 0 to 1 in even
    // steps: more than the eye tells apart on a blinking icon, and a frame
    // that rounds to the last one's is not drawn (about 29 frames of 60 a
    // second are). The widget's colour, which the trace reports, stays exact.
    static constexpr int32_t SmoothBlinkLevels = 16;
    float BlinkDispTime = 0.25f; // seconds between two switches of the on-and-off blink

    void Awake() override { initBlinkData(); }
    void Update() override;

    void StartBlink(bool smooth);
    // Stops and makes the widget fully opaque; its enabled flag stays as it is.
    void StopBlink();

    bool IsBlinking() const { return blinkData.blinkFlag; }
    // Makes a smoothly blinking widget fully opaque until its next step, for
    // a still picture of the page: the same page then looks the same
    // whatever game time it was reached at. The next step blinks on from the
    // game time as before.
    void ShowOpaqueUntilNextStep();
    // The blink mode as the trace and the dump name it: "off", "smooth" or "normal".
    const char* ModeName() const;

    BlinkData blinkData;
    float alpha = 1; // the opacity last computed by the smooth blink

private:
    void initBlinkData();
    void setAlpha(float value);
    void toggleEnabled();
};

} // namespace tsuzuri
