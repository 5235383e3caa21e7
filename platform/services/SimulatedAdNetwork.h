// An advertising network that works offline and behaves like a real one. A
// load completes after `loadSeconds` of game time with "loaded" (or "failed
// to load" with an error code when `failLoad` is set); a shown video plays
// for `videoSeconds` ("shown", "playback started", then "playback completed",
// "rewarded" for the rewarded kind, and "closed"). Time is game time, so a
// headless run is deterministic. It shows no banner, so pausing and hiding
// the banner (`AdService`'s defaults) change nothing.
#pragma once

#include "platform/services/AdService.h"

#include <vector>

namespace tsuzuri {

struct AdSimulation {
    double loadSeconds = 1.0;
    double videoSeconds = 5.0;
    bool failLoad = false;
    std::string currencyName = "Ticket";
    int32_t currencyAmount = 1;
    // The error code that a failed load reports.
    static constexpr int32_t FailedLoadCode = 3;
};

class SimulatedAdNetwork : public AdService {
public:
    explicit SimulatedAdNetwork(AdSimulation settings = {}) : settings_(std::move(settings)) {}
    ~SimulatedAdNetwork() override;

    std::unique_ptr<AdVideo> CreateVideo(AdKind kind, const std::string& spotId,
                                         const std::string& apiKey) override;
    void Advance(double seconds) override;
    bool IsShowing() const override;
    double ShowingSecondsLeft() const override;

    const AdSimulation& settings() const { return settings_; }

private:
    class Video;
    friend class Video;
    void forget(Video* video);

    AdSimulation settings_;
    std::vector<Video*> videos_; // live adverts, in creation order
    std::vector<Video*> step_;   // storage for `Advance`, kept between frames
};

} // namespace tsuzuri
