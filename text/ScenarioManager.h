// The text display of the two screens: the scenario table, the typing of
// pages character by character, the continue and end-of-page icons, the up,
// down and select controls, and choices.
//
// Phases: at creation it binds the screens' widgets and loads and prepares
// the scenario table (last, because preparation lays texts out with those
// widgets); per frame it reads the keys and steps an automatic choice or a
// decision blink; typing runs in one routine per screen.
//
// Errors: a malformed scenario table is reported as "FILE:LINE: what" and the
// rows before the fault stay loaded; a text longer than `PageLengthMax` is
// reported and cut there. A request with a page, screen, colour or
// display kind outside its table, an empty page and a choice page that breaks
// the answer layout are reported once with the page and screen, and never
// leave a screen typing or a choice undecided.
#pragma once

#include "core/GameManager.h"
#include "core/ReaderPace.h"
#include "core/StoryControl.h"
#include "platform/base/Color.h"
#include "platform/base/Vector3.h"
#include "platform/engine/Component.h"
#include "platform/ui/TextLayout.h"
#include "text/AnswerLetters.h"
#include "text/LineBreakRule.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

class ActionButton;
class IconWidget;
class Object;
class Resources;
class TextWidget;

class ScenarioManager : public Component {
    TSUZURI_COMPONENT(ScenarioManager)
public:
    // ---- constants ----
    static constexpr int32_t DataNumMax = 800;                 // rows of the scenario table
    static constexpr int32_t SelectNumMax = AnswerLetterCount; // answer slots, one a letter
    static constexpr float CharacterDispTime = 0.0333f; // seconds after an ordinary character
    static constexpr float ToutenDispTime = 0.1667f;    // after "、"
    static constexpr float SanTenDispTime = 0.1667f;    // after "…"
    static constexpr float KutenDispTime = 0.333f;      // after "。" on a choice page
    static constexpr float AlphabetDispTime = 0.5f;     // after an answer letter on a choice page
    static constexpr float LongTapDispTime = 0.0f;      // every wait while a button is held
    static constexpr float SelectBlinkChangeTime =
        0.15f;                                      // highlight toggle period after a decision
    static constexpr float SelectBlinkTime = 1.25f; // length of the decision blink
    static constexpr float MoveCursolTime = 1.25f;  // step period of the automatic cursor
    static constexpr const char* IconPageSprite = "Image/icon/icon_page";
    static constexpr const char* IconArrowSprite = "Image/icon/icon_arrow";
    static constexpr float SelectCursolX = -247.5f; // choice cursor x, text object's local units
    static constexpr const char* ScenarioTablePath = "Csv/scenario/scenario";
    // The texts (UTF-8) of the scenario table's rows a game keeps (the first
    // DataNumMax, a long text cut as the display cuts it), the upper and the
    // lower screen's of each row in turn; none when its text is not in the
    // game's encoding. Read without a word to the log, as the text display
    // reports the table's faults. The font check's.
    static std::vector<std::string> KeptTexts(const Resources& resources);
    // Characters of a page's text as written, far more than a text box shows
    // (a few hundred): typing a page traces each of its prefixes, so the
    // trace grows with the square of a page's length. The rest is not loaded.
    static constexpr int32_t PageLengthMax = 2000;

    // ---- data model ----
    enum class DispType : int32_t { Normal = 0, Select = 1 };
    enum class SelectType : int32_t { Player = 0, Auto = 1 };
    enum class AlignmentType : int32_t { UpperLeft = 0, MiddleLeft = 1 };
    enum class GameStatus : int32_t {
        WaitScript = 0,
        ReadScenario = 1,
        PlayerSelect = 2,
        AutoSelect = 3
    };
    enum class SubStatus : int32_t { None = 0, CursolMove = 1, SelectBlink = 2 };
    enum class FontColor : int32_t {
        white = 0,
        orange = 1,
        cyan = 2,
        yellow = 3,
        red = 4,
        blue = 5
    };
    using DispScreen = GameManager::DispScreen;

    struct ScenariolData {
        int32_t num = 0; // the author's row number; never used for lookup
        DispType dispType_Up = DispType::Normal;
        std::u16string scenarioText_Up;
        DispType dispType_Down = DispType::Normal;
        std::u16string scenarioText_Down;
    };
    struct Status {
        GameStatus gameStatus = GameStatus::WaitScript;
        SubStatus subStatus = SubStatus::None;
        DispScreen activeScreen = DispScreen::Down;
    };
    struct ScreenStatus {
        TextWidget* screenText = nullptr;
        Object* cursolObj = nullptr;
        RoutineHandle runRoutine;
        AlignmentType alignmentType = AlignmentType::UpperLeft;
        DispType dispType = DispType::Normal;
        bool drawTopOfPage = true;
        bool duringDisplay = false;
        int32_t pageNum = 0;
        int32_t textStringLen = 1; // the page text's length minus one
        int32_t textDispLen = 1;   // leading characters the next typing step shows
    };
    struct SelectStatus {
        DispScreen dispScreen = DispScreen::Down;
        int32_t dispSelectNum = 0;
        int32_t selectNum = 0;
        bool hiddenFlag = true;
        float timer = 0;
        int32_t selectReserveNum = 0;
        bool selectMoveUpFlag = false;
    };
    struct SelectData {
        Vector3 cursolPos;
        int32_t startCharNum = 0;
        int32_t endCharNum = 0;
        std::u16string selectStr;
    };

    std::vector<ScenariolData> scenarioData;
    Status status;
    std::array<ScreenStatus, GameManager::ScreenNum> screenStatus;
    SelectStatus selectStatus;
    std::array<SelectData, SelectNumMax> selectData;
    std::array<Color, 6> fontColor;
    ComponentRef<ActionButton> actionButton_up, actionButton_down;
    float timer = 0; // seconds counted by the automatic cursor and the decision blink
    ComponentRef<StoryControl> script;
    ComponentRef<ReaderPace> reader; // the reader's comforts, when the scene has them
    // The line-start pass's rule, set by the scene before the table loads.
    LineBreakRule lineBreakRule = LineBreakRule::Basic;
    // Every wait for a press shows the end-of-page icon: a page that ends on
    // a screen other than the active one (when the active screen shows no
    // icon of its own) and the story's click wait. Off, as by default, only
    // the active screen's page end and its stops show one.
    bool pressCues = false;

    ScenarioManager();
    ~ScenarioManager() override;

    // ---- frame phases ----
    void Awake() override;
    void Update() override;

    // ---- table ----
    void LoadScenarioDataCsv(std::string_view textAssetPath);
    void setKaigyouNewPageText(int32_t pageNum, bool screenUpFlag);
    void setKinsokuNewPageText(int32_t pageNum, bool screenUpFlag);

    // ---- queries ----
    const Status& GetStatus() const { return status; }
    bool GetDrawTopOfPageFlag(int32_t screenNum) const;
    int32_t GetDispPageNum(int32_t screenNum) const;
    bool CheckDuringDisplay() const;

    // ---- requests from the script ----
    void DispScenarioText(int32_t screenNum, int32_t pageNum);
    void DispSelectScenarioText(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum,
                                int32_t selectReserveNum);
    void SetActiveScreen(int32_t screenNum);
    void ClearScreenText(int32_t screenNum);
    void SetTextColor(int32_t screenNum, int32_t colorNum);
    void SetTextAlignment(int32_t screenNum, int32_t alignmentTypeNum);

    // ---- controls (buttons and keys) ----
    void PushUpButton();
    void PushDownButton();
    void PushSelectButton();

    // ---- choices ----
    bool SelectCursolMoveDown();
    bool SelectCursolMoveUp();
    void SelectCursolDecide();
    void HiddenSelectString(int32_t screenNum, int32_t selectNum, bool hiddenFlag);

    // ---- resets ----
    void initStatus();
    void initScreenStatus(int32_t screenNum, DispType dispType);
    void initSelectStatus();
    void initSelectDataArray();
    void initSelectData();
    void initScreenData();

    // ---- pure helpers ----
    // The pause after `dispCharData`: selectType 1 on choice pages, 0 on running text.
    float getCharacterDispWaitTime(char16_t dispCharData, int32_t selectType) const;
    static const char* GameStatusName(GameStatus status);
    static const char* SubStatusName(SubStatus status);
    // The page text of row `pageNum` for a screen; empty outside the table.
    const std::u16string& PageText(int32_t pageNum, int32_t screenNum) const;

private:
    // Typing.
    Routine DispScenarioText_Character(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum,
                                       int32_t selectReserveNum);
    void startTyping(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum,
                     int32_t selectReserveNum);
    void stopRunRoutine(RoutineHandle& routine);
    bool isLongTap() const;
    // The reader's pause for one of the display's own (negative: none).
    float paced(float wait) const;
    void inputKeybord();
    void pushUpDown(bool up);
    void endClickWait();
    void showClickWaitCue();
    void showPageEndCue(int32_t screenNum);

    // Icons.
    void dispCursolIcon(int32_t screenNum, bool dispFlag);
    void setCursolIcon(bool pageIconFlag, int32_t screenNum, int32_t textDispNum);
    void setIconColor(int32_t screenNum, int32_t colorNum);
    Vector3 getTextCharCenterPosition(TextWidget& message, int32_t textDispNum);
    IconWidget* iconOf(int32_t screenNum) const;

    // Choices.
    void setupChoice(int32_t screenNum, int32_t selectTypeNum, int32_t selectReserveNum);
    void recordAnswerLetter(int32_t screenNum, char16_t letter);
    void finishChoice(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum);
    void setSelectString(int32_t screenNum, int32_t pageNum);
    void changeSelectStringColor(int32_t screenNum, int32_t selectNum);
    Vector3 getSelectCursolIconPosition(int32_t screenNum, int32_t textDispNum);
    void setSelectCursolIcon(int32_t screenNum, int32_t selectNum);
    void showSelectedAnswer(); // highlight and cursor on the answer `selectNum`
    void autoCursorStep();
    void decisionBlinkStep();

    // State with its trace.
    void setGameStatus(GameStatus gameStatus);
    void setSubStatus(SubStatus subStatus);
    // Stops the story that drives the display (a choice it waits for cannot be given).
    void stopStory(const std::string& what);
    bool validScreen(int32_t screenNum, const char* operation) const;
    bool validPage(int32_t pageNum, int32_t screenNum, const char* operation) const;
    void warnPage(int32_t pageNum, int32_t screenNum, const std::string& what);
    // The line-start pass under each rule; `text` is the row's text.
    void basicLineStarts(std::u16string& text, int32_t pageNum, int32_t screen,
                         const TextSettings& settings);
    void japaneseLineBreaks(std::u16string& text, int32_t pageNum, int32_t screen,
                            const TextSettings& settings);

    int32_t clickCueScreen_ = -1; // where the click wait's cue stands, -1 for none
    TextGenerator kinsokuGenerator_;
    std::string tableFile_ = "Csv/scenario/scenario.csv";
};

} // namespace tsuzuri
