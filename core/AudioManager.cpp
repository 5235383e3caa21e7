/*
 * Turns clip names into sound. Awake indexes the scene's two clip lists and makes the BGM player,
 * so it has to run before the play calls, which look names up in those indexes and throw before
 * touching a player. BGM requests share one player and return early when there is none; SE
 * requests scan a pool that grows on demand. Trace lines are written after a player has changed,
 * so they show its new state.
 */
#include "core/AudioManager.h"

#include "platform/engine/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tsuzuri {

// ---- creation ----

void AudioManager::Awake() {
    Engine& e = engine();
    if (Instance(e) != this) {
        // The instance that came first stays in force, with its own clip lists.
        e.Discard(object());
        return;
    }
    e.KeepAcrossLoads(object());
    if (!e.FindFirstActive<AudioListener>()) object().AddComponent<AudioListener>();
    bgmSource = e.audioMasters().Master(e.audio().CreatePlayer(), AudioGroup::Music);
    seSources.clear();
    bgmDict.clear();
    seDict.clear();
    for (const ClipPtr& clip : BGMList)
        addClipDict(bgmDict, clip);
    for (const ClipPtr& clip : SEList)
        addClipDict(seDict, clip);
}

void AudioManager::addClipDict(std::unordered_map<std::string, ClipPtr>& dict,
                               const ClipPtr& clip) {
    // The first clip of a name wins; later ones cannot be played.
    if (clip) dict.try_emplace(clip->name(), clip);
}

// ---- BGM ----

void AudioManager::PlayBGM(const std::string& bgmName, bool loopFlag, float volume) {
    auto it = bgmDict.find(bgmName);
    if (it == bgmDict.end()) throw ClipNotFound(bgmName + "not found", "bgmName");
    // The clip is compared, not whether it sounds: while the player still holds it, a further call
    // does not restart it. StopBGM clears the clip and so allows a fresh start.
    if (!bgmSource || bgmSource->clip() == it->second) return;
    bgmSource->Stop();
    bgmSource->SetClip(it->second);
    bgmSource->SetLoop(loopFlag);
    bgmSource->SetVolume(volume);
    bgmSource->Play();
    traceBGM("play", it->second);
}

void AudioManager::StopBGM() {
    if (!bgmSource) return;
    // Clip and playing state are read before the stop wipes them; a second StopBGM finds neither
    // and leaves no trace line.
    ClipPtr stopped = bgmSource->clip();
    bool wasPlaying = bgmSource->IsPlaying();
    bgmSource->Stop();
    bgmSource->SetClip(nullptr);
    if (stopped || wasPlaying) traceBGM("stop", stopped);
}

void AudioManager::SetBGMVolume(float volume) {
    if (!bgmSource || bgmSource->volume() == volume) return;
    bgmSource->SetVolume(volume);
    traceBGM("volume", bgmSource->clip());
}

float AudioManager::GetBGMVolume() const {
    return bgmSource ? bgmSource->volume() : 0.0f;
}

// ---- SE ----

void AudioManager::PlaySE(const std::string& seName, bool loopflag, float volume) {
    auto it = seDict.find(seName);
    if (it == seDict.end()) throw ClipNotFound(seName + " not found", "seName");
    size_t index = 0;
    // Finds the first idle player: with 0 and 2 playing and 1 idle, 1 is reused. If all three
    // play, index ends at 3, the pool's size, which asks for a new one.
    while (index < seSources.size() && seSources[index]->IsPlaying())
        ++index;
    if (index == seSources.size()) {
        // The signed cast keeps a negative MaxSE negative; compared as unsigned it would become a
        // huge limit.
        if (static_cast<int64_t>(seSources.size()) >= MaxSE) {
            engine().log().Info(PoolFullMessage);
            return;
        }
        seSources.push_back(
            engine().audioMasters().Master(engine().audio().CreatePlayer(), AudioGroup::Effects));
    }
    AudioPlayer& player = *seSources[index];
    player.SetClip(it->second);
    player.SetLoop(loopflag);
    player.SetVolume(volume);
    player.Play();
    traceSEPlay(index);
}

void AudioManager::StopAllSE() {
    bool anyPlaying = false;
    for (const auto& player : seSources) {
        // IsPlaying has to be read before Stop, or the trace line would not be written.
        anyPlaying = anyPlaying || player->IsPlaying();
        player->Stop();
    }
    if (anyPlaying) engine().TraceEvent("se").Field("op", "stopall");
}

// ---- trace ----

void AudioManager::traceBGM(const char* op, const ClipPtr& clip) {
    Trace::Line line = engine().TraceEvent("bgm");
    line.Field("op", op);
    if (clip)
        line.Field("clip", clip->name());
    else
        line.Null("clip");
    line.Field("loop", bgmSource->loop()).Field("volume", bgmSource->volume());
}

void AudioManager::traceSEPlay(size_t player) {
    const AudioPlayer& source = *seSources[player];
    engine()
        .TraceEvent("se")
        .Field("op", "play")
        .Field("player", static_cast<int32_t>(player))
        .Field("clip", source.clip()->name())
        .Field("loop", source.loop())
        .Field("volume", source.volume());
}

} // namespace tsuzuri
