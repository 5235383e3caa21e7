// The script sound: BGM and SE numbers to clip names, BGM fades and repeated
// SE. One instance lives in each scene that runs scripts, on the object
// "SoundManager". It never plays sound itself: every play, stop and volume
// change goes to the one `AudioManager`, looked up at each call.
//
// Fades and repeats are step routines in one shared slot; `playStatus` says
// whether one runs, and the script engine's sound gate asks it. A fade steps
// once per frame (five times larger while an on-screen button is held); a
// repeat plays once per interval of game time.
//
// Errors: a BGM or SE number outside its table, or whose row names no clip,
// is logged with the table's file and the number, and the request is
// ignored. A table's own problems are logged once per run when it is read
// (SoundTable.h); a missing table, once per run at the first request for one
// of its numbers. A negative fade time is logged and taken as 0 (the fade ends in
// one step). A clip name that `AudioManager` lacks throws from the request;
// a fade or repeat that meets it ends and releases `playStatus`.
#pragma once

#include "core/ActionButton.h"
#include "platform/engine/Component.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsuzuri {

class AudioManager;

class SoundManager : public Component {
    TSUZURI_COMPONENT(SoundManager)
public:
    static constexpr int32_t DataNumMax_BGM = 20; // rows of the BGM table
    static constexpr int32_t DataNumMax_SE = 30;  // rows of the SE table
    static constexpr const char* BgmTablePath = "Csv/data/bgm";
    static constexpr const char* SeTablePath = "Csv/data/se";

    // One row of either table.
    struct SoundData {
        int32_t num = 0;      // the row's first column; stored, never used for lookup
        std::string fileName; // the clip name, exactly as written
    };
    enum class PlayStatus : int32_t { WaitScript = 0, FadeIn = 1, FadeOut = 2, LoopSE = 3 };
    struct SoundStatus {
        RoutineHandle runRoutine; // the last fade or repeat started
        PlayStatus playStatus = PlayStatus::WaitScript;
    };

    void Awake() override;

    // Tables: fills `bgmData` (flag true) or `seData` from the table text at `path`.
    void LoadSoundDataCsv(bool bgmFlag, std::string_view path);

    // BGM. Volumes from 0 to 1, times in seconds of game time.
    // Plays, looping; `playStatus` becomes `WaitScript` (a routine goes on).
    void PlayBGM(int32_t bgmNum, float volume);
    void StopBGM();
    // Start the BGM silently and raise it to `volume`, or lower the BGM to
    // silence and stop it. Dropped while a fade or repeat runs.
    void FadeInBGM(int32_t bgmNum, float volume, float fadeTime);
    void FadeOutBGM(float fadeTime);

    // SE.
    void PlaySE(int32_t seNum, bool loopFlag, float volume);
    void StopAllSE();
    // Plays the SE `repeatNum` times, `intervalTime` seconds apart; stops a
    // running fade or repeat first.
    void PlayRepeatSE(int32_t seNum, int32_t repeatNum, float volume, float intervalTime);

    bool IsBgmSetEnable() const { return soundStatus.playStatus == PlayStatus::WaitScript; }

    // Fields, in order.
    std::array<SoundData, DataNumMax_BGM> bgmData;
    std::array<SoundData, DataNumMax_SE> seData;
    SoundStatus soundStatus;
    ComponentRef<ActionButton> actionButton_up;
    ComponentRef<ActionButton> actionButton_down;

private:
    // A held button speeds fades up by this.
    static constexpr float LongTapSpeedRate = 5.0f;

    Routine StartFadePlayBGM(std::string bgmStr, int32_t playType, float volume, float fadeTime);
    Routine StartPlayRepeatSE(std::string seStr, int32_t repeatNum, float volume,
                              float intervalTime);
    void initSoundStatus() { soundStatus.playStatus = PlayStatus::WaitScript; }
    void stopRunRoutine(RoutineHandle& handle);

    AudioManager* audio() const;
    bool isLongTap() const;
    // The clip name of a row, or null (logged) when the number has none.
    const std::string* clipName(bool bgm, int32_t number) const;
    // Plays clip `name` through the audio manager; a name the game has no
    // clip of goes on as `ClipNotFound`, its line for the author naming the
    // table row that names it and the folder searched.
    void playClip(bool bgm, const std::string& name, bool loop, float volume);
    float checkedFadeTime(const char* request, float fadeTime) const;
    void warnDropped(const std::string& request) const;

public:
    // Stands in every warning line of a BGM request dropped for a running
    // fade, so that a reader of the log (explore) can pick them out.
    static constexpr std::string_view DroppedRequestNote = " is dropped: ";

private:
    // Where each table came from, for messages; empty while it is missing.
    std::string bgmFile_, seFile_;
};

} // namespace tsuzuri
