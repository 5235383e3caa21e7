/*
 * Plays adverts without a network: loading and playback are timers that move only in Advance, with
 * durations, failure and reward taken from the settings. Load and Show change an advert's state
 * and at most queue events; Advance first moves the timers of all adverts in the step, then calls
 * the handlers. The caller owns the adverts while the network keeps plain pointers to them, so
 * whichever side is destroyed first breaks the tie with the other.
 */
#include "platform/services/SimulatedAdNetwork.h"

#include <algorithm>

namespace tsuzuri {

const char* AdKindName(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}

const char* AdEventName(AdEvent::Type type) {
    switch (type) {
    case AdEvent::Type::Loaded:
        return "loaded";
    case AdEvent::Type::FailedToLoad:
        return "load-failed";
    case AdEvent::Type::FailedToPlay:
        return "play-failed";
    case AdEvent::Type::Shown:
        return "shown";
    case AdEvent::Type::PlaybackStarted:
        return "started";
    case AdEvent::Type::PlaybackStopped:
        return "stopped";
    case AdEvent::Type::PlaybackCompleted:
        return "completed";
    case AdEvent::Type::Clicked:
        return "clicked";
    case AdEvent::Type::InformationClicked:
        return "info-clicked";
    case AdEvent::Type::Closed:
        return "closed";
    case AdEvent::Type::Rewarded:
        return "rewarded";
    }
    return "loaded";
}

// One advert: idle, loading, loaded, showing; events are queued and handed
// out by `Advance`, never from inside the call that caused them.
class SimulatedAdNetwork::Video : public AdVideo {
public:
    Video(SimulatedAdNetwork& network, AdKind kind) : network_(&network), kind_(kind) {}
    ~Video() override {
        if (network_) network_->forget(this);
    }

    AdKind kind() const override { return kind_; }
    void Load() override {
        // A loaded advert may load again, and cannot be shown until that load is done.
        if (released_ || state_ == State::Loading || state_ == State::Showing) return;
        state_ = State::Loading;
        timer_ = 0;
    }
    bool IsLoaded() const override { return state_ == State::Loaded; }
    void Show() override {
        if (released_ || state_ != State::Loaded) return;
        state_ = State::Showing;
        timer_ = 0;
        queue(AdEvent::Type::Shown);
        queue(AdEvent::Type::PlaybackStarted);
    }
    void Release() override {
        // Release is final, as nothing sets this back. Clearing the queue also ends a Deliver loop
        // whose handler made the call, so the events still waiting are dropped.
        released_ = true;
        state_ = State::Idle;
        pending_.clear();
    }

    void Advance(double seconds, const AdSimulation& settings) {
        if (released_) return;
        // A step makes at most one of these changes and drops the time left over: with loadSeconds
        // 1, a step of 5 leaves the advert just loaded. Even a loadSeconds of 0 waits for the next
        // Advance.
        if (state_ == State::Loading) {
            timer_ += seconds;
            if (timer_ >= settings.loadSeconds) {
                if (settings.failLoad) {
                    // Back to Idle, from where Load can be tried again.
                    state_ = State::Idle;
                    AdEvent event;
                    event.type = AdEvent::Type::FailedToLoad;
                    event.errorCode = AdSimulation::FailedLoadCode;
                    pending_.push_back(event);
                } else {
                    state_ = State::Loaded;
                    queue(AdEvent::Type::Loaded);
                }
            }
        } else if (state_ == State::Showing) {
            timer_ += seconds;
            if (timer_ >= settings.videoSeconds) {
                state_ = State::Idle; // a shown advert must be loaded again
                queue(AdEvent::Type::PlaybackCompleted);
                // Queued between completion and closing, so a handler has the reward before it
                // hears Closed.
                if (kind_ == AdKind::Rewarded) {
                    AdEvent reward;
                    reward.type = AdEvent::Type::Rewarded;
                    reward.currencyName = settings.currencyName;
                    reward.currencyAmount = settings.currencyAmount;
                    pending_.push_back(reward);
                }
                queue(AdEvent::Type::Closed);
            }
        }
    }

    // Hands out the queued events; a handler may release or destroy the advert.
    void Deliver(std::vector<Video*>& live) {
        while (!pending_.empty()) {
            // Taken off the queue before the handler runs, because the handler may call Release,
            // which clears the queue, or Show, which adds to it. Events added there are delivered
            // by this same loop.
            AdEvent event = std::move(pending_.front());
            pending_.erase(pending_.begin());
            if (onEvent) {
                auto handler = onEvent; // the handler may replace itself
                handler(event);
            }
            // If the handler destroyed this advert, its destructor has removed it from `live`. The
            // search compares only the pointer, and no member is touched once it is not found.
            if (std::find(live.begin(), live.end(), this) == live.end()) return;
        }
    }

    bool showing() const { return state_ == State::Showing; }
    double secondsLeft(const AdSimulation& settings) const {
        // The floor matters when videoSeconds is below the timer: 10 - 12 would give -2.
        return showing() ? std::max(0.0, settings.videoSeconds - timer_) : 0.0;
    }
    void Detach() { network_ = nullptr; }

private:
    enum class State { Idle, Loading, Loaded, Showing };
    void queue(AdEvent::Type type) {
        AdEvent event;
        event.type = type;
        pending_.push_back(event);
    }

    SimulatedAdNetwork* network_;
    AdKind kind_;
    State state_ = State::Idle;
    double timer_ = 0;
    bool released_ = false;
    std::vector<AdEvent> pending_;
};

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // Adverts may outlive the network; without this, their destructors would call forget on a
    // destroyed object.
    for (Video* video : videos_)
        video->Detach();
}

std::unique_ptr<AdVideo> SimulatedAdNetwork::CreateVideo(AdKind kind, const std::string& spotId,
                                                         const std::string& apiKey) {
    (void)spotId; // offline, any spot and key are served
    (void)apiKey;
    auto video = std::make_unique<Video>(*this, kind);
    videos_.push_back(video.get());
    return video;
}

void SimulatedAdNetwork::forget(Video* video) {
    std::erase(videos_, video);
}

void SimulatedAdNetwork::Advance(double seconds) {
    // The adverts of this step, in storage kept from the last frame (a call
    // made from a delivered event finds it taken and uses its own).
    std::vector<Video*> step = std::move(step_);
    step.assign(videos_.begin(), videos_.end());
    for (Video* video : step)
        video->Advance(seconds, settings_);
    // A handler may destroy an advert later in `step`, so each pointer is looked up in videos_
    // before it is used. An advert created by a handler is not in `step` and first moves at the
    // next Advance.
    for (Video* video : step)
        if (std::find(videos_.begin(), videos_.end(), video) != videos_.end())
            video->Deliver(videos_);
    step_ = std::move(step);
}

bool SimulatedAdNetwork::IsShowing() const {
    return std::any_of(videos_.begin(), videos_.end(), [](Video* v) { return v->showing(); });
}

double SimulatedAdNetwork::ShowingSecondsLeft() const {
    // With several adverts showing, the one created first gives the answer.
    for (Video* video : videos_)
        if (video->showing()) return video->secondsLeft(settings_);
    return 0;
}

} // namespace tsuzuri
