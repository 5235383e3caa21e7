// The banner advert view of the advertising service. The game keeps it
// paused and hidden; no banner is ever shown.
#pragma once

#include "platform/engine/Component.h"

namespace tsuzuri {

class AdBannerView : public Component {
    TSUZURI_COMPONENT(AdBannerView)
public:
    void Pause() { paused_ = true; }
    void Hide() { hidden_ = true; }

private:
    bool paused_ = false;
    bool hidden_ = false;
};

} // namespace tsuzuri
