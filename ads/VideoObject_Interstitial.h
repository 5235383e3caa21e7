// The interstitial video advert wrapper, on the scene object
// "GamePlayManager". The story scenes ask it to load on their first frame;
// the scripts never show one. Until adverts exist this stand-in only counts
// the requests.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class VideoObject_Interstitial : public Component {
    TSUZURI_COMPONENT(VideoObject_Interstitial)
public:
    void Load_Interstitial() { ++loadRequests; }
    int32_t loadRequests = 0;
};

} // namespace tsuzuri
