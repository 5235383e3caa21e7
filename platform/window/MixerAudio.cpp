#include "platform/window/MixerAudio.h"

#include "platform/audio/SilentAudio.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/window/ChannelPool.h"
#include "platform/window/ClipStream.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <vector>

namespace tsuzuri {

bool StreamsClip(const std::filesystem::path& file, double length) {
    return length >= StreamFromSeconds && ClipStream::CanStream(file);
}

namespace {

// The mixer's functions, opened at the first window that wants sound.
struct MixerLibrary {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
    decltype(&::Mix_UnregisterAllEffects) UnregisterAllEffects = nullptr;
    decltype(&::SDL_RWFromFile) RWFromFile = nullptr;

    static Result<const MixerLibrary*> Get() {
        static const MixerLibrary library = [] {
            MixerLibrary l;
#if defined(__EMSCRIPTEN__)
            // The browser build links the mixer into the program.
            l.OpenAudio = &::Mix_OpenAudio;
            l.CloseAudio = &::Mix_CloseAudio;
            l.QuerySpec = &::Mix_QuerySpec;
            l.AllocateChannels = &::Mix_AllocateChannels;
            l.LoadWAV_RW = &::Mix_LoadWAV_RW;
            l.QuickLoad_RAW = &::Mix_QuickLoad_RAW;
            l.FreeChunk = &::Mix_FreeChunk;
            l.PlayChannelTimed = &::Mix_PlayChannelTimed;
            l.HaltChannel = &::Mix_HaltChannel;
            l.Volume = &::Mix_Volume;
            l.RegisterEffect = &::Mix_RegisterEffect;
            l.UnregisterAllEffects = &::Mix_UnregisterAllEffects;
            l.RWFromFile = &::SDL_RWFromFile;
            return l;
#else
            void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
            void* mixer = sdl ? dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
            if (!mixer) return l;
            auto find = [](void* from, auto& pointer, const char* name) {
                pointer =
                    reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(from, name));
            };
            find(mixer, l.OpenAudio, "Mix_OpenAudio");
            find(mixer, l.CloseAudio, "Mix_CloseAudio");
            find(mixer, l.QuerySpec, "Mix_QuerySpec");
            find(mixer, l.AllocateChannels, "Mix_AllocateChannels");
            find(mixer, l.LoadWAV_RW, "Mix_LoadWAV_RW");
            find(mixer, l.QuickLoad_RAW, "Mix_QuickLoad_RAW");
            find(mixer, l.FreeChunk, "Mix_FreeChunk");
            find(mixer, l.PlayChannelTimed, "Mix_PlayChannelTimed");
            find(mixer, l.HaltChannel, "Mix_HaltChannel");
            find(mixer, l.Volume, "Mix_Volume");
            find(mixer, l.RegisterEffect, "Mix_RegisterEffect");
            find(mixer, l.UnregisterAllEffects, "Mix_UnregisterAllEffects");
            find(sdl, l.RWFromFile, "SDL_RWFromFile");
            return l;
#endif
        }();
        bool complete = library.OpenAudio && library.CloseAudio && library.QuerySpec &&
                        library.AllocateChannels && library.LoadWAV_RW && library.QuickLoad_RAW &&
                        library.FreeChunk && library.PlayChannelTimed && library.HaltChannel &&
                        library.Volume && library.RegisterEffect && library.UnregisterAllEffects &&
                        library.RWFromFile;
        if (!complete) return Fail("the sound mixer library cannot be loaded");
        return &library;
    }
};

class MixerPlayer;

// The open mixer, shared by the device, its clips and its players: the audio
// closes after the last of them is gone.
class Mixer {
public:
    Mixer(const MixerLibrary& mix, PcmFormat format, bool streams)
        : mix(mix), format(format), streams(streams), allocated_(mix.AllocateChannels(-1)) {
        // Whole frames of silence, which a streamed channel loops while its
        // effect writes the clip's samples over them.
        silenceBytes_.assign(static_cast<size_t>(2 * format.channels) * 2048, 0);
        silence_ =
            mix.QuickLoad_RAW(silenceBytes_.data(), static_cast<Uint32>(silenceBytes_.size()));
    }
    // The run is over: every channel stops, and the device is paused rather
    // than closed. Closing it waits for SDL's audio thread to play out what
    // it holds and to end (two buffers and more, about 60 ms at every exit),
    // for nothing more is to be heard. Paused, the thread no longer calls the
    // mixer, and it ends with the process.
    ~Mixer() {
        mix.HaltChannel(-1);
        if (silence_) mix.FreeChunk(silence_);
        pauseDevices();
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    Mix_Chunk* silentChunk() const { return silence_; }

    // Pauses the audio devices this process opened: the mixer's (the mixer
    // does not say which id it has; SDL numbers devices from 1 up, and the
    // process opens no other).
    // A later mixer in the same process (tests open several) finds the
    // device open and paused, and plays it again.
    static void pauseDevices(bool pause = true) {
        Result<const SdlLibrary*> sdl = SdlLibrary::Get();
        if (!sdl) return;
        const SDL_AudioStatus from = pause ? SDL_AUDIO_PLAYING : SDL_AUDIO_PAUSED;
        for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
            if ((*sdl)->SDL_GetAudioDeviceStatus(id) == from)
                (*sdl)->SDL_PauseAudioDevice(id, pause ? 1 : 0);
    }

    int AcquireChannel() {
        int channel = channels_.Acquire();
        if (channels_.size() > allocated_) allocated_ = mix.AllocateChannels(channels_.size());
        return channel;
    }
    void ReleaseChannel(int channel) { channels_.Release(channel); }

    // The live players, which follow the game clock after each frame.
    void Add(MixerPlayer* player) { players_.push_back(player); }
    void Remove(MixerPlayer* player) {
        players_.erase(std::remove(players_.begin(), players_.end(), player), players_.end());
    }
    const std::vector<MixerPlayer*>& players() const { return players_; }

    const MixerLibrary& mix;
    const PcmFormat format; // of the mixer's output, which streams convert to
    const bool streams;     // the output is of the streams' sample format

private:
    int allocated_; // channels the mixer has (it opens with 8)
    ChannelPool channels_;
    std::vector<MixerPlayer*> players_;
    std::vector<Uint8> silenceBytes_;
    Mix_Chunk* silence_ = nullptr;
};

class MixerClip : public AudioClip {
public:
    MixerClip(const AudioClip& timing, std::shared_ptr<Mixer> mixer, bool streamed)
        : AudioClip(timing.name(), timing.file(), timing.length()), mixer_(std::move(mixer)),
          streamed_(streamed) {}

    // Streamed while it plays, or decoded whole.
    bool streamed() const { return streamed_; }

    // The decoded samples of a clip that is not streamed: those a player
    // already holds, or decoded now; null when the mixer cannot decode the
    // file. They are freed when the last player lets them go.
    std::shared_ptr<Mix_Chunk> Chunk() const {
        std::shared_ptr<Mix_Chunk> chunk = chunk_.lock();
        if (chunk) return chunk;
        const MixerLibrary& mix = mixer_->mix;
        SDL_RWops* rw = mix.RWFromFile(file().c_str(), "rb");
        Mix_Chunk* decoded = rw ? mix.LoadWAV_RW(rw, 1) : nullptr;
        if (!decoded) return nullptr;
        chunk = std::shared_ptr<Mix_Chunk>(
            decoded, [mixer = mixer_](Mix_Chunk* c) { mixer->mix.FreeChunk(c); });
        chunk_ = chunk;
        return chunk;
    }

private:
    std::shared_ptr<Mixer> mixer_;
    bool streamed_;
    mutable std::weak_ptr<Mix_Chunk> chunk_;
};

// A player on a mixer channel of its own for its whole life; `timing`, a
// silent player, says whether it plays.
class MixerPlayer : public AudioPlayer {
public:
    MixerPlayer(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioPlayer> timing)
        : mixer_(std::move(mixer)), mix_(mixer_->mix), channel_(mixer_->AcquireChannel()),
          timing_(std::move(timing)) {
        mixer_->Add(this);
        applyVolume();
    }
    ~MixerPlayer() override {
        silence();
        mixer_->Remove(this);
        mixer_->ReleaseChannel(channel_);
    }

    void SetClip(ClipPtr clip) override {
        if (clip != timing_->clip()) {
            // The samples of the clip before go with it.
            silence();
            chunk_.reset();
            stream_.reset();
        }
        timing_->SetClip(std::move(clip));
    }
    const ClipPtr& clip() const override { return timing_->clip(); }
    void SetLoop(bool loop) override {
        timing_->SetLoop(loop);
        if (stream_) stream_->SetLoop(loop);
    }
    bool loop() const override { return timing_->loop(); }
    void SetVolume(float volume) override {
        timing_->SetVolume(volume);
        applyVolume();
    }
    float volume() const override { return timing_->volume(); }

    void Play() override {
        timing_->Play();
        silence();
        auto* clip = dynamic_cast<const MixerClip*>(timing_->clip().get());
        if (!clip) return;
        if (clip->streamed())
            playStream(*clip);
        else
            playChunk(*clip);
    }
    void Stop() override {
        timing_->Stop();
        silence();
    }
    bool IsPlaying() const override { return timing_->IsPlaying(); }

    // After each frame: a channel whose sound is over is halted (a stream
    // at the end of a one-shot clip, a looping clip made one-shot once its
    // timing ends), so it no longer takes a share of the mixing.
    void Follow() {
        if (!sounding_) return;
        if (stream_ ? stream_->ended() : (chunkLoops_ && !timing_->IsPlaying())) silence();
    }

private:
    void applyVolume() {
        float volume = std::clamp(timing_->volume(), 0.0f, 1.0f);
        mix_.Volume(channel_, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }

    void playChunk(const MixerClip& clip) {
        if (!chunk_) chunk_ = clip.Chunk();
        if (!chunk_) return; // not decodable: the player stays silent, its timing goes on
        chunkLoops_ = timing_->loop();
        sounding_ = mix_.PlayChannelTimed(channel_, chunk_.get(), chunkLoops_ ? -1 : 0, -1) >= 0;
    }

    void playStream(const MixerClip& clip) {
        if (stream_) {
            stream_->Rewind();
        } else {
            Result<std::unique_ptr<ClipStream>> opened =
                ClipStream::Open(clip.file(), mixer_->format);
            if (!opened) return; // silent, as a clip that cannot be decoded
            stream_ = std::move(*opened);
        }
        stream_->SetLoop(timing_->loop());
        if (!mixer_->silentChunk()) return;
        // The effect writes the clip's samples over the looping silence,
        // before the channel's volume is applied.
        if (!mix_.RegisterEffect(channel_, &MixerPlayer::fillStream, nullptr, stream_.get()))
            return;
        sounding_ = mix_.PlayChannelTimed(channel_, mixer_->silentChunk(), -1, -1) >= 0;
        if (!sounding_) mix_.UnregisterAllEffects(channel_);
    }

    // On the audio thread, while the channel plays.
    static void SDLCALL fillStream(int, void* samples, int bytes, void* stream) {
        static_cast<ClipStream*>(stream)->Fill(static_cast<uint8_t*>(samples), bytes);
    }

    // Halts the channel; once this returns, the audio thread no longer
    // touches the player's stream.
    void silence() {
        if (!sounding_) return;
        mix_.HaltChannel(channel_);
        mix_.UnregisterAllEffects(channel_);
        sounding_ = false;
    }

    std::shared_ptr<Mixer> mixer_;
    const MixerLibrary& mix_;
    int channel_;
    std::unique_ptr<AudioPlayer> timing_;
    std::shared_ptr<Mix_Chunk> chunk_;   // the clip's samples, while it holds a clip not streamed
    std::unique_ptr<ClipStream> stream_; // the clip's stream, while it holds a streamed one
    bool sounding_ = false;              // the channel plays (or has played to its end)
    bool chunkLoops_ = false;
};

class MixerAudioDevice : public AudioDevice {
public:
    explicit MixerAudioDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

    Result<ClipPtr> LoadClip(const std::filesystem::path& file, std::string name) override {
        // Only the length is read now; the samples when a player first plays the clip.
        ClipPtr timing = TRY(timing_.LoadClip(file, name));
        bool streamed = mixer_->streams && StreamsClip(file, timing->length());
        return ClipPtr(std::make_shared<MixerClip>(*timing, mixer_, streamed));
    }
    std::unique_ptr<AudioPlayer> CreatePlayer() override {
        return std::make_unique<MixerPlayer>(mixer_, timing_.CreatePlayer());
    }
    void Advance(double seconds) override {
        timing_.Advance(seconds);
        for (MixerPlayer* player : mixer_->players())
            player->Follow();
    }

private:
    std::shared_ptr<Mixer> mixer_;
    SilentAudioDevice timing_;
};

} // namespace

Result<std::unique_ptr<AudioDevice>> OpenMixerAudio() {
    const MixerLibrary* mix = TRY(MixerLibrary::Get());
    const SdlLibrary* sdl = TRY(SdlLibrary::Get());
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Fail(std::string("no audio device can be opened (") + sdl->SDL_GetError() + ")");
    if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why =
            std::string("no audio device can be opened (") + sdl->SDL_GetError() + ")";
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail(why);
    }
    Mixer::pauseDevices(false);
    // The mixer keeps the sample format asked for and may take the device's
    // rate and channels; were it another format, every clip is decoded whole.
    int rate = 0, channels = 0;
    Uint16 sampleFormat = 0;
    bool queried = mix->QuerySpec(&rate, &sampleFormat, &channels) != 0;
    bool streams = queried && sampleFormat == AUDIO_S16SYS && rate > 0 && channels > 0;
    PcmFormat format{queried ? rate : MIX_DEFAULT_FREQUENCY, queried ? channels : 2};
    return std::unique_ptr<AudioDevice>(
        std::make_unique<MixerAudioDevice>(std::make_shared<Mixer>(*mix, format, streams)));
}

} // namespace tsuzuri
