#include "platform/window/MixerAudio.h"

#include "platform/headless/HeadlessAudio.h"
#include "platform/sdl/SdlLibrary.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>

namespace tsuzuri {

namespace {

// The mixer's functions, opened at the first window that wants sound.
struct MixerLibrary {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::SDL_RWFromFile) RWFromFile = nullptr;

    static const MixerLibrary* Get(std::string& why) {
        static const MixerLibrary library = [] {
            MixerLibrary l;
            void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
            void* mixer = sdl ? dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
            if (!mixer) return l;
            l.OpenAudio = reinterpret_cast<decltype(l.OpenAudio)>(dlsym(mixer, "Mix_OpenAudio"));
            l.CloseAudio = reinterpret_cast<decltype(l.CloseAudio)>(dlsym(mixer, "Mix_CloseAudio"));
            l.AllocateChannels = reinterpret_cast<decltype(l.AllocateChannels)>(
                dlsym(mixer, "Mix_AllocateChannels"));
            l.LoadWAV_RW = reinterpret_cast<decltype(l.LoadWAV_RW)>(dlsym(mixer, "Mix_LoadWAV_RW"));
            l.FreeChunk = reinterpret_cast<decltype(l.FreeChunk)>(dlsym(mixer, "Mix_FreeChunk"));
            l.PlayChannelTimed = reinterpret_cast<decltype(l.PlayChannelTimed)>(
                dlsym(mixer, "Mix_PlayChannelTimed"));
            l.HaltChannel =
                reinterpret_cast<decltype(l.HaltChannel)>(dlsym(mixer, "Mix_HaltChannel"));
            l.Volume = reinterpret_cast<decltype(l.Volume)>(dlsym(mixer, "Mix_Volume"));
            l.RWFromFile = reinterpret_cast<decltype(l.RWFromFile)>(dlsym(sdl, "SDL_RWFromFile"));
            return l;
        }();
        bool complete = library.OpenAudio && library.CloseAudio && library.AllocateChannels &&
                        library.LoadWAV_RW && library.FreeChunk && library.PlayChannelTimed &&
                        library.HaltChannel && library.Volume && library.RWFromFile;
        if (!complete) {
            why = "the sound mixer library cannot be loaded";
            return nullptr;
        }
        return &library;
    }
};

class MixerClip : public AudioClip {
public:
    MixerClip(const AudioClip& timing, const MixerLibrary& mix, Mix_Chunk* chunk)
        : AudioClip(timing.name(), timing.file(), timing.length()), mix_(mix), chunk_(chunk) {}
    ~MixerClip() override { mix_.FreeChunk(chunk_); }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    const MixerLibrary& mix_;
    Mix_Chunk* chunk_;
};

// A player on its own mixer channel; `timing` says whether it plays.
class MixerPlayer : public AudioPlayer {
public:
    MixerPlayer(const MixerLibrary& mix, int channel, std::unique_ptr<AudioPlayer> timing)
        : mix_(mix), channel_(channel), timing_(std::move(timing)) {}
    ~MixerPlayer() override { mix_.HaltChannel(channel_); }

    void SetClip(ClipPtr clip) override { timing_->SetClip(std::move(clip)); }
    const ClipPtr& clip() const override { return timing_->clip(); }
    void SetLoop(bool loop) override { timing_->SetLoop(loop); }
    bool loop() const override { return timing_->loop(); }
    void SetVolume(float volume) override {
        timing_->SetVolume(volume);
        mix_.Volume(channel_,
                    static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    float volume() const override { return timing_->volume(); }
    void Play() override {
        timing_->Play();
        mix_.HaltChannel(channel_);
        auto* clip = dynamic_cast<const MixerClip*>(timing_->clip().get());
        if (!clip) return;
        SetVolume(timing_->volume());
        mix_.PlayChannelTimed(channel_, clip->chunk(), timing_->loop() ? -1 : 0, -1);
    }
    void Stop() override {
        timing_->Stop();
        mix_.HaltChannel(channel_);
    }
    bool IsPlaying() const override { return timing_->IsPlaying(); }

private:
    const MixerLibrary& mix_;
    int channel_;
    std::unique_ptr<AudioPlayer> timing_;
};

class MixerAudioDevice : public AudioDevice {
public:
    explicit MixerAudioDevice(const MixerLibrary& mix) : mix_(mix) {}
    ~MixerAudioDevice() override { mix_.CloseAudio(); }

    Result<ClipPtr> LoadClip(const std::filesystem::path& file, std::string name) override {
        Result<ClipPtr> timing = timing_.LoadClip(file, name);
        if (!timing) return timing;
        SDL_RWops* rw = mix_.RWFromFile(file.c_str(), "rb");
        Mix_Chunk* chunk = rw ? mix_.LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) return Fail("the sound mixer cannot decode it");
        return ClipPtr(std::make_shared<MixerClip>(**timing, mix_, chunk));
    }
    std::unique_ptr<AudioPlayer> CreatePlayer() override {
        int channel = channels_++;
        mix_.AllocateChannels(channels_);
        return std::make_unique<MixerPlayer>(mix_, channel, timing_.CreatePlayer());
    }
    void Advance(double seconds) override { timing_.Advance(seconds); }

private:
    const MixerLibrary& mix_;
    HeadlessAudioDevice timing_;
    int channels_ = 0;
};

} // namespace

std::unique_ptr<AudioDevice> OpenMixerAudio(std::string& why) {
    const MixerLibrary* mix = MixerLibrary::Get(why);
    if (!mix) return nullptr;
    std::string sdlWhy;
    const SdlLibrary* sdl = SdlLibrary::Get(sdlWhy);
    if (!sdl) {
        why = sdlWhy;
        return nullptr;
    }
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio device can be opened (") + sdl->SDL_GetError() + ")";
        return nullptr;
    }
    if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = std::string("no audio device can be opened (") + sdl->SDL_GetError() + ")";
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerAudioDevice>(*mix);
}

} // namespace tsuzuri
