/*
 * Runs the text display as a state machine made of a game status and a sub-status, over a table
 * whose row index is the page number. Awake binds the widgets, resets the state and loads the
 * table. A press first ends a click wait; then, unless a screen is typing, it clears or continues
 * a page or works the choice cursor, as the status decides. Update handles the keys before it
 * steps an automatic cursor or a decision blink. Status changes go through two setters, which also
 * hand the names to the trace.
 */
#include "text/ScenarioManager.h"
#include "core/GameLayout.h"

#include "core/ActionButton.h"
#include "core/IconWidget.h"
#include "core/StatusTrace.h"
#include "core/TableReader.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Log.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"

namespace tsuzuri {

// ---- construction ----

ScenarioManager::ScenarioManager() : scenarioData(DataNumMax) {
    // The position is the colour number that SetTextColor takes. Its error text spells out the
    // range 0 to 5, so a change in the count has to reach that message too.
    fontColor = {
        Color::FromBytes(255, 255, 255, 255), Color::FromBytes(255, 165, 0, 255),
        Color::FromBytes(139, 246, 230, 255), Color::FromBytes(255, 255, 0, 255),
        Color::FromBytes(217, 151, 187, 255), Color::FromBytes(0, 0, 255, 255),
    };
}

// ---- creation ----

ScenarioManager::~ScenarioManager() {
    StatusTrace::Unbind(&engine());
}

void ScenarioManager::Awake() {
    Engine& e = engine();
    // Comes before initStatus, whose setters already write to the trace. The destructor unbinds
    // with the same engine.
    StatusTrace::Bind(&e);
    script = e.FindComponent<StoryControl>("ScriptManager");
    actionButton_up = e.FindComponent<ActionButton>(GameLayout::ButtonUp);
    actionButton_down = e.FindComponent<ActionButton>(GameLayout::ButtonDown);
    reader = e.FindComponent<ReaderPace>(ReaderPace::ObjectName);
    initStatus();
    initScreenData();
    initSelectStatus();
    initSelectDataArray();
    timer = 0;
    LoadScenarioDataCsv(ScenarioTablePath);
}

void ScenarioManager::initScreenData() {
    const auto& textPaths = GameLayout::TextPaths;
    const auto& iconPaths = GameLayout::IconPaths;
    for (int32_t screen = 0; screen < GameManager::ScreenNum; ++screen) {
        ScreenStatus& ss = screenStatus[static_cast<size_t>(screen)];
        ss.screenText = engine().FindComponent<TextWidget>(textPaths[screen]);
        ss.cursolObj = engine().Find(iconPaths[screen]);
        // This only reports; set-up goes on. The methods below therefore test these pointers
        // before they use them, and new code has to do the same.
        if (!ss.screenText || !ss.cursolObj || !ss.cursolObj->GetComponent<ImageWidget>() ||
            !ss.cursolObj->GetComponent<IconWidget>())
            engine().log().Error(
                std::string("ScenarioManager: the scene lacks the text widget or icon of ") +
                textPaths[screen]);
        initScreenStatus(screen, DispType::Normal);
        dispCursolIcon(screen, false);
    }
}

// ---- resets ----

void ScenarioManager::initStatus() {
    status.activeScreen = DispScreen::Down;
    setGameStatus(GameStatus::WaitScript);
    setSubStatus(SubStatus::None);
}

// Resets the state of a page only: the widget pointers, `runRoutine` and `pageNum` keep their
// values. With `drawTopOfPage` true, pushUpDown takes the screen as having nothing left to
// continue.
void ScenarioManager::initScreenStatus(int32_t screenNum, DispType dispType) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    ss.alignmentType = AlignmentType::UpperLeft;
    ss.dispType = dispType;
    ss.drawTopOfPage = true;
    ss.duringDisplay = false;
    ss.textStringLen = 1;
    ss.textDispLen = 1;
}

void ScenarioManager::initSelectStatus() {
    selectStatus = SelectStatus{};
}

void ScenarioManager::initSelectDataArray() {
    selectData.fill(SelectData{});
}

void ScenarioManager::initSelectData() {
    initSelectStatus();
    initSelectDataArray();
}

// ---- table ----

static constexpr TableColumn ScenarioColumns[] = {
    {"num", ColumnKind::Integer},
    {"dispType_Up", ColumnKind::Integer},
    {"scenarioText_Up", ColumnKind::Text, ScenarioManager::PageLengthMax},
    {"dispType_Down", ColumnKind::Integer},
    {"scenarioText_Down", ColumnKind::Text, ScenarioManager::PageLengthMax},
};

// The order of the columns is the index given to the row: 1 and 3 are the display types, 2 and 4
// the texts. `maxRows` is also the size `scenarioData` is built with, and the loader relies on it
// to keep row indexes inside the vector.
static constexpr TableShape ScenarioTable{
    .name = "scenario",
    .title = "the scenario table",
    .columns = ScenarioColumns,
    .maxRows = ScenarioManager::DataNumMax,
    .onMissing = "no page can be shown",
    .onFault = "the rows before it are loaded, the rest are not",
    .onEmpty = "no page can be shown",
    .extraFieldsHint = "an ASCII comma in a text cuts it there; write \"、\" in texts",
};

std::vector<std::string> ScenarioManager::KeptTexts(const Resources& resources) {
    // The reader needs a log to write to, so it gets a local one with standard error off and the
    // engine's log is not touched.
    Log quiet;
    quiet.toStandardError = false;
    TableReader reader(&resources, quiet, ScenarioTablePath, ScenarioTable);
    // A text that is not in the game's encoding is told as the table's
    // fault, not as glyphs the font lacks.
    std::vector<std::string> texts;
    if (reader.undecodable()) return texts;
    while (const TableRow* row = reader.Next()) {
        texts.emplace_back(row->Text(2));
        texts.emplace_back(row->Text(4));
    }
    return texts;
}

void ScenarioManager::LoadScenarioDataCsv(std::string_view textAssetPath) {
    TableReader reader(&engine().resources(), engine().log(), textAssetPath, ScenarioTable);
    // Set before the first row is read, so that warnPage names the file being loaded from the
    // start.
    tableFile_ = reader.fileName();
    while (const TableRow* row = reader.Next()) {
        // The row's place in the table decides the page, not its `num`: the fourth row is page 3
        // whatever number it carries.
        ScenariolData& data = scenarioData[static_cast<size_t>(row->index())];
        data.num = row->Int(0);
        data.dispType_Up = static_cast<DispType>(row->Int(1));
        data.scenarioText_Up = Utf8ToUtf16(row->Text(2));
        data.dispType_Down = static_cast<DispType>(row->Int(3));
        data.scenarioText_Down = Utf8ToUtf16(row->Text(4));
        // These passes receive a page number and no text, so the row has to be stored in
        // `scenarioData` before they run.
        setKaigyouNewPageText(row->index(), true);
        setKaigyouNewPageText(row->index(), false);
        setKinsokuNewPageText(row->index(), true);
        setKinsokuNewPageText(row->index(), false);
    }
}

// ---- queries ----

bool ScenarioManager::GetDrawTopOfPageFlag(int32_t screenNum) const {
    // The test comes first, so a bad number is logged and answered with false before the array is
    // indexed.
    return validScreen(screenNum, "GetDrawTopOfPageFlag") &&
           screenStatus[static_cast<size_t>(screenNum)].drawTopOfPage;
}

int32_t ScenarioManager::GetDispPageNum(int32_t screenNum) const {
    return validScreen(screenNum, "GetDispPageNum")
               ? screenStatus[static_cast<size_t>(screenNum)].pageNum
               : 0;
}

bool ScenarioManager::CheckDuringDisplay() const {
    return screenStatus[0].duringDisplay || screenStatus[1].duringDisplay;
}

// The result is a reference, so a page outside the table needs a string that outlives the call,
// hence the static one. Rows that were not loaded are empty as well, since the vector has its full
// size from construction. Any `screenNum` other than 0 means the lower screen.
const std::u16string& ScenarioManager::PageText(int32_t pageNum, int32_t screenNum) const {
    static const std::u16string none;
    if (pageNum < 0 || pageNum >= DataNumMax) return none;
    const ScenariolData& row = scenarioData[static_cast<size_t>(pageNum)];
    return screenNum == 0 ? row.scenarioText_Up : row.scenarioText_Down;
}

// ---- per-frame step ----

void ScenarioManager::Update() {
    // The keys come first, so the cue and the steps below work with the status a press leaves
    // behind.
    inputKeybord();
    if (pressCues) showClickWaitCue();
    // Only an automatic choice has a moving cursor to step; both kinds of choice share the blink.
    if (status.gameStatus == GameStatus::AutoSelect && status.subStatus == SubStatus::CursolMove)
        autoCursorStep();
    else if ((status.gameStatus == GameStatus::PlayerSelect ||
              status.gameStatus == GameStatus::AutoSelect) &&
             status.subStatus == SubStatus::SelectBlink)
        decisionBlinkStep();
}

// The tests are separate, so keys that go down in the same frame all act, in this order, each on
// the state the one before it left.
void ScenarioManager::inputKeybord() {
    Input& input = engine().input();
    if (input.GetKeyDown(Key::UpArrow)) PushUpButton();
    if (input.GetKeyDown(Key::DownArrow)) PushDownButton();
    if (input.GetKeyDown(Key::Space)) PushSelectButton();
}

// ---- controls ----

void ScenarioManager::endClickWait() {
    // The controls call this before their own tests, so a press ends the story's click wait even
    // while a screen is typing. The cue is hidden only if one stands, and the reset to -1 lets the
    // next wait show its own.
    StoryControl* s = script.get();
    if (s && s->IsGameStatusWaitClick()) s->EndGameStatusWaitClick();
    if (clickCueScreen_ >= 0) {
        dispCursolIcon(clickCueScreen_, false);
        clickCueScreen_ = -1;
    }
}

// The click wait's cue: the end-of-page icon beside the last character of
// the active screen, or of the other screen when the active one is empty,
// or in the active box's lower right corner when both are.
void ScenarioManager::showClickWaitCue() {
    StoryControl* s = script.get();
    // Update calls this every frame; a cue that already stands ends it here, so the icon is placed
    // once for each wait.
    if (clickCueScreen_ >= 0 || !s || !s->IsGameStatusWaitClick()) return;
    const int32_t active = static_cast<int32_t>(status.activeScreen);
    // The screens are 0 and 1, so `1 - active` is the other one.
    for (int32_t screen : {active, 1 - active}) {
        TextWidget* text = screenStatus[static_cast<size_t>(screen)].screenText;
        const int32_t count = text ? text->Layout().characterCount() : 0;
        if (count == 0) continue;
        setCursolIcon(true, screen, count);
        clickCueScreen_ = screen;
        return;
    }
    // No character is there to stand beside. The offsets run from the box's centre with y upwards,
    // one icon size in from the corner: a box of 400 by 100 with an icon size of 20 would give x
    // 180 and y -30. If the icon or the text widget is missing, `clickCueScreen_` stays -1 and the
    // next frame tries again.
    IconWidget* icon = iconOf(active);
    TextWidget* text = screenStatus[static_cast<size_t>(active)].screenText;
    if (!icon || !text) return;
    const Object& box = text->object();
    icon->Show({box.width / 2 - GameLayout::IconSize, -box.height / 2 + GameLayout::IconSize, 0},
               IconPageSprite);
    clickCueScreen_ = active;
}

// A page that ended on a screen that is not the active one waits for a press
// too; unless the active screen types on or shows its own icon, its end says so.
void ScenarioManager::showPageEndCue(int32_t screenNum) {
    const auto active = static_cast<size_t>(status.activeScreen);
    IconWidget* icon = iconOf(static_cast<int32_t>(active));
    if (screenStatus[active].duringDisplay || (icon && icon->visible())) return;
    // `textDispLen` counts what the next typing step would show, so one less is what stands on the
    // screen now: 21 gives 20.
    setCursolIcon(true, screenNum, screenStatus[static_cast<size_t>(screenNum)].textDispLen - 1);
}

void ScenarioManager::PushUpButton() {
    pushUpDown(true);
}

void ScenarioManager::PushDownButton() {
    pushUpDown(false);
}

void ScenarioManager::pushUpDown(bool up) {
    endClickWait();
    // A press during typing is not kept for later; here it has ended a click wait and does nothing
    // more.
    if (CheckDuringDisplay()) return;
    if (status.gameStatus == GameStatus::ReadScenario) {
        // Both flags true means neither screen has text to continue, so the page counts as read:
        // it is cleared and the display waits for the script again.
        if (screenStatus[0].drawTopOfPage && screenStatus[1].drawTopOfPage) {
            ClearScreenText(static_cast<int32_t>(status.activeScreen));
            // The other screen's page-end cue, when there is one, goes with the page read.
            if (pressCues) dispCursolIcon(1 - static_cast<int32_t>(status.activeScreen), false);
            setGameStatus(GameStatus::WaitScript);
        } else {
            // Each screen with its flag false is given its current page again, and the other is
            // left alone. With only screen 1 unfinished on page 12, the single call is
            // DispScenarioText(1, 12).
            for (int32_t screen = 0; screen < GameManager::ScreenNum; ++screen)
                if (!screenStatus[static_cast<size_t>(screen)].drawTopOfPage)
                    DispScenarioText(screen, GetDispPageNum(screen));
        }
    } else if (status.gameStatus == GameStatus::PlayerSelect &&
               status.subStatus == SubStatus::None) {
        // The sub-status has to be None here, so the cursor cannot move once a decision is
        // blinking.
        if (up)
            SelectCursolMoveUp();
        else
            SelectCursolMoveDown();
    }
}

void ScenarioManager::PushSelectButton() {
    endClickWait();
    // Select does not turn pages: under ReadScenario this press can only end a click wait.
    if (!CheckDuringDisplay() && status.gameStatus == GameStatus::PlayerSelect &&
        status.subStatus == SubStatus::None)
        SelectCursolDecide();
}

// ---- screen settings ----

void ScenarioManager::SetActiveScreen(int32_t screenNum) {
    if (!validScreen(screenNum, "SetActiveScreen")) return;
    // Nothing on the screens changes here. What moves is the screen that a press clears and the
    // one where the cues look first.
    status.activeScreen = static_cast<DispScreen>(screenNum);
}

// Empties the box and hides the icon, and leaves the screen's flags, page number and typing
// routine as they are.
void ScenarioManager::ClearScreenText(int32_t screenNum) {
    if (!validScreen(screenNum, "ClearScreenText")) return;
    if (TextWidget* text = screenStatus[static_cast<size_t>(screenNum)].screenText)
        text->SetText(u"");
    dispCursolIcon(screenNum, false);
}

void ScenarioManager::SetTextColor(int32_t screenNum, int32_t colorNum) {
    if (!validScreen(screenNum, "SetTextColor")) return;
    if (colorNum < 0 || colorNum >= static_cast<int32_t>(fontColor.size())) {
        engine().log().Error("setTextColor: colour " + std::to_string(colorNum) +
                             " is outside 0 to 5; screen " + std::to_string(screenNum) +
                             " keeps its colour");
        return;
    }
    if (TextWidget* text = screenStatus[static_cast<size_t>(screenNum)].screenText)
        text->SetColor(fontColor[static_cast<size_t>(colorNum)]);
    setIconColor(screenNum, colorNum);
}

// Indexes both arrays directly, so both numbers must already be in range; SetTextColor tests them
// before it calls this.
void ScenarioManager::setIconColor(int32_t screenNum, int32_t colorNum) {
    Object* icon = screenStatus[static_cast<size_t>(screenNum)].cursolObj;
    if (ImageWidget* image = icon ? icon->GetComponent<ImageWidget>() : nullptr)
        image->SetColor(fontColor[static_cast<size_t>(colorNum)]);
}

void ScenarioManager::SetTextAlignment(int32_t screenNum, int32_t alignmentTypeNum) {
    if (!validScreen(screenNum, "SetTextAlignment")) return;
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    // Recorded before the widget test, so the setting is kept even for a screen that has no text
    // widget.
    ss.alignmentType = static_cast<AlignmentType>(alignmentTypeNum);
    if (!ss.screenText) return;
    if (alignmentTypeNum == 0)
        ss.screenText->SetAlignment(TextAnchor::UpperLeft);
    else if (alignmentTypeNum == 1)
        ss.screenText->SetAlignment(TextAnchor::MiddleLeft);
}

// ---- state with its trace ----

const char* ScenarioManager::GameStatusName(GameStatus s) {
    // These strings go to the trace and to the state dump, so a changed name shows in both. The
    // return after the switch serves a value outside the enumerators.
    switch (s) {
    case GameStatus::WaitScript:
        return "WaitScript";
    case GameStatus::ReadScenario:
        return "ReadScenario";
    case GameStatus::PlayerSelect:
        return "PlayerSelect";
    case GameStatus::AutoSelect:
        return "AutoSelect";
    }
    return "WaitScript";
}

const char* ScenarioManager::SubStatusName(SubStatus s) {
    switch (s) {
    case SubStatus::None:
        return "None";
    case SubStatus::CursolMove:
        return "CursolMove";
    case SubStatus::SelectBlink:
        return "SelectBlink";
    }
    return "None";
}

// Passes both names on each call. A change of both statuses therefore hands over the pair in
// between: initStatus during AutoSelect with CursolMove gives WaitScript with CursolMove, then
// WaitScript with None.
void ScenarioManager::setGameStatus(GameStatus gameStatus) {
    status.gameStatus = gameStatus;
    StatusTrace::SetDisplay(GameStatusName(status.gameStatus), SubStatusName(status.subStatus));
}

// Change `subStatus` through here; a direct write would leave the trace with the old name.
void ScenarioManager::setSubStatus(SubStatus subStatus) {
    status.subStatus = subStatus;
    StatusTrace::SetDisplay(GameStatusName(status.gameStatus), SubStatusName(status.subStatus));
}

// Without a story control there is nothing to stop, so the reason goes to the log instead of being
// lost.
void ScenarioManager::stopStory(const std::string& what) {
    if (StoryControl* s = script.get())
        s->Stop(what);
    else
        engine().log().Error("ScenarioManager: " + what);
}

// Must run before `screenNum` is used as an index. It logs and returns false, so a request can
// drop itself with a plain return; `operation` is the name the message shows.
bool ScenarioManager::validScreen(int32_t screenNum, const char* operation) const {
    if (screenNum >= 0 && screenNum < GameManager::ScreenNum) return true;
    engine().log().Error(std::string("ScenarioManager.") + operation + ": screen " +
                         std::to_string(screenNum) + " is neither 0 nor 1; the request is dropped");
    return false;
}

// The range in the message is written out by hand: it follows from a DataNumMax of 800 and has to
// change with it.
bool ScenarioManager::validPage(int32_t pageNum, int32_t screenNum, const char* operation) const {
    if (pageNum >= 0 && pageNum < DataNumMax) return true;
    engine().log().Error(std::string("ScenarioManager.") + operation + ": scenario page " +
                         std::to_string(pageNum) + ", screen " + std::to_string(screenNum) +
                         " is outside pages 0 to 799; the request is dropped");
    return false;
}

void ScenarioManager::warnPage(int32_t pageNum, int32_t screenNum, const std::string& what) {
    engine().log().Warning(tableFile_ + ":" + std::to_string(pageNum + 1) + ": scenario page " +
                           std::to_string(pageNum) + ", screen " + std::to_string(screenNum) +
                           ": " + what);
}

} // namespace tsuzuri
