// Choices: answer spans recorded while the page types, the highlight, the
// arrow cursor, the player's and the automatic cursor, and the decision blink.
#include "text/ScenarioManager.h"

#include "core/IconWidget.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/TextWidget.h"

namespace tsuzuri {

static constexpr std::u16string_view HighlightOpen = u"<color=#f792f2>";
static constexpr std::u16string_view HighlightClose = u"</color>";

void ScenarioManager::DispSelectScenarioText(int32_t screenNum, int32_t pageNum,
                                             int32_t selectTypeNum, int32_t selectReserveNum) {
    // The interpreter waits for an answer, so a page that cannot give one stops
    // the story, reported once at the script's row.
    const std::string page =
        "scenario page " + std::to_string(pageNum) + ", screen " + std::to_string(screenNum);
    // The page and screen numbers index arrays below, where a negative one would turn into a huge
    // size_t, so nothing is typed for them.
    if (screenNum < 0 || screenNum >= GameManager::ScreenNum || pageNum < 0 ||
        pageNum >= DataNumMax) {
        stopStory(page + " is outside the table (pages 0 to 799, screens 0 and 1); the "
                         "choice cannot be shown");
        return;
    }
    const ScenariolData& row = scenarioData[static_cast<size_t>(pageNum)];
    DispType kind = screenNum == 0 ? row.dispType_Up : row.dispType_Down;
    // Unlike a page outside the table, a page of the wrong kind is still typed after the report. A
    // call made while the screen is in duringDisplay does not report it again.
    if (kind != DispType::Select && !screenStatus[static_cast<size_t>(screenNum)].duringDisplay)
        stopStory(page + " (" + tableFile_ + ":" + std::to_string(pageNum + 1) +
                  ") is not a choice page (display kind 1); it is shown as "
                  "running text and gives no answer");
    startTyping(screenNum, pageNum, selectTypeNum, selectReserveNum);
}

// ---- set-up and spans ----

void ScenarioManager::setupChoice(int32_t screenNum, int32_t selectTypeNum,
                                  int32_t selectReserveNum) {
    initSelectData();
    // Any selectTypeNum but 0 makes the choice automatic. The reserved answer is stored unchecked,
    // because the number of answers is known only once the page has been typed; finishChoice
    // checks it then.
    setGameStatus(selectTypeNum != 0 ? GameStatus::AutoSelect : GameStatus::PlayerSelect);
    setSubStatus(SubStatus::None);
    selectStatus.selectReserveNum = selectReserveNum;
    selectStatus.dispScreen = static_cast<DispScreen>(screenNum);
}

// Each letter opens its own answer and closes the one before it, so the last answer stays open
// until finishChoice.
void ScenarioManager::recordAnswerLetter(int32_t screenNum, char16_t letter) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    // The letter lies two below textDispLen: at 12 its index is 10. The cursor call below passes
    // 11, which getSelectCursolIconPosition lowers by one, so it measures the same character.
    const int32_t letterIndex = ss.textDispLen - 2;
    // Answers count in the order they appear; for a well-formed page that is
    // the order of the letters. A letter out of order or repeated is reported
    // and counted as the next answer; a sixth letter is ordinary text.
    int32_t k = selectStatus.dispSelectNum;
    if (k >= SelectNumMax) {
        warnPage(ss.pageNum, screenNum,
                 "more than five answers; the letter at " + std::to_string(letterIndex) +
                     " is read as text");
        return;
    }
    if (AnswerLetterSlot(letter) != k)
        warnPage(ss.pageNum, screenNum,
                 "answer letter \"" + Utf16ToUtf8(std::u16string(1, letter)) +
                     "\" stands where \"" + Utf16ToUtf8(std::u16string(1, AnswerLetter(k))) +
                     "\" belongs; it is taken as answer " + std::to_string(k));
    selectStatus.dispSelectNum = k + 1;
    SelectData& slot = selectData[static_cast<size_t>(k)];
    slot.cursolPos = getSelectCursolIconPosition(screenNum, ss.textDispLen - 1);
    if (k >= 1) {
        SelectData& previous = selectData[static_cast<size_t>(k - 1)];
        // endCharNum is exclusive, and the two units before the new letter are left out: letters
        // at 0 and 8 give the first answer the end 6, which covers units 0 to 5.
        int32_t end = letterIndex - 2;
        if (end <= previous.startCharNum) {
            warnPage(ss.pageNum, screenNum,
                     "answer " + std::to_string(k) + " stands too close to the one before it");
            // Letters at 4 and 6 would give the end 4 and an empty span, so the end becomes 5 and
            // the answer keeps its letter alone.
            end = std::min(previous.startCharNum + 1, letterIndex);
        }
        previous.endCharNum = end;
    }
    // The span begins at the letter itself, so the highlight covers the letter along with the
    // answer.
    slot.startCharNum = letterIndex;
}

// The order matters: spans are closed first, then the reserved answer is checked against their
// count, then the strings are cut, and only then can the highlight and the cursor be shown from
// them.
void ScenarioManager::finishChoice(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    const int32_t length = static_cast<int32_t>(PageText(pageNum, screenNum).size());
    if (selectStatus.dispSelectNum == 0) {
        // Without a letter the page is one answer that spans nothing, so it can still be decided.
        warnPage(pageNum, screenNum,
                 "the choice has no answer letter (Ａ to Ｅ); it counts as one answer");
        selectStatus.dispSelectNum = 1;
        selectData[0].startCharNum = 0;
        selectData[0].cursolPos = getSelectCursolIconPosition(screenNum, 1);
        selectData[0].endCharNum = 0;
    } else {
        SelectData& last = selectData[static_cast<size_t>(selectStatus.dispSelectNum - 1)];
        // The end stays within the page and never falls before the start: with textDispLen 31 and
        // a page of 30 units it is 30.
        last.endCharNum = std::max(last.startCharNum, std::min(ss.textDispLen - 1, length));
    }
    if (selectTypeNum != 0 && (selectStatus.selectReserveNum < 0 ||
                               selectStatus.selectReserveNum >= selectStatus.dispSelectNum)) {
        warnPage(pageNum, screenNum,
                 "the reserved answer " + std::to_string(selectStatus.selectReserveNum) +
                     " is not on the page; the automatic choice settles on the last answer");
        // With three answers a reserve of 5 becomes 2. Left as it was, it would never equal
        // selectNum, and autoCursorStep would wait at the top answer without ever deciding.
        selectStatus.selectReserveNum = selectStatus.dispSelectNum - 1;
    }
    setSelectString(screenNum, pageNum);
    ss.drawTopOfPage = true;
    ss.duringDisplay = false;
    changeSelectStringColor(screenNum, selectStatus.selectNum);
    setSelectCursolIcon(screenNum, selectStatus.selectNum);
    setSubStatus(selectTypeNum != 0 ? SubStatus::CursolMove : SubStatus::None);
}

void ScenarioManager::setSelectString(int32_t screenNum, int32_t pageNum) {
    const std::u16string& text = PageText(pageNum, screenNum);
    for (int32_t k = 0; k < selectStatus.dispSelectNum; ++k) {
        SelectData& slot = selectData[static_cast<size_t>(k)];
        // The start is held within the text because substr throws beyond its end; a count that
        // runs too far is simply cut short by substr.
        size_t start = std::min(static_cast<size_t>(std::max(slot.startCharNum, 0)), text.size());
        size_t count = static_cast<size_t>(std::max(slot.endCharNum - slot.startCharNum, 0));
        slot.selectStr = text.substr(start, count);
    }
}

// ---- highlight and cursor ----

void ScenarioManager::changeSelectStringColor(int32_t screenNum, int32_t selectNum) {
    int32_t shown = static_cast<int32_t>(selectStatus.dispScreen);
    std::u16string text = PageText(GetDispPageNum(shown), screenNum);
    const std::u16string& answer =
        selectData[static_cast<size_t>(std::clamp(selectNum, 0, SelectNumMax - 1))].selectStr;
    if (!answer.empty()) {
        std::u16string marked =
            std::u16string(HighlightOpen) + answer + std::u16string(HighlightClose);
        // The answer is found by its text, not by its recorded span, so each occurrence is
        // coloured. The search resumes behind the closing tag; otherwise it would find the answer
        // inside its own mark again and never end.
        for (size_t at = text.find(answer); at != std::u16string::npos;
             at = text.find(answer, at + marked.size())) {
            text.replace(at, answer.size(), marked);
        }
    }
    if (TextWidget* widget = screenStatus[static_cast<size_t>(shown)].screenText)
        widget->SetText(text);
}

// Hidden means the page without its highlight: the answer stays readable and only its colour goes,
// which makes the blink.
void ScenarioManager::HiddenSelectString(int32_t screenNum, int32_t selectNum, bool hiddenFlag) {
    int32_t shown = static_cast<int32_t>(selectStatus.dispScreen);
    if (hiddenFlag) {
        if (TextWidget* widget = screenStatus[static_cast<size_t>(shown)].screenText)
            widget->SetText(PageText(GetDispPageNum(shown), screenNum));
    } else {
        changeSelectStringColor(screenNum, selectNum);
    }
}

Vector3 ScenarioManager::getSelectCursolIconPosition(int32_t screenNum, int32_t textDispNum) {
    TextWidget* widget = screenStatus[static_cast<size_t>(screenNum)].screenText;
    Vector3 centre = widget ? getTextCharCenterPosition(*widget, textDispNum - 1) : Vector3{};
    // Only the height follows the character; x is the same for all answers, so the arrows stand in
    // one column.
    return {SelectCursolX, centre.y + 10, 0};
}

void ScenarioManager::setSelectCursolIcon(int32_t screenNum, int32_t selectNum) {
    if (IconWidget* icon = iconOf(screenNum))
        icon->Show(
            selectData[static_cast<size_t>(std::clamp(selectNum, 0, SelectNumMax - 1))].cursolPos,
            IconArrowSprite);
}

// ---- moving and deciding ----

void ScenarioManager::showSelectedAnswer() {
    int32_t shown = static_cast<int32_t>(selectStatus.dispScreen);
    changeSelectStringColor(shown, selectStatus.selectNum);
    setSelectCursolIcon(shown, selectStatus.selectNum);
}

// The cursor stops at the last answer and does not wrap: with three answers a move from 2 returns
// false and stays on 2. autoCursorStep takes that false as its signal to turn round.
bool ScenarioManager::SelectCursolMoveDown() {
    selectStatus.selectNum += 1;
    if (selectStatus.selectNum > selectStatus.dispSelectNum - 1) {
        // The lower bound keeps the index at 0 even when no answer has been counted.
        selectStatus.selectNum = std::max(selectStatus.dispSelectNum - 1, 0);
        return false;
    }
    showSelectedAnswer();
    return true;
}

bool ScenarioManager::SelectCursolMoveUp() {
    selectStatus.selectNum -= 1;
    if (selectStatus.selectNum < 0) {
        selectStatus.selectNum = 0;
        return false;
    }
    showSelectedAnswer();
    return true;
}

// Deciding only starts the blink; the script gets the answer from decisionBlinkStep when the blink
// ends. Both timers restart here, as the automatic cursor has been using the first one.
void ScenarioManager::SelectCursolDecide() {
    int32_t shown = static_cast<int32_t>(selectStatus.dispScreen);
    dispCursolIcon(shown, false);
    setSubStatus(SubStatus::SelectBlink);
    timer = 0;
    selectStatus.timer = 0;
    selectStatus.hiddenFlag = true;
    HiddenSelectString(shown, selectStatus.selectNum, true);
}

// The automatic cursor first visits every answer down to the last, then climbs to the reserved
// one. With three answers and reserve 1 it goes 0, 1, 2, back to 1, and decides there.
void ScenarioManager::autoCursorStep() {
    timer += engine().clock().deltaTime;
    if (!selectStatus.selectMoveUpFlag) {
        if (timer > MoveCursolTime) {
            // A failed move leaves the timer past its limit, so the next step acts at once instead
            // of waiting another interval at the bottom.
            if (SelectCursolMoveDown())
                timer = 0;
            else
                selectStatus.selectMoveUpFlag = true;
        }
        return;
    }
    if (timer > MoveCursolTime) {
        // The test comes before the move, so the cursor rests a full interval on the reserved
        // answer after climbing to it.
        if (selectStatus.selectReserveNum == selectStatus.selectNum) {
            SelectCursolDecide();
        } else {
            SelectCursolMoveUp();
            timer = 0;
        }
    }
}

// Two timers run side by side: the first measures the whole blink, the one in selectStatus each
// phase between plain and highlighted.
void ScenarioManager::decisionBlinkStep() {
    float dt = engine().clock().deltaTime;
    timer += dt;
    int32_t shown = static_cast<int32_t>(selectStatus.dispScreen);
    if (timer > SelectBlinkTime) {
        // The answer is handed over before the status returns to waiting for the script and the
        // page is cleared.
        if (StoryControl* s = script.get()) s->SetSelectNumber(selectStatus.selectNum);
        timer = 0;
        status.subStatus = SubStatus::None;
        setGameStatus(GameStatus::WaitScript);
        ClearScreenText(shown);
        return;
    }
    selectStatus.timer += dt;
    if (selectStatus.timer > SelectBlinkChangeTime) {
        // The phase restarts from zero, so time beyond the limit is dropped and a long frame flips
        // the highlight only once.
        selectStatus.timer = 0;
        selectStatus.hiddenFlag = !selectStatus.hiddenFlag;
        HiddenSelectString(shown, selectStatus.selectNum, selectStatus.hiddenFlag);
    }
}

} // namespace tsuzuri
