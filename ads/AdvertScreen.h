// The screen of a video advert while it plays: the whole canvas covered by
// the advert, with a countdown of the seconds left. It shows only while the
// advert service shows a video; the scene carries it last, so it is drawn
// over everything else.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class ImageWidget;
class TextWidget;

class AdvertScreen : public Component {
    TSUZURI_COMPONENT(AdvertScreen)
public:
    void Awake() override;
    void Update() override;

private:
    ImageWidget* cover = nullptr;    // on this object
    TextWidget* countdown = nullptr; // on its child "Countdown"
    int32_t shownSeconds = -1;       // the seconds the countdown shows; -1 when hidden
};

} // namespace tsuzuri
