/*
 * Plays clips without sound, by arithmetic on the game clock. The device hands its players a
 * shared pointer to its running time, which a player can read but not change. A player stores the
 * time at which Play was called, and IsPlaying compares the time since then with the clip's
 * length, so no timer or callback is involved. LoadClip takes that length from the clip length
 * cache, which the device's destructor flushes.
 */
#include "platform/audio/SilentAudio.h"

#include "platform/audio/ClipLength.h"
#include "platform/audio/ClipLengthCache.h"

#include <cmath>

namespace tsuzuri {

namespace {

// Sums of frame times carry rounding errors; a clip that has played its
// length to within this is over.
constexpr double TimeTolerance = 1e-6;

class HeadlessPlayer : public AudioPlayer {
public:
    explicit HeadlessPlayer(std::shared_ptr<const double> now) : now_(std::move(now)) {}

    void SetClip(ClipPtr clip) override { clip_ = std::move(clip); }
    const ClipPtr& clip() const override { return clip_; }
    void SetLoop(bool loop) override {
        // A one-shot clip that ran out still has playing_ set. It is cleared before loop_ changes,
        // or turning the loop on would set the finished clip playing again.
        if (!IsPlaying()) {
            playing_ = false;
        } else if (loop_ && !loop) {
            // A looping clip made one-shot plays to the end of its current pass.
            double length = clip_->length();
            // Moves the start to that of the current pass: with length 2, start 0 and now 5, fmod
            // gives 1, so the start becomes 4 and the clip ends at 6.
            if (length > 0) startedAt_ = *now_ - std::fmod(*now_ - startedAt_, length);
        }
        loop_ = loop;
    }
    bool loop() const override { return loop_; }
    void SetVolume(float volume) override { volume_ = volume; }
    float volume() const override { return volume_; }
    void Play() override {
        playing_ = clip_ != nullptr;
        startedAt_ = *now_;
    }
    void Stop() override { playing_ = false; }
    bool IsPlaying() const override {
        if (!playing_) return false;
        if (loop_) return true;
        return *now_ - startedAt_ + TimeTolerance < clip_->length();
    }

private:
    std::shared_ptr<const double> now_;
    ClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playing_ = false;
    double startedAt_ = 0;
};

} // namespace

SilentAudioDevice::~SilentAudioDevice() {
    ClipLengthCache::Default().Flush();
}

Result<ClipPtr> SilentAudioDevice::LoadClip(const std::filesystem::path& file, std::string name) {
    double length = TRY(ClipLengthCache::Default().Length(file));
    return ClipPtr(std::make_shared<AudioClip>(std::move(name), file, length));
}

std::unique_ptr<AudioPlayer> SilentAudioDevice::CreatePlayer() {
    return std::make_unique<HeadlessPlayer>(now_);
}

} // namespace tsuzuri
