/*
 * Turns a script's BGM and SE numbers into clip names and passes the work on to `AudioManager`.
 * `Awake` fills both tables first, because each request that takes a number reads them through
 * `clipName` before it goes on to `playClip` or a routine. Fades and repeated SE share
 * `soundStatus`: the handle lets a new routine stop the one before, while the routine itself sets
 * `playStatus` and releases it when it ends or throws. Releasing the status does not stop the
 * routine.
 */
#include "sound/SoundManager.h"

#include "core/AudioManager.h"
#include "core/GameLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "sound/ClipList.h"
#include "sound/SoundTable.h"

#include <cmath>

namespace tsuzuri {

// ---- creation ----

void SoundManager::Awake() {
    LoadSoundDataCsv(true, BgmTablePath);
    LoadSoundDataCsv(false, SeTablePath);
    initSoundStatus();
    actionButton_up = engine().FindComponent<ActionButton>(GameLayout::ButtonUp);
    actionButton_down = engine().FindComponent<ActionButton>(GameLayout::ButtonDown);
}

// ---- tables ----

void SoundManager::LoadSoundDataCsv(bool bgmFlag, std::string_view path) {
    TableReader reader(&engine().resources(), engine().log(), path, SoundTableShape(bgmFlag));
    std::span<SoundData> rows =
        bgmFlag ? std::span<SoundData>(bgmData) : std::span<SoundData>(seData);
    ReadSoundTable(reader, rows);
    // A game without music may leave its table out; a request for a number says so.
    std::string& file = bgmFlag ? bgmFile_ : seFile_;
    // The empty name is the mark by which `clipName` knows a missing table, so each load has to
    // set it anew.
    file = reader.missing() ? std::string() : reader.fileName();
}

// ---- requests ----

void SoundManager::PlayBGM(int32_t bgmNum, float volume) {
    const std::string* name = clipName(true, bgmNum);
    if (!name) return;
    playClip(true, *name, true, volume);
    // Reached only if `playClip` did not throw. An earlier fade may still be stepping when the
    // status opens here, so the next fade request passes its check and has to stop that routine
    // itself.
    initSoundStatus();
}

void SoundManager::StopBGM() {
    if (AudioManager* a = audio()) a->StopBGM();
    initSoundStatus();
}

void SoundManager::FadeInBGM(int32_t bgmNum, float volume, float fadeTime) {
    // This check comes before the number is looked up, so a dropped request logs only the warning,
    // whatever its number.
    if (soundStatus.playStatus != PlayStatus::WaitScript) {
        warnDropped("FadeInBGM: BGM " + std::to_string(bgmNum));
        return;
    }
    const std::string* name = clipName(true, bgmNum);
    if (!name) return;
    fadeTime = checkedFadeTime("FadeInBGM", fadeTime);
    stopRunRoutine(soundStatus.runRoutine);
    soundStatus.runRoutine = StartRoutine(StartFadePlayBGM(*name, 1, volume, fadeTime));
}

void SoundManager::FadeOutBGM(float fadeTime) {
    if (soundStatus.playStatus != PlayStatus::WaitScript) {
        warnDropped("FadeOutBGM");
        return;
    }
    fadeTime = checkedFadeTime("FadeOutBGM", fadeTime);
    stopRunRoutine(soundStatus.runRoutine);
    // Play type 2 takes the fade-out branch, which reads neither the name nor the volume passed
    // here; it starts from the volume the audio manager reports.
    soundStatus.runRoutine = StartRoutine(StartFadePlayBGM("", 2, 0, fadeTime));
}

void SoundManager::PlaySE(int32_t seNum, bool loopFlag, float volume) {
    const std::string* name = clipName(false, seNum);
    if (!name) return;
    playClip(false, *name, loopFlag, volume);
}

void SoundManager::StopAllSE() {
    if (AudioManager* a = audio()) a->StopAllSE();
}

void SoundManager::PlayRepeatSE(int32_t seNum, int32_t repeatNum, float volume,
                                float intervalTime) {
    const std::string* name = clipName(false, seNum);
    if (!name) return;
    // Unlike a fade, a repeat does not ask for a free status. The stopped routine can no longer
    // release `playStatus`; the new one sets it to `LoopSE` and releases it at its own end.
    stopRunRoutine(soundStatus.runRoutine);
    soundStatus.runRoutine =
        StartRoutine(StartPlayRepeatSE(*name, repeatNum, volume, intervalTime));
}

// ---- routines ----

Routine SoundManager::StartFadePlayBGM(std::string bgmStr, int32_t playType, float volume,
                                       float fadeTime) {
    float nowVolume = 0;
    float volumeValue = 0, volumeValue_longtap = 0;
    float frameTime = engine().clock().deltaTime;
    if (playType == 1) {
        soundStatus.playStatus = PlayStatus::FadeIn;
        nowVolume = 0;
        // The reciprocal of the target volume, fixed once from this frame's time.
        volumeValue = (frameTime / fadeTime) * (1 / volume);
        // With frames of 1/60 s, a fade time of 2 and a volume of 1 the step is 1/120, so about
        // 120 steps reach the target; with a button held throughout it is 5/120, and about 24 do.
        volumeValue_longtap = volumeValue * LongTapSpeedRate;
        try {
            playClip(true, bgmStr, true, 0);
        } catch (...) {
            // An unknown clip ends the fade; the status must not hold the script.
            initSoundStatus();
            throw;
        }
        while (nowVolume < volume) {
            nowVolume += isLongTap() ? volumeValue_longtap : volumeValue;
            // Cuts the last step to the exact target. A fade time of 0 makes the step infinite for
            // a frame time above 0, and this line then lands the first step on `volume`.
            if (nowVolume >= volume) nowVolume = volume;
            if (AudioManager* a = audio()) a->SetBGMVolume(nowVolume);
            co_await WaitForSeconds{engine().clock().deltaTime};
        }
        initSoundStatus();
    } else {
        soundStatus.playStatus = PlayStatus::FadeOut;
        AudioManager* a = audio();
        // Without an audio manager, or with the BGM already at 0, the division below gives no
        // usable step, but the loop is skipped and the step is never read; the status is still
        // released.
        nowVolume = a ? a->GetBGMVolume() : 0.0f;
        volumeValue = (frameTime / fadeTime) * (1 / nowVolume);
        volumeValue_longtap = volumeValue * LongTapSpeedRate;
        while (nowVolume > 0) {
            float step = isLongTap() ? volumeValue_longtap : volumeValue;
            nowVolume = nowVolume - step > 0 ? nowVolume - step : 0.0f;
            if (AudioManager* live = audio()) live->SetBGMVolume(nowVolume);
            co_await WaitForSeconds{engine().clock().deltaTime};
        }
        if (AudioManager* live = audio()) live->StopBGM();
        initSoundStatus();
    }
}

Routine SoundManager::StartPlayRepeatSE(std::string seStr, int32_t repeatNum, float volume,
                                        float intervalTime) {
    soundStatus.playStatus = PlayStatus::LoopSE;
    int32_t loopNum = repeatNum;
    // A count of 0 or less plays nothing and releases the status at once. The wait follows the
    // last play too, so 3 repeats 0.5 s apart hold the status for about 1.5 s.
    while (loopNum > 0) {
        try {
            playClip(false, seStr, false, volume);
        } catch (...) {
            initSoundStatus();
            throw;
        }
        // A held button does not shorten this wait.
        co_await WaitForSeconds{intervalTime};
        loopNum = loopNum - 1 > 0 ? loopNum - 1 : 0;
    }
    initSoundStatus();
}

// ---- private steps ----

void SoundManager::stopRunRoutine(RoutineHandle& handle) {
    if (handle) StopRoutine(handle);
}

AudioManager* SoundManager::audio() const {
    return SingletonComponent<AudioManager>::Instance(engine());
}

bool SoundManager::isLongTap() const {
    return IsEitherButtonLongTap(actionButton_up, actionButton_down);
}

void SoundManager::playClip(bool bgm, const std::string& name, bool loop, float volume) {
    AudioManager* a = audio();
    if (!a) return;
    try {
        if (bgm)
            a->PlayBGM(name, loop, volume);
        else
            a->PlaySE(name, loop, volume);
    } catch (ClipNotFound& error) {
        // The trace keeps the audio manager's own words; the author hears
        // which row names the clip and where it was looked for.
        const char* kind = bgm ? "BGM" : "SE";
        const std::string& file = bgm ? bgmFile_ : seFile_;
        // Searches by name because the routines carry only the name, not the number. If several
        // rows share the clip, the first one is reported; row 4 gives `FILE:5: BGM 4`. With no
        // matching row the file stands alone.
        size_t row = 0;
        const size_t rows = bgm ? bgmData.size() : seData.size();
        while (row < rows && (bgm ? bgmData[row] : seData[row]).fileName != name)
            ++row;
        std::string where = file;
        if (row < rows)
            where += ":" + std::to_string(row + 1) + ": " + kind + " " + std::to_string(row);
        error.shown =
            where + " names clip \"" + name + "\", which is not among the game's " + kind +
            " clips: it " +
            WhyNoClipFile(engine().resources(), bgm ? BgmClipFolder : SeClipFolder, name, true) +
            "; playing it fails (" + error.what() + ")";
        throw;
    }
}

const std::string* SoundManager::clipName(bool bgm, int32_t number) const {
    const char* kind = bgm ? "BGM" : "SE";
    const std::string& file = bgm ? bgmFile_ : seFile_;
    int32_t size = bgm ? DataNumMax_BGM : DataNumMax_SE;
    Log& log = engine().log();
    // Has to come first: a table that was never there leaves its rows empty, and the number would
    // be reported as a row without a clip name.
    if (file.empty()) {
        TableReader::ReportMissing(log, bgm ? BgmTablePath : SeTablePath, SoundTableShape(bgm));
        return nullptr;
    }
    if (number < 0 || number >= size) {
        log.Error(file + ": " + kind + " number " + std::to_string(number) + " is outside 0 to " +
                  std::to_string(size - 1) + "; the request is ignored");
        return nullptr;
    }
    const std::string& name =
        (bgm ? bgmData[static_cast<size_t>(number)] : seData[static_cast<size_t>(number)]).fileName;
    if (name.empty()) {
        log.Error(file + ":" + std::to_string(number + 1) + ": " + kind + " " +
                  std::to_string(number) +
                  " has no clip name (the row is missing or did not "
                  "load); the request is ignored");
        return nullptr;
    }
    // The pointer leads into the table itself, so loading that table again changes the text behind
    // it. The routines take the name by value and keep their own copy over their waits.
    return &name;
}

// A fade request while a fade (or a repeated SE) still runs is dropped, as
// the story's timing requires; the line says so, so that a story that asks
// too early hears of it.
void SoundManager::warnDropped(const std::string& request) const {
    // Callers ask only while the status is not `WaitScript`; a value other than the two fades is
    // worded as a repeated SE.
    const char* running = soundStatus.playStatus == PlayStatus::FadeIn    ? "a BGM fade-in"
                          : soundStatus.playStatus == PlayStatus::FadeOut ? "a BGM fade-out"
                                                                          : "a repeated SE";
    engine().log().Warning(request + std::string(DroppedRequestNote) + running +
                           " still runs (wait for it to end before asking)");
}

float SoundManager::checkedFadeTime(const char* request, float fadeTime) const {
    // NaN fails this comparison as well and is also taken as 0.
    if (fadeTime >= 0) return fadeTime;
    // A negative time would step away from the end volume and never finish.
    std::string number;
    AppendJsonNumber(number, fadeTime);
    engine().log().Error(std::string(request) + ": fade time " + number +
                         " is not 0 or more; it is taken as 0 and the fade ends in one step");
    return 0;
}

} // namespace tsuzuri
