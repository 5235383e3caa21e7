// The interstitial video advert wrapper, on the scene object
// "GamePlayManager" of the story scenes. It creates its advert at creation
// from its spot id and API key (the game's settings), loads it when the
// story scene starts, shows it only once loaded, and releases it when its
// scene ends. Its events are traced and otherwise ignored.
#pragma once

#include "platform/engine/Component.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>

namespace tsuzuri {

class VideoObject_Interstitial : public Component {
    TSUZURI_COMPONENT(VideoObject_Interstitial)
public:
    ~VideoObject_Interstitial() override;

    std::string spotId_interstitial; // 7 decimal digits
    std::string apiKey_interstitial; // 40 lowercase hexadecimal digits

    void Awake() override;
    void Load_Interstitial();
    void Show_Interstitial();

private:
    std::unique_ptr<AdVideo> m_InterstitialVideoAd;
};

} // namespace tsuzuri
