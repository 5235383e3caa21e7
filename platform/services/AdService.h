// Video adverts: a network that loads and shows rewarded and interstitial
// videos, and the banner view. Events reach the game on the frame thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tsuzuri {

enum class AdKind : int32_t { Rewarded, Interstitial };

// What a video advert reports, in the order a network reports it.
struct AdEvent {
    enum class Type : int32_t {
        Loaded,
        FailedToLoad,
        PlaybackStarted,
        PlaybackCompleted,
        Rewarded,
        Closed,
    } type = Type::Loaded;
    int32_t errorCode = 0;    // with FailedToLoad
    std::string currencyName; // with Rewarded
    int32_t currencyAmount = 0;
};

class AdVideo {
public:
    virtual ~AdVideo() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Release() = 0;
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
    // Delivers due events; called once a frame by the engine.
    virtual void Advance(double seconds) { (void)seconds; }
};

} // namespace tsuzuri
