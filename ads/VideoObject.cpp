/*
 * Drives one rewarded advert from creation to release and turns its reward into a ticket.
 * LoadAndShow either shows the advert at once or sets showWhenLoaded, which Update polls until the
 * load is done. The onEvent callback passes a reward to onReward, which starts a routine that
 * waits and then calls the GamePlayManager.
 */
#include "ads/VideoObject.h"

#include "ads/AdTrace.h"
#include "ads/GamePlayManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tsuzuri {

void VideoObject::Awake() {
    Engine& e = engine();
    m_RewardedVideoAd = e.ads().CreateVideo(AdKind::Rewarded, spotId, apiKey);
    TraceAdOperation(e, "create", "rewarded");
    // Every event is traced; only the reward does more.
    m_RewardedVideoAd->onEvent = [this](const AdEvent& event) {
        TraceAdEvent(engine(), AdKind::Rewarded, event);
        if (event.type == AdEvent::Type::Rewarded) onReward(event);
    };
}

VideoObject::~VideoObject() {
    if (!m_RewardedVideoAd) return;
    // The callback captures this, so it is dropped before Release; an event raised during the
    // release cannot then reach a component being destroyed.
    m_RewardedVideoAd->onEvent = nullptr;
    m_RewardedVideoAd->Release();
    TraceAdOperation(engine(), "release", "rewarded");
}

void VideoObject::Update() {
    if (showWhenLoaded && m_RewardedVideoAd && m_RewardedVideoAd->IsLoaded()) {
        // Cleared before Show, so one request gives one showing and later frames do not ask again.
        showWhenLoaded = false;
        Show();
    }
}

void VideoObject::Load() {
    if (!m_RewardedVideoAd) return;
    m_RewardedVideoAd->Load();
    TraceAdOperation(engine(), "load", "rewarded");
}

void VideoObject::Show() {
    if (!m_RewardedVideoAd || !m_RewardedVideoAd->IsLoaded()) return;
    m_RewardedVideoAd->Show();
    TraceAdOperation(engine(), "show", "rewarded");
}

void VideoObject::LoadAndShow() {
    if (!m_RewardedVideoAd) return;
    if (m_RewardedVideoAd->IsLoaded()) {
        Show();
        return;
    }
    showWhenLoaded = true;
    Load();
}

void VideoObject::onReward(const AdEvent& event) {
    engine().log().Info("CurrencyName = " + event.currencyName);
    engine().log().Info("CurrencyAmount = " + std::to_string(event.currencyAmount));
    // Each reward waits on its own; the wait ends with this component.
    runRoutine = StartRoutine(rewardGet());
}

Routine VideoObject::rewardGet() {
    co_await WaitForSeconds{RewardWaitTime};
    // Looked up after the wait, so no pointer to the manager is held across it.
    if (GamePlayManager* manager = engine().FindComponent<GamePlayManager>("GamePlayManager"))
        manager->adVideoShowComplete();
}

} // namespace tsuzuri
