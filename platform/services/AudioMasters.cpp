/*
 * Scales each wrapped player's volume by a master shared by its group. Master() builds a wrapper
 * that enters itself in players_ and leaves it when destroyed, and Set() walks that list, so a new
 * master reaches players already handed out.
 */
#include "platform/services/AudioMasters.h"

#include <algorithm>

namespace tsuzuri {

class MasteredPlayer : public AudioPlayer {
public:
    MasteredPlayer(AudioMasters& masters, std::unique_ptr<AudioPlayer> inner, AudioGroup group)
        : masters_(masters), inner_(std::move(inner)), group_(group), volume_(inner_->volume()) {
        // The list holds bare pointers it doesn't own, so the erase in the destructor is what
        // keeps Set() from calling a player that is gone.
        masters_.players_.push_back(this);
        apply();
    }
    ~MasteredPlayer() override { std::erase(masters_.players_, this); }

    void SetClip(ClipPtr clip) override { inner_->SetClip(std::move(clip)); }
    const ClipPtr& clip() const override { return inner_->clip(); }
    void SetLoop(bool loop) override { inner_->SetLoop(loop); }
    bool loop() const override { return inner_->loop(); }
    void SetVolume(float volume) override {
        // The unscaled value is kept so that masters don't pile up: 0.8 under a master of 0.5
        // sends 0.4 on, and a later master of 1 gives 0.8 again.
        volume_ = volume;
        apply();
    }
    float volume() const override { return volume_; }
    void Play() override { inner_->Play(); }
    void Stop() override { inner_->Stop(); }
    bool IsPlaying() const override { return inner_->IsPlaying(); }

    // The device's player at the story's volume times the master; at a
    // master of 1 exactly the story's volume.
    void apply() {
        float master = masters_.Get(group_);
        inner_->SetVolume(master == 1.0f ? volume_ : volume_ * master);
    }
    AudioGroup group() const { return group_; }

private:
    AudioMasters& masters_;
    std::unique_ptr<AudioPlayer> inner_;
    AudioGroup group_;
    float volume_;
};

void AudioMasters::Set(AudioGroup group, float master) {
    masters_[static_cast<size_t>(group)] = std::clamp(master, 0.0f, 1.0f);
    for (MasteredPlayer* player : players_)
        if (player->group() == group) player->apply();
}

std::unique_ptr<AudioPlayer> AudioMasters::Master(std::unique_ptr<AudioPlayer> player,
                                                  AudioGroup group) {
    return std::make_unique<MasteredPlayer>(*this, std::move(player), group);
}

} // namespace tsuzuri
