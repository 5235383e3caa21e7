// A UI slider shown as a progress bar: a background box and, from its left
// edge, a fill as wide as the value's part of the box.
#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Component.h"

#include <algorithm>

namespace tsuzuri {

class SliderWidget final : public Component {
    TSUZURI_COMPONENT(SliderWidget)
public:
    // From 0 (empty) to 1 (full); other values are clamped.
    float value() const { return value_; }
    void SetValue(float value) { value_ = std::clamp(value, 0.0f, 1.0f); }

    Color backgroundColor = Color::FromBytes(60, 60, 60);
    Color fillColor = Color::FromBytes(255, 255, 255);

private:
    float value_ = 0;
};

} // namespace tsuzuri
