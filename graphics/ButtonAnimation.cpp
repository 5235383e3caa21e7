/*
 * Moves the button by a fixed offset when a press starts and takes the same offset away once
 * enough frame time has added up; the flag keeps the two moves paired, so presses during the
 * movement change nothing.
 */
#include "graphics/ButtonAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tsuzuri {

// The press movement is the screen's height in pixels over 400.
void ButtonAnimation::Awake() {
    buttonPos = static_cast<float>(engine().renderer().height()) / 400.0f;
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
        // This reverses the offset from the current position, so a move made meanwhile is kept.
        object().localPosition = {p.x - buttonPos, p.y + buttonPos, 1};
    }
}

} // namespace tsuzuri
