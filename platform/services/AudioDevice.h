// Sound: clips loaded from the game's files and players that play them,
// created on demand. The headless device keeps time with the game clock and
// makes no sound; a device back end plays through the sound card behind the
// same interface. The engine advances the device by each frame's time at the
// end of the frame.
#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tsuzuri {

// A sound file of the game: its name (the file name without its extension),
// its file and its decoded length. Clips are shared by the players that hold
// them; a back end may keep decoded samples in a subclass.
class AudioClip {
public:
    AudioClip(std::string name, std::filesystem::path file, double length)
        : name_(std::move(name)), file_(std::move(file)), length_(length) {}
    virtual ~AudioClip() = default;

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    double length() const { return length_; } // seconds

private:
    std::string name_;
    std::filesystem::path file_;
    double length_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // The clip to play next; null is no clip.
    virtual void SetClip(ClipPtr clip) = 0;
    virtual const ClipPtr& clip() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool loop() const = 0;
    // 0 (silent) to 1 (full); applies at once, also while playing.
    virtual void SetVolume(float volume) = 0;
    virtual float volume() const = 0;
    // Plays the clip from its start (nothing without a clip).
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // True from `Play` until `Stop` or, for a one-shot clip, until its end.
    virtual bool IsPlaying() const = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Reads the clip file (OGG Vorbis or WAV); a file that cannot be decoded
    // is an error that says why (the caller names the file).
    virtual Result<ClipPtr> LoadClip(const std::filesystem::path& file, std::string name) = 0;
    virtual std::unique_ptr<AudioPlayer> CreatePlayer() = 0;
    // Advances the players by one frame of game time, in seconds.
    virtual void Advance(double seconds) = 0;
};

} // namespace tsuzuri
