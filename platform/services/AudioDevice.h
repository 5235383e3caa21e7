// Sound: players of clips, created on demand. A headless device keeps time
// with the game clock; a device back end plays through the sound card.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tsuzuri {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // The clip to play next (a file found through the game's resources); an
    // empty path is no clip.
    virtual void SetClip(const std::filesystem::path& file) = 0;
    virtual const std::filesystem::path& clip() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool loop() const = 0;
    // 0 to 1.
    virtual void SetVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::unique_ptr<AudioPlayer> CreatePlayer() = 0;
    // Advances the players by one frame of game time (a one-shot clip stops at its end).
    virtual void Advance(double seconds) { (void)seconds; }
};

} // namespace tsuzuri
