// All sound output of the run: the clips by name, one BGM player and a
// bounded pool of SE players (voices are SE clips and share the pool). One
// instance serves the whole run, reached through
// `SingletonComponent<AudioManager>::Instance`: the first one created keeps
// its object across scene loads, so a BGM plays on into the next scene; a
// copy carried by a later scene removes itself at creation, and the first
// instance's clip lists stay in force.
//
// Requests come from the script sound's calls and routines; nothing runs per
// frame. A one-shot SE frees its player when the clip ends (the audio device
// keeps time with the game clock).
//
// Errors: a clip name that is not in a dictionary throws `ClipNotFound`
// (an invalid-argument error), which the engine logs at error level; nothing
// changes. A full pool is no error: the play is dropped and
// "SE AudioSource is full" is logged.
#pragma once

#include "core/SingletonComponent.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/Log.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsuzuri {

// A clip name that an `AudioManager` dictionary does not hold. `what()` is the
// message; `paramName()` the argument that carried the name.
// The sound that asked for it may fill `shown`, the line for the author.
class ClipNotFound : public std::invalid_argument, public ShownOtherwise {
public:
    ClipNotFound(const std::string& message, const char* paramName)
        : std::invalid_argument(message), paramName_(paramName) {}
    const char* paramName() const { return paramName_; }

private:
    const char* paramName_;
};

class AudioManager : public SingletonComponent<AudioManager> {
    TSUZURI_COMPONENT(AudioManager)
public:
    static constexpr const char* PoolFullMessage = "SE AudioSource is full";

    void Awake() override;

    // BGM. Volumes run from 0 (silent) to 1 (full).
    // Plays the clip from its start, unless it already is the BGM player's
    // clip (then nothing changes, not even the volume).
    void PlayBGM(const std::string& bgmName, bool loopFlag, float volume);
    // Stops the BGM player and forgets its clip.
    void StopBGM();
    void SetBGMVolume(float volume);
    float GetBGMVolume() const;

    // SE. Plays on the first free player of the pool, adding one while the
    // pool holds fewer than `MaxSE`.
    void PlaySE(const std::string& seName, bool loopflag, float volume);
    // Stops every SE player; they keep their clips and stay in the pool.
    void StopAllSE();
    void PlayVOICE(const std::string& seName, float volume) { PlaySE(seName, false, volume); }
    void StopVOICE() { StopAllSE(); }

    // Fields, in order. The lists and `MaxSE` are set by the scene.
    std::vector<ClipPtr> BGMList;
    std::vector<ClipPtr> SEList;
    int32_t MaxSE = 10; // the most SE players, so the most SEs sounding at once
    std::unique_ptr<AudioPlayer> bgmSource;
    std::vector<std::unique_ptr<AudioPlayer>> seSources; // in the order they were added
    std::unordered_map<std::string, ClipPtr> bgmDict;    // by exact, case-sensitive name
    std::unordered_map<std::string, ClipPtr> seDict;

private:
    static void addClipDict(std::unordered_map<std::string, ClipPtr>& dict, const ClipPtr& clip);
    void traceBGM(const char* op, const ClipPtr& clip);
    void traceSEPlay(size_t player);
};

} // namespace tsuzuri
