#include "graphics/ButtonAnimation.h"

#include "platform/Engine.h"
#include "platform/Object.h"

namespace tsuzuri {

ButtonAnimation::ButtonAnimation() {
    Engine* engine = Engine::Current();
    buttonPos = static_cast<float>(engine ? engine->settings().screenHeight : 960) / 400.0f;
}

void ButtonAnimation::initButtonData() {
    downAnmFlag = false;
    timer = 0;
}

void ButtonAnimation::StartButtonAnimation() {
    if (downAnmFlag) return;
    timer = 0;
    downAnmFlag = true;
    Vector3 p = object().localPosition;
    object().localPosition = {p.x + buttonPos, p.y - buttonPos, 1};
}

void ButtonAnimation::Update() {
    if (!downAnmFlag) return;
    timer += engine().clock().deltaTime;
    if (timer >= ButonDownTime) {
        downAnmFlag = false;
        timer = 0;
        Vector3 p = object().localPosition;
        object().localPosition = {p.x - buttonPos, p.y + buttonPos, 1};
    }
}

} // namespace tsuzuri
