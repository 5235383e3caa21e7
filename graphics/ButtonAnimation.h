// The press movement of an on-screen button: it jumps down and to the right
// by `buttonPos` on each axis and comes back after ButonDownTime seconds of
// frame time. Per frame: one step while pressed down.
#pragma once

#include "platform/engine/Component.h"

namespace tsuzuri {

class ButtonAnimation : public Component {
    TSUZURI_COMPONENT(ButtonAnimation)
public:
    static constexpr float ButonDownTime = 0.2f; // seconds the button stays down

    void Awake() override;
    void Start() override { initButtonData(); }
    void Update() override;

    // Starts the press movement unless it already runs.
    void StartButtonAnimation();

    bool downAnmFlag = false;
    float timer = 0;
    float buttonPos = 0; // local units moved on each axis: screen height in pixels / 400

private:
    void initButtonData();
};

} // namespace tsuzuri
