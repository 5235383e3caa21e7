// The 51 commands of the script table. Each begins with its gate, reports 0
// and changes nothing when the gate is closed, and otherwise acts and
// reports 1.
#include "script/ScriptManager.h"

#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "graphics/GraphicManager.h"
#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

#include <cmath>
#include <functional>
#include <limits>

namespace tsuzuri {

// Gives the commands one signature, so that ScriptManager's funcTable can hold them and
// executeFunction can call them alike; a command ignores the arguments it has no use for. The
// arguments arrive by value. A command's number is its position in funcTable, so a new one must be
// entered there at the right place.
#define COMMAND(name)                                                                              \
    int32_t ScriptManager::name([[maybe_unused]] int32_t arg1, [[maybe_unused]] int32_t arg2,      \
                                [[maybe_unused]] int32_t arg3, [[maybe_unused]] float f_arg1,      \
                                [[maybe_unused]] float f_arg2, [[maybe_unused]] float f_arg3,      \
                                [[maybe_unused]] int32_t jump1, [[maybe_unused]] int32_t jump2,    \
                                [[maybe_unused]] int32_t jump3, [[maybe_unused]] int32_t jump4)

using Status = ScriptManager::GameStatus;

// t: a real argument truncated toward zero; values beyond the 32-bit range saturate.
static int32_t truncated(float value) {
    // NaN fails both comparisons below and would reach the cast, where the result is undefined.
    if (std::isnan(value)) return 0;
    // The bound is 2 to the power 31, which a float holds exactly, while 2147483647 would round up
    // to it. The lower bound itself fits in 32 bits, hence the strict comparison there. Within
    // range, 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Parameters are plain 32-bit integers that wrap, never undefined on overflow.
static int32_t wrappingAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps by definition where signed overflow is undefined: 2147483647 + 1
    // gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
static int32_t wrappingSub(int32_t a, int32_t b) {
    // Wraps the other way: -2147483648 - 1 gives 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

static bool screenGate(int32_t screen) {
    // A screen number out of range does more than close the gate: IsEnableStartFunction also stops
    // the story.
    return ScriptManager::IsEnableStartFunction(screen);
}

static bool allGate() {
    // The strictest gate: both screens and the sound must be ready, so a flow or parameter command
    // waits until earlier text, images and sound changes have settled.
    return ScriptManager::IsEnableStartFunction(0) && ScriptManager::IsEnableStartFunction(1) &&
           ScriptManager::IsEnableStartFunction_Sound();
}

static bool soundGate() {
    // One side is enough. A sound command can run while a page is still being shown if the sound
    // is ready, or while the sound is busy if both screens are ready.
    return (ScriptManager::IsEnableStartFunction(0) && ScriptManager::IsEnableStartFunction(1)) ||
           ScriptManager::IsEnableStartFunction_Sound();
}

void ScriptManager::jump(int32_t target) {
    if (target < 0) {
        StopStory("jump target " + std::to_string(target) + " is before the first row");
        return;
    }
    // The flag tells Update not to add one after the command, so a jump to 40 runs row 40 and not
    // 41. A target at or beyond ScriptDataNumMax is accepted here and ends the story quietly,
    // because ReadScript runs nothing there.
    gameData.prohibitAddIndexFlag = true;
    gameData.index = target;
}

bool ScriptManager::validParameterSlot(int32_t slot) {
    // On false the story has already been stopped, so callers only have to leave the array alone
    // and return.
    if (slot >= 0 && slot < ParameterDataNumMax) return true;
    StopStory("parameter slot " + std::to_string(slot) + " is outside 0 to 29");
    return false;
}

int32_t ScriptManager::parameterOperand(int32_t slot) {
    // Does no range check of its own; call it only after validParameterSlot has accepted the slot.
    return parameterArray[static_cast<size_t>(slot)];
}

static void logParameters(const char* label) {
    // Writes slots 17 to 24 in one line. The caller's label stands directly before the value of
    // slot 17, so it must end with that slot's name.
    const auto& p = ScriptManager::parameterArray;
    std::string line =
        label + std::to_string(p[17]) + " ,Sorane→Kiyora=" + std::to_string(p[18]) +
        " ,Odagane＆Hisakura=" + std::to_string(p[19]) +
        " ,Tokiro→Hisakura=" + std::to_string(p[20]) + " ,Tokiro→Odagane=" + std::to_string(p[21]) +
        " ,Amagiriの恋心=" + std::to_string(p[22]) + " ,Amagiriの憎悪=" + std::to_string(p[23]) +
        " ,現状=" + std::to_string(p[24]);
    ScriptManager::storyLog().Info(line);
}

// ---- 0-9: text and choices ----

COMMAND(dispScenarioText_Up) {
    // A 0 makes Update keep the index, so the same row is tried again on the next step until the
    // gate opens. Once it is open, the command reports 1 even without a ScenarioManager, so the
    // story does not hang on an absent display.
    if (!screenGate(arg1)) return 0;
    if (ScenarioManager* s = scenario.get()) s->DispScenarioText(arg1, arg2);
    return 1;
}

COMMAND(dispScenarioText_Down) {
    // The screen comes from arg1 and not from the command's name, so both names can share one
    // body.
    return dispScenarioText_Up(arg1, arg2, arg3, f_arg1, f_arg2, f_arg3, jump1, jump2, jump3,
                               jump4);
}

COMMAND(dispScenarioText_Up_Sync) {
    // This form does not wait for screenGate, so it must check the screen number itself. Returning
    // 1 after StopStory is harmless: StopStory has set the flag that keeps Update from moving the
    // index.
    if (arg1 < 0 || arg1 >= GameManager::ScreenNum) {
        StopStory("screen " + std::to_string(arg1) + " is neither 0 nor 1");
        return 1;
    }
    if (ScenarioManager* s = scenario.get()) s->DispScenarioText(arg1, arg2);
    return 1;
}

COMMAND(dispScenarioText_Down_Sync) {
    return dispScenarioText_Up_Sync(arg1, arg2, arg3, f_arg1, f_arg2, f_arg3, jump1, jump2, jump3,
                                    jump4);
}

COMMAND(dispSelectScenarioText_Up) {
    if (!screenGate(arg1)) return 0;
    // Keeps the index on this row while the question is open; Update later replaces it with the
    // jump target of the answer.
    gameData.prohibitAddIndexFlag = true;
    SetGameStatus(Status::SelectWait);
    setSelectJumpIndexArray(jump1, jump2, jump3, jump4);
    // -1 means no answer yet. It is set before the choices are shown, so an answer left from an
    // earlier question cannot be taken for this one and a new answer is not wiped out.
    gameData.selectNum = -1;
    if (ScenarioManager* s = scenario.get())
        s->DispSelectScenarioText(
            arg1, arg2, arg3, parameterArray[static_cast<size_t>(Parameter::SCREEN0_SELECT_NUM)]);
    return 1;
}

COMMAND(dispSelectScenarioText_Down) {
    return dispSelectScenarioText_Up(arg1, arg2, arg3, f_arg1, f_arg2, f_arg3, jump1, jump2, jump3,
                                     jump4);
}

COMMAND(setActiveScreen) {
    if (!screenGate(arg1)) return 0;
    if (ScenarioManager* s = scenario.get()) s->SetActiveScreen(arg1);
    return 1;
}

COMMAND(clearScreenText) {
    if (!screenGate(arg1)) return 0;
    if (ScenarioManager* s = scenario.get()) s->ClearScreenText(arg1);
    return 1;
}

COMMAND(setTextColor) {
    if (!screenGate(arg1)) return 0;
    if (ScenarioManager* s = scenario.get()) s->SetTextColor(arg1, arg2);
    return 1;
}

COMMAND(setTextAlignment) {
    if (!screenGate(arg1)) return 0;
    if (ScenarioManager* s = scenario.get()) s->SetTextAlignment(arg1, arg2);
    return 1;
}

// ---- 10-13: images ----

COMMAND(dispImage) {
    if (!screenGate(arg1)) return 0;
    if (GraphicManager* g = graphic.get()) g->DispImage(arg1, arg2);
    return 1;
}

COMMAND(hideImage) {
    if (!screenGate(arg1)) return 0;
    if (GraphicManager* g = graphic.get()) g->HideImage(arg1);
    return 1;
}

COMMAND(fadeInImage) {
    if (!screenGate(arg1)) return 0;
    if (GraphicManager* g = graphic.get()) g->FadeInImage(arg1, arg2, f_arg1);
    return 1;
}

COMMAND(fadeOutImage) {
    if (!screenGate(arg1)) return 0;
    if (GraphicManager* g = graphic.get()) g->FadeOutImage(arg1, f_arg1);
    return 1;
}

// ---- 14-20: sound ----

COMMAND(playBGM) {
    if (!soundGate()) return 0;
    if (SoundManager* s = sound.get()) s->PlayBGM(arg1, f_arg1);
    return 1;
}

COMMAND(stopBGM) {
    if (!soundGate()) return 0;
    if (SoundManager* s = sound.get()) s->StopBGM();
    return 1;
}

COMMAND(fadeInBGM) {
    if (!soundGate()) return 0;
    if (SoundManager* s = sound.get()) s->FadeInBGM(arg1, f_arg1, f_arg2);
    return 1;
}

COMMAND(fadeOutBGM) {
    if (!soundGate()) return 0;
    if (SoundManager* s = sound.get()) s->FadeOutBGM(f_arg1);
    return 1;
}

COMMAND(playSE) {
    if (!soundGate()) return 0;
    // Only exactly 1 turns the second argument on; 2 counts as false.
    if (SoundManager* s = sound.get()) s->PlaySE(arg1, arg2 == 1, f_arg1);
    return 1;
}

COMMAND(playRepeatSE) {
    if (!soundGate()) return 0;
    // f_arg1 comes from a real-number column but is passed as an integer, so 3.7 becomes 3.
    if (SoundManager* s = sound.get()) s->PlayRepeatSE(arg1, truncated(f_arg1), f_arg2, f_arg3);
    return 1;
}

COMMAND(stopAllSE) {
    if (!soundGate()) return 0;
    if (SoundManager* s = sound.get()) s->StopAllSE();
    return 1;
}

// ---- 21-37: flow and parameters ----

COMMAND(waitTime) {
    if (!allGate()) return 0;
    // Update counts this down by frame time. The index moves on as soon as this command returns,
    // so when the wait ends the following row runs.
    gameData.timer = f_arg1;
    SetGameStatus(Status::Wait);
    return 1;
}

COMMAND(jumpIndex) {
    if (!allGate()) return 0;
    jump(jump1);
    return 1;
}

// The six comparisons share one shape: v (slot arg1) against t (f_arg1 truncated).
template <typename Relation>
static int32_t jumpWhen(int32_t slot, float threshold, int32_t target) {
    // Relation is a function object type from the standard library, with the slot on the left and
    // the threshold on the right: jumpGreaterThan jumps when the slot is greater. With 5 in the
    // slot and f_arg1 at 5.9, the threshold is 5, so jumpEqual jumps and jumpLessThan does not.
    // When the relation fails, the 1 sends the story on to the next row.
    if (!allGate()) return 0;
    if (!ScriptManager::validParameterSlot(slot)) return 1;
    if (Relation{}(ScriptManager::parameterOperand(slot), truncated(threshold)))
        ScriptManager::jump(target);
    return 1;
}

COMMAND(jumpEqual) {
    return jumpWhen<std::equal_to<int32_t>>(arg1, f_arg1, jump1);
}
COMMAND(jumpGreaterThan) {
    return jumpWhen<std::greater<int32_t>>(arg1, f_arg1, jump1);
}
COMMAND(jumpGreaterEqualThan) {
    return jumpWhen<std::greater_equal<int32_t>>(arg1, f_arg1, jump1);
}
COMMAND(jumpLessThan) {
    return jumpWhen<std::less<int32_t>>(arg1, f_arg1, jump1);
}
COMMAND(jumpLessEqualThan) {
    return jumpWhen<std::less_equal<int32_t>>(arg1, f_arg1, jump1);
}
COMMAND(jumpNotEqual) {
    return jumpWhen<std::not_equal_to<int32_t>>(arg1, f_arg1, jump1);
}

COMMAND(flagOn) {
    if (!allGate()) return 0;
    // Changes only the array in memory; saveParameterArray is what hands the values to PlayData.
    if (validParameterSlot(arg1)) parameterArray[static_cast<size_t>(arg1)] = 1;
    return 1;
}

COMMAND(flagOff) {
    if (!allGate()) return 0;
    if (validParameterSlot(arg1)) parameterArray[static_cast<size_t>(arg1)] = 0;
    return 1;
}

COMMAND(setParameter) {
    if (!allGate()) return 0;
    // Fractions are dropped before storing, so 7.8 is kept as 7.
    if (validParameterSlot(arg1)) parameterArray[static_cast<size_t>(arg1)] = truncated(f_arg1);
    return 1;
}

COMMAND(setParameterRandom) {
    if (!allGate()) return 0;
    if (!validParameterSlot(arg1)) return 1;
    // Truncating first means -0.5 becomes 0 and gives no warning, while -1.5 becomes -1 and does.
    int32_t t = truncated(f_arg1);
    if (t < 0) {
        storyLog().Warning("setParameterRandom: the range " + std::to_string(t) +
                           " is negative; drawing as if it were 0");
        t = 0;
    }
    // With no engine there is no random source, and the slot gets 0.
    int32_t value = storyEngine ? storyEngine->random().Range(0, t) : 0;
    parameterArray[static_cast<size_t>(arg1)] = value;
    storyLog().Info("ランダム数値 = " + std::to_string(value));
    return 1;
}

COMMAND(addParameter) {
    if (!allGate()) return 0;
    if (!validParameterSlot(arg1)) return 1;
    // A reference into the array, so the sum is already stored when logParameters reads the slots
    // for its line.
    int32_t& slot = parameterArray[static_cast<size_t>(arg1)];
    slot = wrappingAdd(slot, truncated(f_arg1));
    logParameters("【加算】母親=");
    return 1;
}

COMMAND(subParameter) {
    if (!allGate()) return 0;
    if (!validParameterSlot(arg1)) return 1;
    int32_t& slot = parameterArray[static_cast<size_t>(arg1)];
    slot = wrappingSub(slot, truncated(f_arg1));
    logParameters("【減算】母親=");
    return 1;
}

COMMAND(loadScriptCsv) {
    if (!allGate()) return 0;
    // Checked before use as an index into scriptFileNameArray; a bad number leaves the loaded
    // table and the stored chapter as they were.
    if (arg1 < 0 || arg1 >= ChapterNum) {
        StopStory("chapter " + std::to_string(arg1) + " is outside 0 to 5");
        return 1;
    }
    LoadScriptDataCsv(scriptFileNameArray[static_cast<size_t>(arg1)]);
    // The new table starts from its row 0, and the jump flag stops Update from skipping to row 1.
    jump(0);
    StartCsvNumber = arg1;
    if (PlayData* data = pd.get()) data->SetStartCsvNumber(arg1);
    // Stored together with the chapter number, so that a later Start can resume this chapter with
    // the values held now.
    saveParameterArray();
    return 1;
}

COMMAND(waitClick) {
    if (!allGate()) return 0;
    // Update does nothing in this state; the text display ends it through EndGameStatusWaitClick.
    SetGameStatus(Status::ClickWait);
    return 1;
}

COMMAND(initAllParameter) {
    if (!allGate()) return 0;
    // Resets what is stored, not the chapter being run: StartCsvNumber, the loaded table and the
    // index stay, so the story goes on with the next row.
    if (PlayData* data = pd.get()) data->SetStartCsvNumber(1);
    initParameterArray();
    saveParameterArray();
    return 1;
}

// ---- 38-48: tickets, scenes and adverts ----

COMMAND(ticketJump) {
    if (!allGate()) return 0;
    PlayData* data = pd.get();
    // Only tests for a coin and takes none; ticketSub does that. Without a coin, or without
    // PlayData, the story falls through to the next row.
    if (data && data->GetPlayerCoin() >= 1) jump(jump1);
    return 1;
}

COMMAND(ticketAdd) {
    if (!allGate()) return 0;
    if (PlayData* data = pd.get()) data->AddPlayerCoins(1);
    return 1;
}

COMMAND(ticketSub) {
    if (!allGate()) return 0;
    if (PlayData* data = pd.get()) data->ReducePlayerCoins(1);
    return 1;
}

// Asks for the scene; a scene the game lacks stops the story instead of retrying forever.
static bool loadScene(const char* name) {
    if (ScriptManager::storyEngine && ScriptManager::storyEngine->LoadScene(name)) {
        // Lets Update trace the row even when its command reports 0, as moveScene_Ticket does.
        ScriptManager::sceneChangeFlag = true;
        return true;
    }
    ScriptManager::StopStory(std::string("scene \"") + name + "\" is not available");
    return false;
}

static void resetProgress() {
    if (PlayData* data = ScriptManager::pd.get()) data->SetStartCsvNumber(1);
    // The zeros must be in place before the save, or the old values would be stored again.
    ScriptManager::initParameterArray();
    ScriptManager::saveParameterArray();
}

COMMAND(moveScene_Ticket) {
    if (!allGate()) return 0;
    // Because the command reports 0, it may run again before the scene goes; a repeated reset
    // stores the same values. If the scene is unavailable, StopStory has moved the index past the
    // table and the row does not repeat.
    resetProgress();
    loadScene(GameLayout::TicketScene);
    // Reports 0 by design: the position stays on this row until the scene goes.
    return 0;
}

COMMAND(freeticketJump) {
    if (!allGate()) return 0;
    jump(jump1);
    return 1;
}

COMMAND(moveScene_Main) {
    if (!allGate()) return 0;
    // The result can be ignored: on failure StopStory has already ended the story, and its flag
    // keeps the index in place after the 1.
    loadScene(GameLayout::MainScene);
    return 1;
}

COMMAND(moveScene_Title) {
    if (!allGate()) return 0;
    // Stores the running chapter and its parameters so the story can be resumed, where
    // moveScene_Title_Ending puts both back to the start.
    if (PlayData* data = pd.get()) data->SetStartCsvNumber(StartCsvNumber);
    saveParameterArray();
    loadScene(GameLayout::TitleScene);
    return 1;
}

COMMAND(moveScene_Title_Ending) {
    if (!allGate()) return 0;
    resetProgress();
    loadScene(GameLayout::TitleScene);
    return 1;
}

COMMAND(noSavedataJump) {
    if (!allGate()) return 0;
    PlayData* data = pd.get();
    // Chapter 1 is what resetProgress and initAllParameter store, so it stands for no progress to
    // resume.
    if (data && data->GetStartCsvNumber() == 1) jump(jump1);
    return 1;
}

COMMAND(loadInterstitialAds) {
    // Only the gate matters here: the row is retried until everything is ready and then passed.
    return allGate() ? 1 : 0;
}

COMMAND(playInterstitialAds) {
    return allGate() ? 1 : 0;
}

// ---- 49-50: clear count ----

COMMAND(addClearNumber) {
    if (!allGate()) return 0;
    PlayData* data = pd.get();
    if (!data) return 1;
    data->AddClearCount();
    storyLog().Info("クリア回数 = " + std::to_string(data->GetClearCount()));
    return 1;
}

COMMAND(jumpNotEqual_ClearNumber) {
    if (!allGate()) return 0;
    PlayData* data = pd.get();
    // Without PlayData there is no count to compare, and the story goes on to the next row.
    if (data && data->GetClearCount() != truncated(f_arg1)) jump(jump1);
    return 1;
}

} // namespace tsuzuri
