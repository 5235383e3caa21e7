// The audio device without a sound card. Its players keep their settings and
// keep time with the game clock: a one-shot clip plays for its decoded length
// (read from the file) and then stops by itself, a looping clip plays until
// it is stopped. Nothing is heard. The headless back end plays with it, and
// the window's mixer times its players by it (and falls back on it when no
// sound can be opened), so both keep the same game time.
#pragma once

#include "platform/services/AudioDevice.h"

#include <memory>

namespace tsuzuri {

class SilentAudioDevice : public AudioDevice {
public:
    SilentAudioDevice() : now_(std::make_shared<double>(0)) {}
    // Writes the clip lengths read (ClipLengthCache), for the next run.
    ~SilentAudioDevice() override;
    Result<ClipPtr> LoadClip(const std::filesystem::path& file, std::string name) override;
    std::unique_ptr<AudioPlayer> CreatePlayer() override;
    void Advance(double seconds) override { *now_ += seconds; }

    // Seconds advanced so far.
    double now() const { return *now_; }

private:
    std::shared_ptr<double> now_; // shared with the players, which may outlive the device
};

} // namespace tsuzuri
