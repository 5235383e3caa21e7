// The banner advert view of the advertising service. The game keeps it
// paused and hidden; no banner is ever shown. Each change is traced as an
// `ad` event of kind "banner".
#pragma once

#include "platform/engine/Component.h"

namespace tsuzuri {

class AdBannerView : public Component {
    TSUZURI_COMPONENT(AdBannerView)
public:
    void Pause();
    void Hide();

private:
    bool paused_ = false;
    bool hidden_ = false;
};

} // namespace tsuzuri
