/*
 * Owns one interstitial advert and passes load, show and release on to it, with a trace line after
 * each. Unlike the rewarded wrapper it remembers no pending request: Show_Interstitial does
 * nothing unless the load has already completed.
 */
#include "ads/VideoObject_Interstitial.h"

#include "ads/AdTrace.h"
#include "platform/engine/Engine.h"

namespace tsuzuri {

void VideoObject_Interstitial::Awake() {
    Engine& e = engine();
    m_InterstitialVideoAd =
        e.ads().CreateVideo(AdKind::Interstitial, spotId_interstitial, apiKey_interstitial);
    TraceAdOperation(e, "create", "interstitial");
    // Every event is ignored but for the trace.
    m_InterstitialVideoAd->onEvent = [&e](const AdEvent& event) {
        TraceAdEvent(e, AdKind::Interstitial, event);
    };
}

VideoObject_Interstitial::~VideoObject_Interstitial() {
    if (!m_InterstitialVideoAd) return;
    // Cleared first, so an event raised by Release is no longer traced.
    m_InterstitialVideoAd->onEvent = nullptr;
    m_InterstitialVideoAd->Release();
    TraceAdOperation(engine(), "release", "interstitial");
}

void VideoObject_Interstitial::Load_Interstitial() {
    if (!m_InterstitialVideoAd) return;
    m_InterstitialVideoAd->Load();
    TraceAdOperation(engine(), "load", "interstitial");
}

void VideoObject_Interstitial::Show_Interstitial() {
    // A call that comes too early leaves no trace line either.
    if (!m_InterstitialVideoAd || !m_InterstitialVideoAd->IsLoaded()) return;
    m_InterstitialVideoAd->Show();
    TraceAdOperation(engine(), "show", "interstitial");
}

} // namespace tsuzuri
