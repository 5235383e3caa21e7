// Typing pages character by character, with the continue arrow and the
// end-of-page icon.
#include "text/ScenarioManager.h"

#include "core/ActionButton.h"
#include "core/IconWidget.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Log.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"

namespace tsuzuri {

static constexpr char16_t Kuten = u'。';
static constexpr char16_t Touten = u'、';
static constexpr char16_t SanTen = u'…';
static constexpr char16_t CloseQuote = u'」';

// ---- requests ----

void ScenarioManager::DispScenarioText(int32_t screenNum, int32_t pageNum) {
    if (!validScreen(screenNum, "DispScenarioText") ||
        !validPage(pageNum, screenNum, "DispScenarioText"))
        return;
    startTyping(screenNum, pageNum, 0, 0);
}

void ScenarioManager::startTyping(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum,
                                  int32_t selectReserveNum) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    if (ss.duringDisplay) return;
    stopRunRoutine(ss.runRoutine);
    ss.runRoutine = StartRoutine(
        DispScenarioText_Character(screenNum, pageNum, selectTypeNum, selectReserveNum));
}

void ScenarioManager::stopRunRoutine(RoutineHandle& routine) {
    if (routine) StopRoutine(routine);
}

bool ScenarioManager::isLongTap() const {
    return IsEitherButtonLongTap(actionButton_up, actionButton_down);
}

float ScenarioManager::paced(float wait) const {
    const ReaderPace* pace = reader.get();
    return pace ? pace->TypingPause(wait) : wait;
}

float ScenarioManager::getCharacterDispWaitTime(char16_t dispCharData, int32_t selectType) const {
    float wait = CharacterDispTime;
    if (dispCharData == SanTen || dispCharData == Touten)
        wait = ToutenDispTime;
    else if (dispCharData == Kuten)
        wait = selectType == 1 ? KutenDispTime : CharacterDispTime;
    else if (AnswerLetterSlot(dispCharData) >= 0)
        wait = selectType == 1 ? AlphabetDispTime : CharacterDispTime;
    if (isLongTap()) wait = LongTapDispTime;
    return wait;
}

// ---- the typing routine ----

Routine ScenarioManager::DispScenarioText_Character(int32_t screenNum, int32_t pageNum,
                                                    int32_t selectTypeNum,
                                                    int32_t selectReserveNum) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    dispCursolIcon(screenNum, false);
    if (ss.drawTopOfPage) {
        const ScenariolData& row = scenarioData[static_cast<size_t>(pageNum)];
        DispType kind = screenNum == 0 ? row.dispType_Up : row.dispType_Down;
        if (ReaderPace* pace = reader.get())
            pace->PageStarting(screenNum, pageNum, kind == DispType::Select);
        ClearScreenText(screenNum);
        if (kind != DispType::Normal && kind != DispType::Select) {
            warnPage(pageNum, screenNum,
                     "display kind " + std::to_string(static_cast<int32_t>(kind)) +
                         " is neither 0 nor 1; shown as running text");
            kind = DispType::Normal;
        }
        initScreenStatus(screenNum, kind);
        ss.pageNum = pageNum;
        ss.textStringLen = static_cast<int32_t>(PageText(pageNum, screenNum).size()) - 1;
        if (ss.dispType == DispType::Select)
            setupChoice(screenNum, selectTypeNum, selectReserveNum);
        else
            setGameStatus(GameStatus::ReadScenario);
    }
    ss.duringDisplay = true;
    ss.drawTopOfPage = false;

    const std::u16string& text = PageText(pageNum, screenNum);
    const int32_t length = static_cast<int32_t>(text.size());
    if (length == 0) {
        // Nothing to type: the page is finished at once and waits to be dismissed.
        warnPage(pageNum, screenNum, "the text is empty");
        if (ss.dispType == DispType::Select) {
            finishChoice(screenNum, pageNum, selectTypeNum);
        } else {
            ss.drawTopOfPage = true;
            ss.duringDisplay = false;
        }
        co_return;
    }

    while (ss.duringDisplay) {
        // A continued page may name a shorter text than the one typed so far.
        if (ss.textDispLen > length) ss.textDispLen = length;
        // A character outside the BMP shows whole: both halves in one step.
        if (ss.textDispLen < length &&
            IsHighSurrogate(text[static_cast<size_t>(ss.textDispLen - 1)]))
            ss.textDispLen += 1;
        if (ss.screenText)
            ss.screenText->SetText(
                std::u16string_view(text).substr(0, static_cast<size_t>(ss.textDispLen)));
        char16_t c = text[static_cast<size_t>(ss.textDispLen - 1)];
        int32_t n = ss.textDispLen;
        ss.textDispLen = n + 1;

        if (n <= ss.textStringLen && n < length) {
            if (ss.dispType == DispType::Normal) {
                if (c == CloseQuote || c == Kuten) {
                    if (isLongTap()) {
                        if (float pause = paced(LongTapDispTime); pause >= 0)
                            co_await WaitForSeconds{pause};
                        continue;
                    }
                    setCursolIcon(false, screenNum, ss.textDispLen - 1);
                    ss.drawTopOfPage = false;
                    ss.duringDisplay = false;
                    co_return;
                }
                if (float pause = paced(getCharacterDispWaitTime(c, 0)); pause >= 0)
                    co_await WaitForSeconds{pause};
            } else {
                if (AnswerLetterSlot(c) >= 0) recordAnswerLetter(screenNum, c);
                if (float pause = paced(getCharacterDispWaitTime(c, 1)); pause >= 0)
                    co_await WaitForSeconds{pause};
            }
        } else {
            if (ss.dispType == DispType::Normal) {
                if (screenNum == static_cast<int32_t>(status.activeScreen))
                    setCursolIcon(true, screenNum, ss.textDispLen - 1);
                else if (pressCues)
                    showPageEndCue(screenNum);
                ss.drawTopOfPage = true;
                ss.duringDisplay = false;
            } else {
                finishChoice(screenNum, pageNum, selectTypeNum);
            }
            co_return;
        }
    }
}

// ---- icons ----

IconWidget* ScenarioManager::iconOf(int32_t screenNum) const {
    Object* icon = screenStatus[static_cast<size_t>(screenNum)].cursolObj;
    return icon ? icon->GetComponent<IconWidget>() : nullptr;
}

void ScenarioManager::dispCursolIcon(int32_t screenNum, bool dispFlag) {
    IconWidget* icon = iconOf(screenNum);
    if (!icon) return;
    if (dispFlag)
        icon->Show(icon->object().localPosition);
    else
        icon->Hide();
}

void ScenarioManager::setCursolIcon(bool pageIconFlag, int32_t screenNum, int32_t textDispNum) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    IconWidget* icon = iconOf(screenNum);
    if (!icon || !ss.screenText) return;
    Vector3 centre = getTextCharCenterPosition(*ss.screenText, textDispNum - 1);
    icon->Show({centre.x + 40, centre.y + 10, 0}, pageIconFlag ? IconPageSprite : IconArrowSprite);
}

Vector3 ScenarioManager::getTextCharCenterPosition(TextWidget& message, int32_t textDispNum) {
    const TextGenerator& layout = message.Layout();
    const std::vector<TextVertex>& verts = layout.verts();
    int32_t count = layout.characterCount();
    if (count == 0) return {};
    int32_t i = std::clamp(textDispNum, 0, count - 1);
    const TextVertex& a = verts[static_cast<size_t>(4 * i)];
    const TextVertex& b = verts[static_cast<size_t>(4 * i + 2)];
    const float ppu = message.boxSettings().pixelsPerUnit;
    float scale = ppu > 0 ? 1.0f / ppu : 1.0f;
    return {(a.x + b.x) * 0.5f * scale, (a.y + b.y) * 0.5f * scale, 0};
}

// ---- text preparation ----

void ScenarioManager::setKaigyouNewPageText(int32_t pageNum, bool screenUpFlag) {
    ScenariolData& row = scenarioData[static_cast<size_t>(pageNum)];
    std::u16string& text = screenUpFlag ? row.scenarioText_Up : row.scenarioText_Down;
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'#' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    text = std::move(out);
}

void ScenarioManager::setKinsokuNewPageText(int32_t pageNum, bool screenUpFlag) {
    ScenariolData& row = scenarioData[static_cast<size_t>(pageNum)];
    std::u16string& text = screenUpFlag ? row.scenarioText_Up : row.scenarioText_Down;
    TextWidget* widget = screenStatus[screenUpFlag ? 0 : 1].screenText;
    if (!widget || text.empty()) return;
    const TextSettings settings = widget->Settings();
    const int32_t screen = screenUpFlag ? 0 : 1;
    if (lineBreakRule == LineBreakRule::Japanese)
        japaneseLineBreaks(text, pageNum, screen, settings);
    else
        basicLineStarts(text, pageNum, screen, settings);
}

void ScenarioManager::basicLineStarts(std::u16string& text, int32_t pageNum, int32_t screen,
                                      const TextSettings& settings) {
    // Each fix adds a character; a box too narrow to hold two could otherwise fix forever.
    const size_t maxFixes = text.size() + 1;
    size_t fixes = 0;
    // The layout goes on line by line. A fix shortens the line above the mark,
    // and the layout goes back only a little way before it, so the whole pass
    // costs about one layout of the text. Lines above the mark's line were
    // checked (and warned about) already; the check goes on from that line.
    TextGenerator& layout = kinsokuGenerator_;
    layout.BeginLines(text, settings);
    size_t i = 1;
    while (layout.LayOutToLine(i + 1)) { // line i is not the last
        const std::u16string_view edited = layout.editedText();
        const size_t s = static_cast<size_t>(layout.lines()[i].startCharIdx);
        if (s == 0 || s >= edited.size() || (edited[s] != Kuten && edited[s] != Touten)) {
            ++i;
            continue;
        }
        if (edited[s - 1] == u'\n') {
            // An author's line break stands right before the mark; a break in
            // front of it would only add an empty line, so it stays.
            warnPage(pageNum, screen,
                     "a line begins with \"" + Utf16ToUtf8(edited.substr(s, 1)) +
                         "\" right after a line break; it is left there");
            ++i;
            continue;
        }
        if (fixes == maxFixes) {
            warnPage(pageNum, screen,
                     "the line-start rule cannot be met in this text box; the text is left as "
                     "it is");
            layout.EndLines();
            return;
        }
        size_t at = s - 1;
        if (at > 0 && edited[at] >= 0xDC00 && edited[at] <= 0xDFFF) at -= 1; // keep a pair together
        layout.InsertLineFeed(at);
        ++fixes;
    }
    text = layout.EndLines();
}

// Push-out: a line that would begin where the rule forbids a break takes the
// last characters of the line above with it, as few as lets it begin at an
// allowed place. Every line after the first is examined, the last included.
void ScenarioManager::japaneseLineBreaks(std::u16string& text, int32_t pageNum, int32_t screen,
                                         const TextSettings& settings) {
    const size_t maxFixes = text.size() + 1;
    size_t fixes = 0;
    TextGenerator& layout = kinsokuGenerator_;
    layout.BeginLines(text, settings);
    size_t i = 1;
    while (layout.LayOutToLine(i)) {
        const std::u16string_view edited = layout.editedText();
        const size_t s = static_cast<size_t>(layout.lines()[i].startCharIdx);
        if (s == 0 || s >= edited.size() || JapaneseBreakAllowed(edited, s)) {
            ++i;
            continue;
        }
        if (edited[s - 1] == u'\n') {
            // The author's own line break; another in front of it would only add an empty line.
            if (IsLineStartProhibited(edited[s]))
                warnPage(pageNum, screen,
                         "a line begins with \"" + Utf16ToUtf8(edited.substr(s, 1)) +
                             "\" right after a line break; it is left there");
            ++i;
            continue;
        }
        const size_t previous = static_cast<size_t>(layout.lines()[i - 1].startCharIdx);
        size_t at = s - 1;
        while (at > previous && !JapaneseBreakAllowed(edited, at))
            --at;
        if (fixes == maxFixes) {
            warnPage(pageNum, screen,
                     "the line-break rule cannot be met in this text box; the text is left as "
                     "it is");
            layout.EndLines();
            return;
        }
        if (at <= previous) {
            // The whole line above is one run the rule keeps together: it stays as it is.
            warnPage(pageNum, screen,
                     "line " + std::to_string(i + 1) + " begins with \"" +
                         Utf16ToUtf8(edited.substr(s, IsHighSurrogate(edited[s]) ? 2 : 1)) +
                         "\" and the line above has no place the line-break rule allows a "
                         "break; it is left there");
            ++i;
            continue;
        }
        layout.InsertLineFeed(at);
        ++fixes;
    }
    text = layout.EndLines();
}

} // namespace tsuzuri
