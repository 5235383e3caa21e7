// A screen's icon: the continue and end-of-page mark of the story and the
// cursor of a choice or a menu. It stands on an object with an ImageWidget
// (the picture) and a BlinkManager (shown icons blink smoothly), and is moved
// only through its setters, which write the screen's `icon` event to the
// trace whenever what it reports (visibility, sprite, position, blink mode)
// changed, whoever moved it. A setter that changes several of them at once
// writes one event.
#pragma once

#include "platform/base/Vector3.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsuzuri {

class IconWidget : public Component {
    TSUZURI_COMPONENT(IconWidget)
public:
    // Shows the icon at `position` (its parent's local units), blinking;
    // with a `sprite`, that picture.
    void Show(const Vector3& position);
    void Show(const Vector3& position, std::string_view sprite);
    // Hides the icon and stops its blink.
    void Hide();
    void SetPosition(const Vector3& position);
    void SetSprite(std::string_view sprite);
    bool visible() const { return traced_.visible; }

    // The screen whose icon this is (0, 1), or -1 when it is not traced.
    int32_t traceScreen = -1;

private:
    struct State {
        bool visible = false;
        std::string sprite;
        float x = 0, y = 0;
        std::string_view blink = "off";
        bool operator==(const State&) const = default;
    };
    void setVisible(bool visible);
    void trace();

    State traced_;
};

} // namespace tsuzuri
