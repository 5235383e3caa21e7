// Video adverts: a network that loads and shows rewarded and interstitial
// videos, and the banner view. Events reach the game on the frame thread,
// when the engine advances the service once a frame.
//
// The one implementation here is `SimulatedAdNetwork`, which works offline.
// A real network's SDK can replace it behind this interface: implement
// `AdService` and `AdVideo` over the SDK and put it in the platform bundle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tsuzuri {

enum class AdKind : int32_t { Rewarded, Interstitial };
const char* AdKindName(AdKind kind); // "rewarded", "interstitial"

// What a video advert reports, in the order a network reports it.
struct AdEvent {
    enum class Type : int32_t {
        Loaded,
        FailedToLoad,
        FailedToPlay,
        Shown,
        PlaybackStarted,
        PlaybackStopped,
        PlaybackCompleted,
        Clicked,
        InformationClicked,
        Closed,
        Rewarded,
    } type = Type::Loaded;
    int32_t errorCode = 0;    // with FailedToLoad
    std::string currencyName; // with Rewarded
    int32_t currencyAmount = 0;
};
// The event's name in the trace: "loaded", "load-failed", "shown", ...
const char* AdEventName(AdEvent::Type type);

class AdVideo {
public:
    virtual ~AdVideo() = default;
    virtual AdKind kind() const = 0;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Release() = 0;
    // Called on the frame thread for each event of this advert.
    std::function<void(const AdEvent&)> onEvent;
};

class AdService {
public:
    virtual ~AdService() = default;
    // A video advert of `kind` for a spot id and an API key of the game's settings.
    virtual std::unique_ptr<AdVideo> CreateVideo(AdKind kind, const std::string& spotId,
                                                 const std::string& apiKey) = 0;
    // The banner view, kept paused and hidden by the game.
    virtual void SetBannerPaused(bool paused) { (void)paused; }
    virtual void SetBannerHidden(bool hidden) { (void)hidden; }
    // Advances the network by one frame of game time and delivers due events.
    virtual void Advance(double seconds) { (void)seconds; }
    // True while a video covers the screen: the game's own input is held back.
    virtual bool IsShowing() const { return false; }
    // Seconds left of the video being shown (0 when none), for its countdown.
    virtual double ShowingSecondsLeft() const { return 0; }
};

} // namespace tsuzuri
