/*
 * Runs the story as a table of numbered commands. Awake binds the class-wide references, and Start
 * loads a chapter's table and sets the first row. From then on each Update either moves a pending
 * wait along or runs at most one row, through ReadScript and executeFunction to a command in
 * funcTable. The command's result decides the next step: 0 keeps the row for another try, anything
 * else moves on unless a jump has set the index. The state is static, so the commands and the text
 * display share it without holding an instance. Faults in the script end in stopStory, which parks
 * the index past the table.
 */
#include "script/ScriptManager.h"
#include "core/GameLayout.h"

#include "ads/VideoObject_Interstitial.h"
#include "core/ActionButton.h"
#include "core/PlayData.h"
#include "core/StatusTrace.h"
#include "core/TableReader.h"
#include "graphics/GraphicManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Log.h"
#include "platform/ui/AdBannerView.h"
#include "platform/ui/TextWidget.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

#include <exception>

namespace tsuzuri {

// ---- class-wide state ----

int32_t ScriptManager::StartCsvNumber = 0;
std::array<int32_t, ScriptManager::ParameterDataNumMax> ScriptManager::parameterArray{};
std::array<ScriptManager::ScriptData, ScriptManager::ScriptDataNumMax> ScriptManager::scriptData{};
// Filled by a lambda called on the spot so that the array can be const. The position is the
// chapter number, and the paths carry no ".csv".
const std::array<std::string, ScriptManager::ChapterNum> ScriptManager::scriptFileNameArray = [] {
    std::array<std::string, ChapterNum> paths;
    for (int32_t chapter = 0; chapter < ChapterNum; ++chapter)
        paths[static_cast<size_t>(chapter)] = GameLayout::ChapterScriptPath(chapter);
    return paths;
}();
ScriptManager::GameData ScriptManager::gameData{};
std::array<int32_t, GameManager::SelectMaxNum> ScriptManager::selectJumpIndexArray{};

ComponentRef<ScenarioManager> ScriptManager::scenario;
ComponentRef<GraphicManager> ScriptManager::graphic;
ComponentRef<SoundManager> ScriptManager::sound;
ComponentRef<TextWidget> ScriptManager::debugText;
std::string ScriptManager::activeSceneName;
ComponentRef<PlayData> ScriptManager::pd;
ComponentRef<VideoObject_Interstitial> ScriptManager::videoObj;

// The first row that must not run because its line did not load; ScriptDataNumMax when the load
// met no fault.
int32_t ScriptManager::loadedRowLimit = ScriptManager::ScriptDataNumMax;
// Place of the first stop at a row that did not load; empty while there has been none.
std::string ScriptManager::stoppedAtUnloadedRow;
bool ScriptManager::sceneChangeFlag = false;
// Set by Awake and cleared when the manager of that engine goes, so code that uses it must allow
// for null.
Engine* ScriptManager::storyEngine = nullptr;

// The file of the loaded script, for messages ("Csv/script/script1.csv").
static std::string loadedScriptFile = GameLayout::ChapterScriptPath(0) + ".csv";

Log& ScriptManager::storyLog() {
    static Log standardError; // with no engine, lines go to standard error
    return storyEngine ? storyEngine->log() : standardError;
}

// Static members outlive any one ScriptManager, so a new run in the same process would otherwise
// inherit the last one's rows, parameters and references. A new static member needs a line here
// too.
void ScriptManager::ResetClassState() {
    StartCsvNumber = 0;
    parameterArray.fill(0);
    scriptData.fill(ScriptData{});
    gameData = GameData{};
    selectJumpIndexArray.fill(0);
    scenario = {};
    graphic = {};
    sound = {};
    debugText = {};
    activeSceneName.clear();
    pd = {};
    videoObj = {};
    loadedRowLimit = ScriptDataNumMax;
    stoppedAtUnloadedRow.clear();
    sceneChangeFlag = false;
    loadedScriptFile = GameLayout::ChapterScriptPath(0) + ".csv";
    TableReader::ForgetReported();
    StatusTrace::Reset();
    storyEngine = nullptr;
}

ScriptManager::~ScriptManager() {
    // Cleared only if it still points to this object's engine; a manager that has since awoken in
    // another engine keeps its own.
    if (storyEngine == &engine()) storyEngine = nullptr;
    StatusTrace::Unbind(&engine());
}

// ---- construction ----

ScriptManager::ScriptManager()
    : funcTable{
          dispScenarioText_Up,
          dispScenarioText_Down,
          dispScenarioText_Up_Sync,
          dispScenarioText_Down_Sync,
          dispSelectScenarioText_Up,
          dispSelectScenarioText_Down,
          setActiveScreen,
          clearScreenText,
          setTextColor,
          setTextAlignment,
          dispImage,
          hideImage,
          fadeInImage,
          fadeOutImage,
          playBGM,
          stopBGM,
          fadeInBGM,
          fadeOutBGM,
          playSE,
          playRepeatSE,
          stopAllSE,
          waitTime,
          jumpIndex,
          jumpEqual,
          jumpGreaterThan,
          jumpGreaterEqualThan,
          jumpLessThan,
          jumpLessEqualThan,
          jumpNotEqual,
          flagOn,
          flagOff,
          setParameter,
          setParameterRandom,
          addParameter,
          subParameter,
          loadScriptCsv,
          waitClick,
          initAllParameter,
          ticketJump,
          ticketAdd,
          ticketSub,
          moveScene_Ticket,
          freeticketJump,
          moveScene_Main,
          moveScene_Title,
          moveScene_Title_Ending,
          noSavedataJump,
          loadInterstitialAds,
          playInterstitialAds,
          addClearNumber,
          jumpNotEqual_ClearNumber,
      } {}

// ---- start-up ----

void ScriptManager::Awake() {
    Engine& e = engine();
    // Set before the components are looked up, so storyLog already goes to this engine's log. The
    // references below are class-wide: the manager that awoke last decides which components the
    // commands act on.
    storyEngine = &e;
    StatusTrace::Bind(&e);
    scenario = e.RequireComponent<ScenarioManager>("ScriptManager", "ScenarioManager");
    graphic = e.RequireComponent<GraphicManager>("ScriptManager", "GraphicManager");
    sound = e.RequireComponent<SoundManager>("ScriptManager", "SoundManager");
    pd = e.RequireComponent<PlayData>("ScriptManager", "PlayData");
    actionButton_up = e.RequireComponent<ActionButton>("ScriptManager", GameLayout::ButtonUp);
    actionButton_down = e.RequireComponent<ActionButton>("ScriptManager", GameLayout::ButtonDown);
    videoObj = e.RequireComponent<VideoObject_Interstitial>("ScriptManager", "GamePlayManager");
    debugText = e.RequireComponent<TextWidget>("ScriptManager", GameLayout::DebugTextPath);
}

void ScriptManager::Start() {
    dispAdBanner();
    if (VideoObject_Interstitial* video = videoObj.get()) video->Load_Interstitial();
    activeSceneName = engine().ActiveSceneName();

    bool chapterInRange = true;
    if (activeSceneName == GameLayout::TitleScene) {
        // The title scene runs chapter 0 as its script and starts with all parameters at 0,
        // whatever is stored.
        StartCsvNumber = 0;
        LoadScriptDataCsv(scriptFileNameArray[0]);
        initParameterArray();
    } else {
        // In DebugMode the number already in StartCsvNumber is kept. Otherwise the stored chapter
        // is used, or chapter 1 when there is no PlayData.
        if (!DebugMode) StartCsvNumber = pd ? pd->GetStartCsvNumber() : 1;
        // The stored number indexes scriptFileNameArray, so it is checked first; the stop itself
        // is put off to the end of Start.
        chapterInRange = StartCsvNumber >= 0 && StartCsvNumber < ChapterNum;
        if (chapterInRange) LoadScriptDataCsv(scriptFileNameArray[StartCsvNumber]);
        // Chapter 1 is the beginning of the story and starts from zeros; other chapters take up
        // the stored values.
        if (StartCsvNumber == 1)
            initParameterArray();
        else
            loadParameterArray();
    }
    initSelectJumpIndexArray();
    initGameStatus();
    execFlag = false;
    // This has to follow initGameStatus, which sets the index to the first row and would undo the
    // stop.
    if (!chapterInRange)
        StopStory("the chapter to resume, " + std::to_string(StartCsvNumber) +
                  " (\"StartCsv\" in the play data), is outside 0 to 5");
}

void ScriptManager::dispAdBanner() {
    if (AdBannerView* banner =
            storyEngine ? storyEngine->FindComponent<AdBannerView>("AdBanner") : nullptr) {
        banner->Pause();
        banner->Hide();
    }
}

// ---- per-frame step ----

void ScriptManager::Update() {
    switch (gameData.status) {
    case GameStatus::SelectWait: {
        // -1 means that SetSelectNumber has not delivered an answer yet.
        if (gameData.selectNum == -1) return;
        int32_t answer = gameData.selectNum;
        if (answer < 0 || answer >= GameManager::SelectMaxNum) {
            // Cleared before stopping so the bad answer is not examined again.
            gameData.selectNum = -1;
            SetGameStatus(GameStatus::None);
            StopStory("answer " + std::to_string(answer) + " is outside 0 to 3");
            return;
        }
        // Answers count from 0, so answer 2 takes the third target, jump3. The target row runs on
        // the next Update; a negative target is caught there by ReadScript.
        gameData.index = selectJumpIndexArray[static_cast<size_t>(answer)];
        gameData.selectNum = -1;
        gameData.prohibitAddIndexFlag = false;
        execFlag = false;
        SetGameStatus(GameStatus::None);
        return;
    }
    case GameStatus::Wait: {
        float d = engine().clock().deltaTime;
        // A long press on either button makes the wait run faster by scaling the time taken off,
        // not the timer itself.
        if (IsEitherButtonLongTap(actionButton_up, actionButton_down)) d *= LongTapSpeedRate;
        gameData.timer -= d;
        // Strictly below zero: a timer of 0.5 with frames of 0.25 goes to 0.25, 0 and -0.25, and
        // so ends on the third frame. A wait of 0 still lasts until a frame with some time in it.
        if (gameData.timer < 0) {
            gameData.timer = 0;
            SetGameStatus(GameStatus::None);
        }
        return;
    }
    case GameStatus::None: {
        // Kept aside because the command may change the index, and the trace needs the row that
        // ran.
        int32_t row = gameData.index;
        // Taken before the row runs: a chapter switch replaces the table, and
        // the trace must describe the row that ran, not its successor there.
        int32_t chapter = StartCsvNumber;
        bool inTable = row >= 0 && row < ScriptDataNumMax;
        // Outside the table the 0 is only a filler; such a row is not traced.
        int32_t command = inTable ? scriptData[static_cast<size_t>(row)].commandNum : 0;
        // Cleared before the row runs so that a true value afterwards can only come from this row.
        sceneChangeFlag = false;
        // A command that throws (a clip name the sound does not have) counts as
        // run, so the story goes on; the engine logs the error.
        std::exception_ptr failure;
        int32_t result = 0;
        try {
            result = ReadScript(row);
        } catch (...) {
            failure = std::current_exception();
            result = 1;
        }
        execFlag = result != 0;
        // A closed gate gives 0 frame after frame, and tracing those tries would flood the trace.
        // A scene change is the exception, since its command may report 0 and still have acted.
        if ((result != 0 || sceneChangeFlag) && inTable)
            engine()
                .TraceStepEvent("row")
                .Field("chapter", chapter)
                .Field("index", row)
                .Field("command", command);
        if (result != 0) {
            // The flag is used up here. After a plain command row 12 is followed by 13; after a
            // jump to 40 the index stays 40, and the cleared flag lets row 40 advance normally.
            if (gameData.prohibitAddIndexFlag)
                gameData.prohibitAddIndexFlag = false;
            else
                gameData.index += 1;
        }
        execFlag = false;
        // Thrown again only after the index has moved on; thrown earlier, the same row would run
        // and fail on every frame.
        if (failure) std::rethrow_exception(failure);
        return;
    }
    case GameStatus::ClickWait:
    case GameStatus::AdsWait:
        return;
    }
}

int32_t ScriptManager::ReadScript(int32_t index) {
    // The resting place of a stopped or finished story. It is tested first and says nothing,
    // because Update comes here every frame from then on.
    if (index > ScriptDataNumMax - 1) return 0;
    if (index < 0) {
        StopStory("row " + std::to_string(index) + " is before the first row");
        return 0;
    }
    if (index >= loadedRowLimit) {
        // The load already reported the fault as an error; this only marks the stop.
        stopStory(LogLevel::Info,
                  "row " + std::to_string(index) + " did not load (see the load error above)");
        if (stoppedAtUnloadedRow.empty())
            stoppedAtUnloadedRow = loadedScriptFile + ":" + std::to_string(index + 1) +
                                   ": chapter " + std::to_string(StartCsvNumber) + ", row " +
                                   std::to_string(index);
        return 0;
    }
    const ScriptData& row = scriptData[static_cast<size_t>(index)];
    // The fields are passed by value, so loadScriptCsv can overwrite the table, this row included,
    // while its command is still running.
    return executeFunction(row.commandNum, row.arg1, row.arg2, row.arg3, row.f_arg1, row.f_arg2,
                           row.f_arg3, row.jump1, row.jump2, row.jump3, row.jump4);
}

int32_t ScriptManager::executeFunction(int32_t commandNum, int32_t arg1, int32_t arg2, int32_t arg3,
                                       float f_arg1, float f_arg2, float f_arg3, int32_t jump1,
                                       int32_t jump2, int32_t jump3, int32_t jump4) {
    // The number comes straight from the script file, so it is checked before it indexes
    // funcTable.
    if (commandNum < 0 || commandNum >= FuncTableNum) {
        StopStory("command slot " + std::to_string(commandNum) + " is outside 0 to 50");
        return 0;
    }
    return funcTable[static_cast<size_t>(commandNum)](arg1, arg2, arg3, f_arg1, f_arg2, f_arg3,
                                                      jump1, jump2, jump3, jump4);
}

// ---- readiness ----

bool ScriptManager::IsEnableStartFunction(int32_t screenNum) {
    // A wrong screen number can never become ready, so the story stops instead of retrying the row
    // forever.
    if (screenNum < 0 || screenNum >= GameManager::ScreenNum) {
        StopStory("screen " + std::to_string(screenNum) + " is neither 0 nor 1");
        return false;
    }
    // An absent manager does not hold the story up. A present one must be waiting for the script,
    // and the graphics must not be busy on this screen; the other screen has no say.
    if (ScenarioManager* s = scenario.get())
        if (s->GetStatus().gameStatus != ScenarioManager::GameStatus::WaitScript) return false;
    if (GraphicManager* g = graphic.get())
        if (g->IsDuringDisplay(screenNum)) return false;
    return gameData.status == GameStatus::None;
}

bool ScriptManager::IsEnableStartFunction_Sound() {
    if (gameData.status != GameStatus::None) return false;
    SoundManager* s = sound.get();
    // Without a SoundManager the sound counts as ready, so a silent run does not block.
    return !s || s->soundStatus.playStatus == SoundManager::PlayStatus::WaitScript;
}

// ---- requests from the text display ----

void ScriptManager::SetSelectNumber(int32_t selectNum) {
    // Only stores the answer. Update checks its range and makes the jump on its next step, so the
    // caller need not know the targets.
    gameData.selectNum = selectNum;
}

bool ScriptManager::IsGameStatusWaitClick() const {
    return gameData.status == GameStatus::ClickWait;
}

void ScriptManager::EndGameStatusWaitClick() {
    // Does not look at the current status and would cut short a timed wait as well, so ask
    // IsGameStatusWaitClick first.
    gameData.timer = 0;
    SetGameStatus(GameStatus::None);
}

// ---- state and parameters ----

void ScriptManager::initGameStatus() {
    SetGameStatus(GameStatus::None);
    gameData.index = StartScriptNumber;
    gameData.timer = 0;
    gameData.prohibitAddIndexFlag = false;
    // -1 is the mark for no answer; 0 would already choose the first option.
    gameData.selectNum = -1;
}

void ScriptManager::initSelectJumpIndexArray() {
    selectJumpIndexArray.fill(0);
}

void ScriptManager::setSelectJumpIndexArray(int32_t jump1, int32_t jump2, int32_t jump3,
                                            int32_t jump4) {
    // The order fixes which answer goes where: answer 0 takes jump1 and answer 3 takes jump4.
    selectJumpIndexArray = {jump1, jump2, jump3, jump4};
}

void ScriptManager::initParameterArray() {
    parameterArray.fill(0);
}

void ScriptManager::loadParameterArray() {
    PlayData* data = pd.get();
    // Without PlayData all slots become 0, so nothing is left over from an earlier scene.
    for (int32_t i = 0; i < ParameterDataNumMax; ++i)
        parameterArray[static_cast<size_t>(i)] = data ? data->GetParameter(i) : 0;
}

void ScriptManager::saveParameterArray() {
    PlayData* data = pd.get();
    if (!data) return;
    for (int32_t i = 0; i < ParameterDataNumMax; ++i)
        data->SetParameter(i, parameterArray[static_cast<size_t>(i)]);
}

void ScriptManager::setParameter_Debug() {
    parameterArray[6] = know_odagane_address ? 1 : 0;
    parameterArray[14] = sorane_becomes_stalker ? 1 : 0;
    parameterArray[26] = get_kiyoras_key ? 1 : 0;
    parameterArray[17] = _17_mother;
    parameterArray[18] = _18_sorane_kiyora;
    parameterArray[19] = _19_shinmitsu;
    parameterArray[20] = _20_tokiro_hisakura;
    parameterArray[21] = _21_tokiro_odagane;
    parameterArray[22] = _22_sorane_love;
    parameterArray[23] = _23_sorane_hate;
    parameterArray[24] = _24_genjou;
}

void ScriptManager::SetGameStatus(GameStatus status) {
    // Change the status through this method and not by assignment, so that the name held by
    // StatusTrace keeps in step with it.
    gameData.status = status;
    StatusTrace::SetInterpreter(GameStatusName(status));
}

const char* ScriptManager::GameStatusName(GameStatus status) {
    switch (status) {
    case GameStatus::None:
        return "None";
    case GameStatus::Wait:
        return "Wait";
    case GameStatus::SelectWait:
        return "SelectWait";
    case GameStatus::ClickWait:
        return "ClickWait";
    case GameStatus::AdsWait:
        return "AdsWait";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new status lacks a name.
    return "None";
}

void ScriptManager::StopStory(std::string_view what) {
    stopStory(LogLevel::Error, what);
}

void ScriptManager::stopStory(LogLevel level, std::string_view what) {
    // Read first, because the index is overwritten below and the message must name the row that
    // failed.
    int32_t row = gameData.index;
    // Widened to 64 bits before adding one, so that an index of 2147483647 does not overflow.
    std::string line = loadedScriptFile + ":" + std::to_string(static_cast<int64_t>(row) + 1) +
                       ": chapter " + std::to_string(StartCsvNumber) + ", row " +
                       std::to_string(row) + ": " + std::string(what) + "; the story stops here";
    if (level == LogLevel::Error)
        storyLog().Error(line);
    else
        storyLog().Info(line);
    // Past the table is the mark of a stopped story. The flag keeps Update from adding one if the
    // command that called this goes on to report 1.
    gameData.index = ScriptDataNumMax;
    gameData.prohibitAddIndexFlag = true;
    gameData.selectNum = -1;
    // Leaves any wait that was pending; IsStoryStopped needs the status to be None as well as the
    // index past the table.
    SetGameStatus(GameStatus::None);
}

bool ScriptManager::IsStoryStopped() {
    // Also true when the story simply ran or jumped past the last row, not only after a fault.
    return gameData.status == GameStatus::None && gameData.index >= ScriptDataNumMax;
}

// ---- loading ----

static constexpr TableColumn ScriptColumns[] = {
    {"num", ColumnKind::Integer},   {"commandNum", ColumnKind::Integer},
    {"arg1", ColumnKind::Integer},  {"arg2", ColumnKind::Integer},
    {"arg3", ColumnKind::Integer},  {"f_arg1", ColumnKind::Real},
    {"f_arg2", ColumnKind::Real},   {"f_arg3", ColumnKind::Real},
    {"jump1", ColumnKind::Integer}, {"jump2", ColumnKind::Integer},
    {"jump3", ColumnKind::Integer}, {"jump4", ColumnKind::Integer},
};

// maxRows is the size of scriptData, which keeps the row numbers used by LoadScriptDataCsv within
// the array. The columns are read there by position, so changing their order means changing those
// numbers too.
static constexpr TableShape ScriptTable{
    .name = "script",
    .title = "the script",
    .columns = ScriptColumns,
    .maxRows = ScriptManager::ScriptDataNumMax,
    .onMissing = "the story stops at its first row",
    .onFault = "the rows before it are loaded, and the story stops when it reaches this row",
    .onEmpty = "no row is loaded, and the rows loaded before stay in the table",
};

void ScriptManager::LoadScriptDataCsv(std::string_view textAssetPath) {
    TableReader reader(storyEngine ? &storyEngine->resources() : nullptr, storyLog(), textAssetPath,
                       ScriptTable);
    while (const TableRow* row = reader.Next()) {
        // Rows are overwritten in place and the table is not cleared first: beyond the end of a
        // shorter file, the rows of an earlier load remain.
        ScriptData& data = scriptData[static_cast<size_t>(row->index())];
        data.num = row->Int(0);
        data.commandNum = row->Int(1);
        data.arg1 = row->Int(2);
        data.arg2 = row->Int(3);
        data.arg3 = row->Int(4);
        data.f_arg1 = row->Real(5);
        data.f_arg2 = row->Real(6);
        data.f_arg3 = row->Real(7);
        data.jump1 = row->Int(8);
        data.jump2 = row->Int(9);
        data.jump3 = row->Int(10);
        data.jump4 = row->Int(11);
    }
    loadedScriptFile = reader.fileName();
    // If row 57 is faulty, rows 0 to 56 can run and ReadScript stops the story on reaching 57. A
    // load without a fault lifts the limit left by an earlier one.
    loadedRowLimit = reader.failed() ? reader.faultRow() : ScriptDataNumMax;
}

} // namespace tsuzuri
