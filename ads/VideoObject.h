// The rewarded video advert wrapper of the ticket scene. It creates its
// advert at creation from its spot id and API key (the game's settings) and
// releases it when the scene ends. A reward writes the currency to the log
// and, 0.5 seconds of game time later, has the scene's `GamePlayManager`
// grant one ticket; a scene change during that wait grants nothing.
//
// The ticket scene's advert button calls `LoadAndShow`: it loads the advert
// and shows it as soon as the load has completed.
#pragma once

#include "platform/engine/Component.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>

namespace tsuzuri {

class VideoObject : public Component {
    TSUZURI_COMPONENT(VideoObject)
public:
    ~VideoObject() override;

    std::string spotId; // 6 decimal digits
    std::string apiKey; // 40 lowercase hexadecimal digits

    // Seconds between the reward and the grant.
    static constexpr float RewardWaitTime = 0.5f;

    void Awake() override;
    void Update() override;

    void Load();
    // Shows the advert when it has loaded; otherwise does nothing.
    void Show();
    // Loads, then shows once loaded (the advert button).
    void LoadAndShow();

private:
    void onReward(const AdEvent& event);
    Routine rewardGet();

    std::unique_ptr<AdVideo> m_RewardedVideoAd;
    RoutineHandle runRoutine;
    bool showWhenLoaded = false;
};

} // namespace tsuzuri
