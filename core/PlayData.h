// The player's progress between scenes and between runs: the chapter to
// resume, the thirty story parameters, tickets, play and clear counts, the
// language and the time of the last advert. Every value is mirrored in a
// field, read once when the live instance is created, and written to the
// preference store, one key per write, whenever it changes.
//
// Only the first instance ever created lives ("PlayData", kept across scene
// loads); later ones discard their object at creation, before reading
// anything. Per frame: on Android, the back key opens the quit dialog.
//
// Errors: a parameter slot outside 0 to 29 is logged at error level and
// ignored (reads as 0); a "PlayTime" text that is not a 64-bit decimal
// integer is treated as absent, with a warning.
#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace tsuzuri {

class PlayData : public Component {
    TSUZURI_COMPONENT(PlayData)
public:
    static constexpr int32_t AdsDispWaitSecond = 600;  // seconds between two adverts
    static constexpr int32_t Coin_CounterStopNum = 99; // most tickets
    static constexpr int32_t Coin_Default = 2;         // tickets when none are stored
    static constexpr int32_t Coin_AdsGet = 1;          // tickets for one rewarded video
    static constexpr int32_t ParameterDataNumMax = 30;

    static constexpr const char* PlayCountKey = "PlayCount";
    static constexpr const char* PlayTimeKey = "PlayTime";
    static constexpr const char* LanguageKey = "Language";
    static constexpr const char* CoinKey = "Coin";
    static constexpr const char* ParameterKey = "Parameter";
    static constexpr const char* StartCsvKey = "StartCsv";
    static constexpr const char* ClearCountKey = "ClearCount";

    // True once a live instance exists; never reset in a run.
    static bool isCreated;

    void Awake() override;
    void Update() override;

    // Chapter and story parameters.
    int32_t GetStartCsvNumber() const { return StartCsvNumber; }
    void SetStartCsvNumber(int32_t param);
    int32_t GetParameter(int32_t arrayNum) const;
    void SetParameter(int32_t arrayNum, int32_t param);

    // Tickets.
    int32_t GetPlayerCoin() const { return playerCoin; }
    int32_t AddPlayerCoins(int32_t coinNum);    // the new count, at most 99
    int32_t ReducePlayerCoins(int32_t coinNum); // the new count, or -1 when too few

    // Counts and language.
    void AddClearCount();
    int32_t GetClearCount() const { return clearCount; }
    int32_t GetPlayCount() const { return playCount; }
    bool IsLanguageEnglish() const { return LanguageFlag != 0; }
    void FlipLanguageSetting();

    // Advert wait.
    void InitViewAdsTime();
    bool IsEnableAdsDisp();

    // The "PlayTime" text form of a UTC instant: bit 63 set (a local time),
    // bits 0 to 61 the 100-nanosecond ticks since 0001-01-01 UTC.
    static std::string EncodePlayTime(int64_t utcTicks);
    // The UTC ticks of a "PlayTime" text; false when it does not parse.
    static bool DecodePlayTime(const std::string& text, int64_t& utcTicks);

    // Forgets the live instance, for tests that start a fresh run in one process.
    static void ResetClassState() { isCreated = false; }

    // Fields, in order.
    int32_t playCount = 0;
    int32_t clearCount = 0;
    int64_t accessTime = 0; // UTC ticks of the last advert
    int32_t playerCoin = 0;
    int32_t LanguageFlag = 0;
    int32_t StartCsvNumber = 1;
    std::array<int32_t, ParameterDataNumMax> parameterArray{};

private:
    void loadPlayCount();
    void loadPlayTime();
    void loadLanguageData();
    void loadPlayerCoin();
    void loadClearCount();
    void loadParameter();
    void loadParameter(int32_t arrayNum);
    void saveParameter(int32_t arrayNum);
    void loadStartCsvNumber();
    void saveStartCsvNumber(int32_t param);
    void savePlayerCoin();
    void saveNowTime();
    int64_t getAdsWaitTime() const; // seconds still to wait; 0 or less when allowed
    void addPlayCount();
    void dialogOpen();
    bool validSlot(int32_t arrayNum, const char* operation) const;
};

} // namespace tsuzuri
