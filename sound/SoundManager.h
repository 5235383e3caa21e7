// The script sound: BGM and SE numbers to clips, BGM fades and repeated SE.
// Until sound plays, this stand-in accepts every request and stays idle, so
// the script engine's sound gate is always open.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class SoundManager : public Component {
    TSUZURI_COMPONENT(SoundManager)
public:
    enum class PlayStatus : int32_t { WaitScript = 0, FadeIn = 1, FadeOut = 2, LoopSE = 3 };
    struct SoundStatus {
        RoutineHandle runRoutine;
        PlayStatus playStatus = PlayStatus::WaitScript;
    };

    void PlayBGM(int32_t bgmNum, float volume) { (void)bgmNum, (void)volume; }
    void StopBGM() {}
    void FadeInBGM(int32_t bgmNum, float volume, float fadeTime) {
        (void)bgmNum, (void)volume, (void)fadeTime;
    }
    void FadeOutBGM(float fadeTime) { (void)fadeTime; }
    void PlaySE(int32_t seNum, bool loopFlag, float volume) {
        (void)seNum, (void)loopFlag, (void)volume;
    }
    void PlayRepeatSE(int32_t seNum, int32_t repeatNum, float volume, float intervalTime) {
        (void)seNum, (void)repeatNum, (void)volume, (void)intervalTime;
    }
    void StopAllSE() {}
    bool IsBgmSetEnable() const { return soundStatus.playStatus == PlayStatus::WaitScript; }

    SoundStatus soundStatus;
};

} // namespace tsuzuri
