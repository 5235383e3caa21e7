// The script engine: loads a chapter script into the class-wide table and
// runs it at most one row per frame through the command table, unless it
// waits for a timer, a press or the answer to a choice. A command that cannot
// start yet reports 0 and its row is tried again on the next frame.
//
// Phases: `Awake` (creation) looks up the collaborators; `Start` (first frame)
// hides the banner, asks for an interstitial, picks the chapter, loads its
// script, sets the parameters and resets the interpreter; `Update` is the
// interpreter step. All state but the command table and the button
// references is class-wide: one copy per process, reset by each story
// scene's start-up.
//
// Errors: a malformed script is reported once per load as "FILE:LINE: what";
// the rows before the fault stay loaded and the story stops when it reaches
// the faulty row. A script value out of range (a negative row, a command slot
// outside 0 to 50, a parameter slot outside 0 to 29, a chapter outside 0 to
// 5, a screen outside 0 and 1, an answer outside 0 to 3) is reported once,
// naming chapter, row and value, and the story stops there in order, as it
// does at row 1000.
#pragma once

#include "core/GameManager.h"
#include "core/StoryControl.h"
#include "platform/engine/Component.h"
#include "platform/services/Log.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsuzuri {

class ActionButton;
class AdBannerView;
class GraphicManager;
class PlayData;
class ScenarioManager;
class SoundManager;
class TextWidget;
class VideoObject_Interstitial;

class ScriptManager : public StoryControl {
    TSUZURI_COMPONENT(ScriptManager)
public:
    // ---- data model ----
    struct ScriptData {
        int32_t num = 0; // the author's row number; never used for lookup
        int32_t commandNum = 0;
        int32_t arg1 = 0, arg2 = 0, arg3 = 0;
        float f_arg1 = 0, f_arg2 = 0, f_arg3 = 0;
        int32_t jump1 = 0, jump2 = 0, jump3 = 0, jump4 = 0;
    };

    enum class GameStatus : int32_t {
        None = 0,
        Wait = 1,
        SelectWait = 2,
        ClickWait = 3,
        AdsWait = 4
    };

    struct GameData {
        GameStatus status = GameStatus::None;
        int32_t index = 0; // current row in `scriptData`
        float timer = 0;   // seconds left of a timed wait
        bool prohibitAddIndexFlag = false;
        int32_t selectNum = 0; // the pending answer, 0 to 3; -1 while there is none
    };

    // Names of the story parameter slots; slots 27 to 29 have none.
    enum class Parameter : int32_t {
        SCREEN0_SELECT_NUM = 0,
        SCREEN1_SELECT_NUM,
        HOLD_HANDS_AT_STATION,
        KNOW_HISAKURA_ADDRESS,
        WENT_TO_KARAOKE,
        HOLD_HANDS_AT_KARAOKE,
        KNOW_ODAGANE_ADDRESS,
        WENT_TO_DINERS,
        EXCHANGE_AT_SCHOOL,
        IGNORE_SORANES_MESSAGE,
        ONLY_KIYORA_DONT_GO_KARAOKE,
        IGNORE_SORANES_MEETING,
        KIYORA_SAW_MEETING,
        RETURN_WITH_HISAKURA,
        SORANE_BECOMES_STALKER,
        GO_TO_SHIOMINE,
        GO_TO_AQUARIUM,
        TRUST_IN_MOTHER,
        SORANE_NOTICES_KIYORAS_LOVE,
        INTIMACY_ODAGANE_AND_HISAKURA,
        TOKIRO_NOTICES_HISAKURAS_LOVE,
        TOKIRO_NOTICES_KIYORAS_LOVE,
        SORANES_LOVE_FOR_HISAKURA,
        SORANES_HATE_FOR_HISAKURA,
        UNDERSTAND_HARD_REALITY,
        JUMP_TARGET_NUMBER,
        GET_KIYORAS_KEY,
    };

    // A command: the row's ten values in; 1 when it ran, 0 when it cannot start yet.
    using funcDelegate = int32_t (*)(int32_t arg1, int32_t arg2, int32_t arg3, float f_arg1,
                                     float f_arg2, float f_arg3, int32_t jump1, int32_t jump2,
                                     int32_t jump3, int32_t jump4);

    static constexpr int32_t ScriptDataNumMax = 1000;  // rows of the script table
    static constexpr int32_t ParameterDataNumMax = 30; // story parameters
    static constexpr int32_t FuncTableNum = 51;        // command slots 0 to 50
    static constexpr int32_t ChapterNum = 6;           // chapters 0 to 5
    static constexpr float LongTapSpeedRate = 5.0f; // a held button speeds timed waits up by this

    // ---- class-wide state ----
    static int32_t StartCsvNumber;
    static std::array<int32_t, ParameterDataNumMax> parameterArray;
    static std::array<ScriptData, ScriptDataNumMax> scriptData;
    static const std::array<std::string, ChapterNum> scriptFileNameArray;
    static GameData gameData;
    static std::array<int32_t, GameManager::SelectMaxNum> selectJumpIndexArray;

    static ComponentRef<ScenarioManager> scenario;
    static ComponentRef<GraphicManager> graphic;
    static ComponentRef<SoundManager> sound;
    static ComponentRef<TextWidget> debugText;
    static std::string activeSceneName;
    static ComponentRef<PlayData> pd;
    static ComponentRef<VideoObject_Interstitial> videoObj;
    // The engine of the live script component, for the class-wide commands;
    // set at its creation.
    static Engine* storyEngine;
    static Log& storyLog();

    // ---- scene settings ----
    bool DebugMode = false;
    int32_t StartScriptNumber = 0;
    bool know_odagane_address = false, get_kiyoras_key = false, sorane_becomes_stalker = false;
    int32_t _17_mother = 0, _18_sorane_kiyora = 0, _19_shinmitsu = 0, _20_tokiro_hisakura = 0,
            _21_tokiro_odagane = 0, _22_sorane_love = 0, _23_sorane_hate = 0, _24_genjou = 0;

    std::array<funcDelegate, FuncTableNum> funcTable;
    bool execFlag = false;
    ComponentRef<ActionButton> actionButton_up, actionButton_down;

    ScriptManager();
    ~ScriptManager() override;

    // ---- frame phases ----
    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- loading ----
    static void LoadScriptDataCsv(std::string_view textAssetPath);

    // ---- interpreter ----
    int32_t ReadScript(int32_t index);
    int32_t executeFunction(int32_t commandNum, int32_t arg1, int32_t arg2, int32_t arg3,
                            float f_arg1, float f_arg2, float f_arg3, int32_t jump1, int32_t jump2,
                            int32_t jump3, int32_t jump4);
    static bool IsEnableStartFunction(int32_t screenNum);
    static bool IsEnableStartFunction_Sound();

    // Calls from the text display.
    void SetSelectNumber(int32_t selectNum) override;
    bool IsGameStatusWaitClick() const override;
    void EndGameStatusWaitClick() override;
    void Stop(std::string_view what) override { StopStory(what); }

    void initGameStatus();
    void initSelectJumpIndexArray();
    static void setSelectJumpIndexArray(int32_t jump1, int32_t jump2, int32_t jump3, int32_t jump4);
    static void initParameterArray();
    static void loadParameterArray();
    static void saveParameterArray();
    // Copies the debug presets into their slots; no flow of the game calls it.
    void setParameter_Debug();

    // ---- helpers for the commands and the tools ----
    static void SetGameStatus(GameStatus status); // assigns and traces the change
    static const char* GameStatusName(GameStatus status);
    // Reports a script value out of range and stops the story at this row.
    static void StopStory(std::string_view what);
    // True once the interpreter rests at a row it will never leave.
    static bool IsStoryStopped();
    // Rows from here on did not load; reaching one stops the story.
    static int32_t loadedRowLimit;
    // The row that stopped the story because its script did not load it
    // ("Csv/script/script1.csv:1: chapter 1, row 0"); empty while none did.
    // A run that ends so has failed, however quietly the reader saw it.
    static std::string stoppedAtUnloadedRow;
    // Set by a command that asked for a scene change, so that its row is traced.
    static bool sceneChangeFlag;
    // Back to the state of a fresh process, for tests.
    static void ResetClassState();

    // A jump: the interpreter goes on at `target` on the next frame.
    static void jump(int32_t target);
    // False, with the story stopped, for a slot outside 0 to 29.
    static bool validParameterSlot(int32_t slot);
    static int32_t parameterOperand(int32_t slot); // v: the slot's value

private:
    static void stopStory(LogLevel level, std::string_view what);
    static void dispAdBanner();

    // The command table, slot by slot.
#define TSUZURI_SCRIPT_COMMAND(name)                                                               \
    static int32_t name(int32_t arg1, int32_t arg2, int32_t arg3, float f_arg1, float f_arg2,      \
                        float f_arg3, int32_t jump1, int32_t jump2, int32_t jump3, int32_t jump4)
    // 0-9: text and choices
    TSUZURI_SCRIPT_COMMAND(dispScenarioText_Up);
    TSUZURI_SCRIPT_COMMAND(dispScenarioText_Down);
    TSUZURI_SCRIPT_COMMAND(dispScenarioText_Up_Sync);
    TSUZURI_SCRIPT_COMMAND(dispScenarioText_Down_Sync);
    TSUZURI_SCRIPT_COMMAND(dispSelectScenarioText_Up);
    TSUZURI_SCRIPT_COMMAND(dispSelectScenarioText_Down);
    TSUZURI_SCRIPT_COMMAND(setActiveScreen);
    TSUZURI_SCRIPT_COMMAND(clearScreenText);
    TSUZURI_SCRIPT_COMMAND(setTextColor);
    TSUZURI_SCRIPT_COMMAND(setTextAlignment);
    // 10-13: images
    TSUZURI_SCRIPT_COMMAND(dispImage);
    TSUZURI_SCRIPT_COMMAND(hideImage);
    TSUZURI_SCRIPT_COMMAND(fadeInImage);
    TSUZURI_SCRIPT_COMMAND(fadeOutImage);
    // 14-20: sound
    TSUZURI_SCRIPT_COMMAND(playBGM);
    TSUZURI_SCRIPT_COMMAND(stopBGM);
    TSUZURI_SCRIPT_COMMAND(fadeInBGM);
    TSUZURI_SCRIPT_COMMAND(fadeOutBGM);
    TSUZURI_SCRIPT_COMMAND(playSE);
    TSUZURI_SCRIPT_COMMAND(playRepeatSE);
    TSUZURI_SCRIPT_COMMAND(stopAllSE);
    // 21-37: flow and parameters
    TSUZURI_SCRIPT_COMMAND(waitTime);
    TSUZURI_SCRIPT_COMMAND(jumpIndex);
    TSUZURI_SCRIPT_COMMAND(jumpEqual);
    TSUZURI_SCRIPT_COMMAND(jumpGreaterThan);
    TSUZURI_SCRIPT_COMMAND(jumpGreaterEqualThan);
    TSUZURI_SCRIPT_COMMAND(jumpLessThan);
    TSUZURI_SCRIPT_COMMAND(jumpLessEqualThan);
    TSUZURI_SCRIPT_COMMAND(jumpNotEqual);
    TSUZURI_SCRIPT_COMMAND(flagOn);
    TSUZURI_SCRIPT_COMMAND(flagOff);
    TSUZURI_SCRIPT_COMMAND(setParameter);
    TSUZURI_SCRIPT_COMMAND(setParameterRandom);
    TSUZURI_SCRIPT_COMMAND(addParameter);
    TSUZURI_SCRIPT_COMMAND(subParameter);
    TSUZURI_SCRIPT_COMMAND(loadScriptCsv);
    TSUZURI_SCRIPT_COMMAND(waitClick);
    TSUZURI_SCRIPT_COMMAND(initAllParameter);
    // 38-48: tickets, scenes and adverts
    TSUZURI_SCRIPT_COMMAND(ticketJump);
    TSUZURI_SCRIPT_COMMAND(ticketAdd);
    TSUZURI_SCRIPT_COMMAND(ticketSub);
    TSUZURI_SCRIPT_COMMAND(moveScene_Ticket);
    TSUZURI_SCRIPT_COMMAND(freeticketJump);
    TSUZURI_SCRIPT_COMMAND(moveScene_Main);
    TSUZURI_SCRIPT_COMMAND(moveScene_Title);
    TSUZURI_SCRIPT_COMMAND(moveScene_Title_Ending);
    TSUZURI_SCRIPT_COMMAND(noSavedataJump);
    TSUZURI_SCRIPT_COMMAND(loadInterstitialAds);
    TSUZURI_SCRIPT_COMMAND(playInterstitialAds);
    // 49-50: clear count
    TSUZURI_SCRIPT_COMMAND(addClearNumber);
    TSUZURI_SCRIPT_COMMAND(jumpNotEqual_ClearNumber);
#undef TSUZURI_SCRIPT_COMMAND
};

} // namespace tsuzuri
