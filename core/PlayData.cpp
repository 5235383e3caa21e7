/*
 * Holds the player's saved values in fields and writes them through to the preference store. Awake
 * lets one instance live, loads the fields and then counts the run; from there getters answer from
 * the fields, while setters change a field and store it at once. The advert wait is worked out on
 * demand from the stored access time and the wall clock.
 */
#include "core/PlayData.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Log.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tsuzuri {

bool PlayData::isCreated = false;

// Bit 63 marks a local time; bits 0 to 61 hold the UTC ticks.
static constexpr uint64_t LocalKindBit = 0x8000000000000000ull;
// Bit 62 is in neither constant: encoding clears it and decoding ignores it.
static constexpr uint64_t TicksMask = 0x3FFFFFFFFFFFFFFFull;

static constexpr const char* QuitMessage = "アプリを終了しますか？";

// Counts read from the store are taken as they are, so one may already sit at the top.
static int32_t incremented(int32_t count) {
    // Stops at the maximum because adding 1 there would be signed overflow, which is undefined.
    return count == std::numeric_limits<int32_t>::max() ? count : count + 1;
}

// ---- creation ----

void PlayData::Awake() {
    if (isCreated) {
        engine().Discard(object());
        // Without this return the discarded copy would go on to load the store and count the same
        // run twice.
        return;
    }
    engine().KeepAcrossLoads(object());
    isCreated = true;

    // Must come before loadParameter, which takes a play count of 0 to mean a first run.
    loadPlayCount();
    loadPlayTime();
    loadLanguageData();
    loadPlayerCoin();
    loadClearCount();
    loadParameter();
    // Comes last: raised any earlier, the count would be 1 on a first run and loadParameter would
    // skip its initial writes.
    addPlayCount();
}

// ---- per-frame step ----

void PlayData::Update() {
    if (engine().application().IsAndroid() && engine().input().GetKeyDown(Key::Back)) dialogOpen();
}

// ---- requests ----

void PlayData::SetStartCsvNumber(int32_t param) {
    StartCsvNumber = param;
    saveStartCsvNumber(param);
}

int32_t PlayData::GetParameter(int32_t arrayNum) const {
    if (!validSlot(arrayNum, "GetParameter")) return 0;
    return parameterArray[static_cast<size_t>(arrayNum)];
}

void PlayData::SetParameter(int32_t arrayNum, int32_t param) {
    if (!validSlot(arrayNum, "SetParameter")) return;
    parameterArray[static_cast<size_t>(arrayNum)] = param;
    saveParameter(arrayNum);
}

int32_t PlayData::AddPlayerCoins(int32_t coinNum) {
    // Summed in 64 bits: a stored count far above the cap must still come out as the cap.
    int64_t sum = int64_t{playerCoin} + coinNum;
    // With 98 tickets, adding 5 gives 103, which is stored as 99. The lower bound only keeps the
    // cast within 32 bits.
    playerCoin = static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), Coin_CounterStopNum));
    savePlayerCoin();
    return playerCoin;
}

int32_t PlayData::ReducePlayerCoins(int32_t coinNum) {
    int64_t rest = int64_t{playerCoin} - coinNum;
    // Refuses before anything changes: with 2 tickets, a cost of 3 returns -1 and leaves both the
    // field and the store as they were.
    if (rest < 0) return -1;
    // A negative coinNum raises the count, so the upper bound keeps the cast within range.
    playerCoin = static_cast<int32_t>(std::min<int64_t>(rest, std::numeric_limits<int32_t>::max()));
    savePlayerCoin();
    return playerCoin;
}

void PlayData::AddClearCount() {
    clearCount = incremented(clearCount);
    engine().prefs().SetInt(ClearCountKey, clearCount);
}

void PlayData::FlipLanguageSetting() {
    // Any value other than 0 flips to 0, matching IsLanguageEnglish, which takes every nonzero
    // value as English.
    LanguageFlag = LanguageFlag == 0 ? 1 : 0;
    engine().prefs().SetInt(LanguageKey, LanguageFlag);
}

void PlayData::InitViewAdsTime() {
    // Moves the access time to now, so the full 600 second wait starts again.
    saveNowTime();
}

bool PlayData::IsEnableAdsDisp() {
    int64_t wait = getAdsWaitTime();
    engine().log().Info("sec=" + std::to_string(wait));
    return wait <= 0;
}

std::string PlayData::EncodePlayTime(int64_t utcTicks) {
    uint64_t bits = LocalKindBit | (static_cast<uint64_t>(utcTicks) & TicksMask);
    // With bit 63 set the signed number is negative: ticks of 1 become "-9223372036854775807".
    return std::to_string(static_cast<int64_t>(bits));
}

bool PlayData::DecodePlayTime(const std::string& text, int64_t& utcTicks) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be one number: an empty text, "12x" or a value beyond 64 bits fails, and
    // utcTicks is then left untouched.
    if (ec != std::errc() || ptr != end) return false;
    utcTicks = static_cast<int64_t>(static_cast<uint64_t>(value) & TicksMask);
    return true;
}

// ---- private steps ----

void PlayData::loadPlayCount() {
    playCount = engine().prefs().GetInt(PlayCountKey, 0);
}

void PlayData::loadPlayTime() {
    int64_t now = engine().wallClock().NowUtcTicks();
    // The default is the current time in encoded form, so a missing key takes the same decoding
    // path and the advert wait counts from this launch.
    std::string text = engine().prefs().GetString(PlayTimeKey, EncodePlayTime(now));
    if (DecodePlayTime(text, accessTime)) return;
    engine().log().Warning(std::string("PlayData: \"") + PlayTimeKey + "\" holds '" + text +
                           "', which is not a 64-bit decimal integer; taking the current time");
    accessTime = now;
}

void PlayData::loadLanguageData() {
    int32_t systemDefault = engine().application().SystemLanguage() == "Japanese" ? 0 : 1;
    // A stored choice wins over the system language, which only decides while the key is absent.
    LanguageFlag = engine().prefs().GetInt(LanguageKey, systemDefault);
}

void PlayData::loadPlayerCoin() {
    playerCoin = engine().prefs().GetInt(CoinKey, Coin_Default);
}

void PlayData::loadClearCount() {
    clearCount = engine().prefs().GetInt(ClearCountKey, 0);
}

void PlayData::loadParameter() {
    // A first run writes all slots and chapter 1 to the store, so later runs find every key
    // present.
    if (playCount == 0) {
        for (int32_t i = 0; i < ParameterDataNumMax; ++i) {
            parameterArray[static_cast<size_t>(i)] = 0;
            saveParameter(i);
        }
        StartCsvNumber = 1;
        saveStartCsvNumber(1);
        return;
    }
    for (int32_t i = 0; i < ParameterDataNumMax; ++i)
        loadParameter(i);
    loadStartCsvNumber();
}

void PlayData::loadParameter(int32_t arrayNum) {
    parameterArray[static_cast<size_t>(arrayNum)] =
        engine().prefs().GetInt(ParameterKey + std::to_string(arrayNum), 0);
}

void PlayData::saveParameter(int32_t arrayNum) {
    // The slot number is appended to the key, so slot 7 is stored under "Parameter7". The slot is
    // not checked here; callers pass a validated one or a loop index.
    engine().prefs().SetInt(ParameterKey + std::to_string(arrayNum),
                            parameterArray[static_cast<size_t>(arrayNum)]);
}

void PlayData::loadStartCsvNumber() {
    StartCsvNumber = engine().prefs().GetInt(StartCsvKey, 0);
}

void PlayData::saveStartCsvNumber(int32_t param) {
    engine().prefs().SetInt(StartCsvKey, param);
}

void PlayData::savePlayerCoin() {
    engine().prefs().SetInt(CoinKey, playerCoin);
}

void PlayData::saveNowTime() {
    accessTime = engine().wallClock().NowUtcTicks();
    engine().prefs().SetString(PlayTimeKey, EncodePlayTime(accessTime));
}

int64_t PlayData::getAdsWaitTime() const {
    // Integer division truncates toward zero, as the wait asks for whole seconds elapsed.
    int64_t elapsed = (engine().wallClock().NowUtcTicks() - accessTime) / WallClock::TicksPerSecond;
    // After 599.9 seconds, 599 count as elapsed and 1 is left, so adverts stay off; at 600 the
    // result is 0 and IsEnableAdsDisp allows one.
    return AdsDispWaitSecond - elapsed;
}

void PlayData::addPlayCount() {
    playCount = incremented(playCount);
    engine().prefs().SetInt(PlayCountKey, playCount);
}

void PlayData::dialogOpen() {
    NativeDialog& dialog = engine().dialog();
    dialog.SetLabels(DialogLabels{.decide = "Yes", .cancel = "No", .close = "Close"});
    // The answer may come after a scene load; the callback needs nothing of
    // this instance, only the engine, which owns the dialog.
    Engine& e = engine();
    dialog.ShowYesNo(QuitMessage, [&e](bool yes) {
        e.log().Info(std::string("result:") + (yes ? "True" : "False"));
        if (yes) e.application().Quit();
    });
}

bool PlayData::validSlot(int32_t arrayNum, const char* operation) const {
    // Callers must test this before casting to size_t, where -1 would turn into a huge index.
    if (arrayNum >= 0 && arrayNum < ParameterDataNumMax) return true;
    engine().log().Error(std::string("PlayData.") + operation + ": parameter slot " +
                         std::to_string(arrayNum) + " is outside 0 to 29");
    return false;
}

} // namespace tsuzuri
