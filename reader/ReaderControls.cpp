#include "reader/ReaderControls.h"

#include "core/ActionButton.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "core/StoryControl.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/PointerButton.h"
#include "text/ScenarioManager.h"

#include <algorithm>
#include <cmath>

namespace tsuzuri {

namespace layout = GameLayout;

namespace {

constexpr Color CoverColor = {0, 0, 0, 0.82f};
constexpr Color BacklogCoverColor = {0, 0, 0, 0.94f}; // the scene's own text must not show through
constexpr Color EntryColor = {1, 1, 1, 0.12f};
constexpr Color CursorColor = {1, 1, 1, 0.38f};
constexpr std::string_view EntryInputPrefix = "reader:";

std::u16string u16(const std::string& text) {
    return Utf8ToUtf16(text);
}

} // namespace

// ---- construction ----

const char* ReaderControls::EntryName(Entry entry) {
    static constexpr const char* names[] = {"textSpeed",  "auto",      "skipRead",
                                            "backlog",    "bgmVolume", "seVolume",
                                            "fullScreen", "quit",      "back"};
    int32_t i = static_cast<int32_t>(entry);
    return i >= 0 && i < EntryCount ? names[i] : "";
}

void ReaderControls::Build(Scene& scene, std::shared_ptr<ReaderSession> session,
                           const TextBoxSettings& box) {
    Object& reader = scene.CreateObject(ReaderPace::ObjectName);
    reader.width = layout::CanvasWidth;
    reader.height = layout::CanvasHeight;
    ReaderControls& controls = reader.AddComponent<ReaderControls>(std::move(session));
    reader.AddComponent<ReaderPacer>(controls);

    Object& overlay = reader.CreateChild("Overlay");
    overlay.width = layout::CanvasWidth;
    overlay.height = layout::CanvasHeight;
    overlay.AddComponent<ImageWidget>().SetColor(CoverColor);
    overlay.SetActive(false);
    controls.overlay_ = &overlay;

    Object& title = overlay.CreateChild("Title");
    title.localPosition = {0, MenuTitleY, 0};
    title.width = layout::TextWidth;
    title.height = EntryHeight;
    controls.title_ = &title.AddComponent<TextWidget>();
    controls.title_->SetBoxSettings(box);
    controls.title_->SetAlignment(TextAnchor::MiddleLeft);

    const float screenY[] = {layout::ScreenUpY, layout::ScreenDownY};
    for (size_t i = 0; i < 2; ++i) {
        Object& text = overlay.CreateChild(i == 0 ? "Upper" : "Lower");
        text.localPosition = {0, screenY[i], 0};
        text.width = layout::TextWidth;
        text.height = layout::TextHeight;
        controls.screens_[i] = &text.AddComponent<TextWidget>();
        controls.screens_[i]->SetBoxSettings(box);
    }

    for (int32_t i = 0; i < EntryCount; ++i) {
        Object& entry = overlay.CreateChild("Entry" + std::to_string(i));
        entry.localPosition = {0, MenuFirstY - MenuPitch * static_cast<float>(i), 0};
        entry.width = EntryWidth;
        entry.height = EntryHeight;
        controls.entryBoxes_[static_cast<size_t>(i)] = &entry.AddComponent<ImageWidget>();
        Object& label = entry.CreateChild("Label");
        label.width = EntryWidth - 2 * layout::FontSize;
        label.height = EntryHeight;
        TextWidget& text = label.AddComponent<TextWidget>();
        text.SetBoxSettings(box);
        text.SetAlignment(TextAnchor::MiddleLeft);
        controls.entryLabels_[static_cast<size_t>(i)] = &text;
        PointerButton& button = entry.AddComponent<PointerButton>();
        button.inputName = std::string(EntryInputPrefix) + std::to_string(i);
        ReaderControls* c = &controls;
        button.onClick.push_back([c, i] { c->ClickEntry(i); });
        controls.entries_[static_cast<size_t>(i)] = &entry;
    }
}

void ReaderControls::Awake() {
    Engine& e = engine();
    display_ = e.FindComponent<ScenarioManager>("ScenarioManager");
    story_ = e.FindComponent<StoryControl>("ScriptManager");
    down_ = e.FindComponent<ActionButton>(layout::ButtonDown);
    // The story's Language flag, read without writing it.
    int32_t systemFlag = e.application().SystemLanguage() == "Japanese" ? 0 : 1;
    texts_ =
        &ReaderTexts::For(session_->language, e.prefs().GetInt(PlayData::LanguageKey, systemFlag));
    // The phone's quit dialog speaks the same language.
    e.dialog().SetReaderLabels(
        DialogLabels{.decide = texts_->yes, .cancel = texts_->no, .close = texts_->back});
    applyVolumes();
    // A new scene has screens of its own: what the last one showed is history.
    session_->Commit();
    session_->latest = {};
}

// ---- per-frame step ----

void ReaderControls::Update() {
    Engine& e = engine();
    noteScreens();
    session_->SaveRecord(e.log());
    if (view_ != View::Story || session_->hidden || e.ads().IsShowing()) {
        waited_ = 0;
        return;
    }
    // Skip-read goes no further than the first page not read before.
    if (session_->skipRead && unseenPage_ >= 0) stopSkipRead("unseen", unseenPage_);
    // Skipping holds the button for the typing, and goes on at each wait; a
    // key held into a new scene holds its button too.
    if (skipping() || session_->holdHeld) setHold(true);
    if (!waitingForReader()) {
        waited_ = 0;
        return;
    }
    if (skipping()) {
        goOn("skip");
        return;
    }
    if (!session_->autoForward) return;
    waited_ += e.clock().deltaTime;
    float delay = AutoBaseSeconds + AutoSecondsPerCharacter * static_cast<float>(shownCharacters());
    if (waited_ >= delay) {
        waited_ = 0;
        goOn("auto");
    }
}

bool ReaderControls::waitingForReader() const {
    const ScenarioManager* display = display_.get();
    if (display && display->GetStatus().gameStatus == ScenarioManager::GameStatus::ReadScenario &&
        !display->CheckDuringDisplay())
        return true;
    const StoryControl* story = story_.get();
    return story && story->IsGameStatusWaitClick() && !atPlayerChoice();
}

bool ReaderControls::atPlayerChoice() const {
    const ScenarioManager* display = display_.get();
    return display && display->GetStatus().gameStatus == ScenarioManager::GameStatus::PlayerSelect;
}

void ReaderControls::goOn(const char* by) {
    ScenarioManager* display = display_.get();
    if (!display) return;
    engine().TraceEvent("go").Field("by", by);
    waited_ = 0;
    // The reader's "go" is the Down key of this frame (the Space key at a
    // choice, which it decides), read by the display's own step; auto and
    // skip, which run after that step, press the down button's handler and
    // never reach a choice.
    if (std::string_view(by) == "reader") {
        engine().input().SetKeyDown(atPlayerChoice() ? Key::Space : Key::DownArrow);
        return;
    }
    if (!atPlayerChoice()) display->PushDownButton();
}

void ReaderControls::pressDown() {
    engine().input().SetKeyDown(Key::DownArrow);
}

void ReaderControls::setHold(bool on) {
    ActionButton* button = down_.get();
    if (!button) return;
    if (on && !button->IsButtonLongTap()) {
        button->OnClickDown();
        holdBySkip_ = !session_->holdHeld;
    } else if (!on && button->IsButtonLongTap()) {
        button->OnClickUp();
        holdBySkip_ = false;
    }
}

void ReaderControls::stopSkipRead(const char* reason, int32_t page) {
    session_->skipRead = false;
    engine()
        .TraceEvent("skip")
        .Field("mode", "read")
        .Field("on", false)
        .Field("reason", reason)
        .Field("page", page);
    if (holdBySkip_ && !session_->skipHeld && !session_->holdHeld) setHold(false);
}

// The screens' texts as they stand: the latest of each that is not empty.
void ReaderControls::noteScreens() {
    for (int32_t screen = 0; screen < 2; ++screen) {
        const TextWidget* text = engine().FindComponent<TextWidget>(layout::TextPaths[screen]);
        if (!text || text->text().empty()) continue;
        (screen == 0 ? session_->latest.upper : session_->latest.lower) = text->text();
    }
}

int32_t ReaderControls::shownCharacters() const {
    int32_t count = 0;
    for (int32_t screen = 0; screen < 2; ++screen) {
        const TextWidget* text = engine().FindComponent<TextWidget>(layout::TextPaths[screen]);
        if (!text) continue;
        bool inTag = false;
        for (char16_t c : text->text()) {
            if (c == u'<') inTag = true;
            if (!inTag && !IsLowSurrogate(c)) ++count;
            if (c == u'>') inTag = false;
        }
    }
    return count;
}

// ---- the display's questions ----

float ReaderControls::TypingPause(float pause) const {
    float speed = session_->settings.textSpeed;
    if (speed == InstantTextSpeed) return -1;
    return speed == 1.0f ? pause : pause / speed;
}

void ReaderControls::PageStarting(int32_t screenNum, int32_t pageNum, bool choice) {
    // Both screens as they stood before this page replaces one of them.
    noteScreens();
    session_->Commit();
    (screenNum == 0 ? session_->latest.upper : session_->latest.lower).clear();
    bool seen = session_->record.rows.contains(pageNum);
    if (!seen && session_->record.rows.size() < ReadRecord::MaxRows) {
        session_->record.rows.insert(pageNum);
        session_->recordChanged = true;
    }
    unseenPage_ = seen ? -1 : pageNum;
    if (session_->pageShown) session_->pageShown(pageNum);
    if (session_->skipRead && choice) stopSkipRead("choice", pageNum);
}

// ---- input ----

bool ReaderControls::Intercept(const InputAction& action) {
    bool button = action.kind == InputActionKind::Press ||
                  action.kind == InputActionKind::Release || action.kind == InputActionKind::Tap;
    // The reader's own entries take their clicks as buttons do.
    if (button && std::string_view(action.button).starts_with(EntryInputPrefix)) return false;
    if (session_->hidden) {
        setHidden(false);
        return true;
    }
    if (view_ == View::Story) return false;
    if (action.kind == InputActionKind::KeyDown) {
        switch (action.key) {
        case Key::UpArrow:
            view_ == View::Backlog ? backlogStep(-1) : moveCursor(-1);
            break;
        case Key::DownArrow:
            view_ == View::Backlog ? backlogStep(1) : moveCursor(1);
            break;
        case Key::Space:
            pick();
            break;
        case Key::Back:
            view_ == View::Confirm ? answerQuit(false) : show(View::Story);
            break;
        default:
            return false; // the screenshot key
        }
    }
    return true;
}

void ReaderControls::OnReaderAction(const InputAction& action) {
    const std::string& name = action.reader;
    ReaderSession& s = *session_;
    // The held controls keep their meaning whatever shows.
    if (name == "hold:on" || name == "hold:off") {
        s.holdHeld = name == "hold:on";
        engine().TraceEvent("hold").Field("on", s.holdHeld);
        if (view_ == View::Story && !s.hidden) setHold(s.holdHeld || skipping());
        return;
    }
    if (name == "skip:on" || name == "skip:off") {
        s.skipHeld = name == "skip:on";
        engine().TraceEvent("skip").Field("mode", "held").Field("on", s.skipHeld);
        if (!skipping() && !s.holdHeld) setHold(false);
        return;
    }
    if (name == "close") {
        if (view_ == View::Confirm || !s.confirmQuit)
            engine().application().Quit();
        else
            askQuit();
        return;
    }
    if (s.hidden) {
        setHidden(false);
        return;
    }
    if (name.starts_with("speed:")) {
        float speed = 1;
        if (ReaderSettings::ParseSpeed(std::string_view(name).substr(6), speed)) setSpeed(speed);
        return;
    }
    if (name.starts_with("volume:")) {
        bool music = name.starts_with("volume:bgm:");
        int32_t value = std::stoi(name.substr(music ? 11 : 10));
        setVolumes(music ? value : s.settings.bgmVolume, music ? s.settings.seVolume : value);
        return;
    }
    switch (view_) {
    case View::Story:
        if (name == "go")
            goOn("reader");
        else if (name == "wheel:down")
            pressDown();
        else if (name == "wheel:up" || name == "backlog")
            openBacklog();
        else if (name == "menu")
            show(View::Menu);
        else if (name == "hide")
            setHidden(true);
        else if (name == "auto") {
            s.autoForward = !s.autoForward;
            waited_ = 0;
            engine().TraceEvent("auto").Field("on", s.autoForward);
        } else if (name == "skipread") {
            s.skipRead = !s.skipRead;
            engine().TraceEvent("skip").Field("mode", "read").Field("on", s.skipRead);
            if (!skipping() && !s.holdHeld) setHold(false);
        }
        break;
    case View::Menu:
    case View::Confirm:
        if (name == "go")
            pick();
        else if (name == "wheel:down")
            moveCursor(1);
        else if (name == "wheel:up")
            moveCursor(-1);
        else if (name == "left" || name == "right")
            change(name == "left" ? -1 : 1);
        else if (name == "menu")
            view_ == View::Confirm ? answerQuit(false) : show(View::Story);
        break;
    case View::Backlog:
        if (name == "wheel:up")
            backlogStep(-1);
        else if (name == "wheel:down")
            backlogStep(1);
        else if (name == "go" || name == "menu" || name == "backlog")
            show(View::Story);
        break;
    }
}

// ---- settings ----

void ReaderControls::setSpeed(float speed) {
    if (session_->settings.textSpeed == speed) return;
    session_->settings.textSpeed = speed;
    engine().TraceEvent("speed").Field("speed", session_->settings.SpeedName());
    session_->SaveSettings(engine().log());
}

void ReaderControls::setVolumes(int32_t bgm, int32_t se) {
    bgm = std::clamp(bgm, 0, 100);
    se = std::clamp(se, 0, 100);
    ReaderSettings& settings = session_->settings;
    if (settings.bgmVolume == bgm && settings.seVolume == se) return;
    settings.bgmVolume = bgm;
    settings.seVolume = se;
    applyVolumes();
    engine().TraceEvent("volume").Field("bgm", bgm).Field("se", se);
    session_->SaveSettings(engine().log());
}

void ReaderControls::applyVolumes() {
    AudioMasters& masters = engine().audioMasters();
    masters.Set(AudioGroup::Music, static_cast<float>(session_->settings.bgmVolume) / 100);
    masters.Set(AudioGroup::Effects, static_cast<float>(session_->settings.seVolume) / 100);
}

void ReaderControls::setHidden(bool hidden) {
    if (session_->hidden == hidden) return;
    session_->hidden = hidden;
    engine().TraceEvent("hide").Field("hidden", hidden);
}

// ---- the views over the story ----

void ReaderControls::show(View view) {
    if (view_ == view) return;
    View was = view_;
    view_ = view;
    if (view == View::Menu) {
        cursor_ = 0;
        engine().TraceEvent("menu").Field("op", "open");
    } else if (view == View::Story && was == View::Menu) {
        engine().TraceEvent("menu").Field("op", "close");
    } else if (view == View::Story && was == View::Backlog) {
        engine().TraceEvent("backlog").Field("op", "close");
    }
    // The held button is let go while something covers the story, and
    // taken up again after.
    if (view != View::Story)
        setHold(false);
    else if (session_->holdHeld || skipping())
        setHold(true);
    waited_ = 0;
    refresh();
}

void ReaderControls::moveCursor(int32_t by) {
    int32_t count = view_ == View::Confirm ? 2 : EntryCount;
    cursor_ = (cursor_ + by + count) % count;
    if (view_ == View::Menu)
        engine()
            .TraceEvent("menu")
            .Field("op", "move")
            .Field("entry", EntryName(static_cast<Entry>(cursor_)));
    refresh();
}

void ReaderControls::ClickEntry(int32_t index) {
    if (view_ == View::Story || view_ == View::Backlog) return;
    int32_t count = view_ == View::Confirm ? 2 : EntryCount;
    if (index < 0 || index >= count) return;
    cursor_ = index;
    pick();
}

void ReaderControls::pick() {
    if (view_ == View::Backlog) {
        show(View::Story);
        return;
    }
    if (view_ == View::Confirm) {
        answerQuit(cursor_ == 0);
        return;
    }
    Entry entry = static_cast<Entry>(cursor_);
    engine().TraceEvent("menu").Field("op", "pick").Field("entry", EntryName(entry));
    ReaderSession& s = *session_;
    switch (entry) {
    case Entry::TextSpeed:
    case Entry::BgmVolume:
    case Entry::SeVolume:
        change(1);
        return;
    case Entry::Auto:
        s.autoForward = !s.autoForward;
        engine().TraceEvent("auto").Field("on", s.autoForward);
        break;
    case Entry::SkipRead:
        s.skipRead = !s.skipRead;
        engine().TraceEvent("skip").Field("mode", "read").Field("on", s.skipRead);
        // Skipping starts as the menu closes.
        if (s.skipRead) {
            show(View::Story);
            return;
        }
        break;
    case Entry::Backlog:
        show(View::Story);
        openBacklog();
        return;
    case Entry::FullScreen:
        if (s.toggleFullscreen) s.toggleFullscreen();
        break;
    case Entry::Quit:
        if (s.confirmQuit)
            askQuit();
        else
            engine().application().Quit();
        return;
    case Entry::Back:
    case Entry::Count:
        show(View::Story);
        return;
    }
    refresh();
}

// Left (-1) or right (+1) on the entry under the cursor; past either end a
// value comes round to the other.
void ReaderControls::change(int32_t direction) {
    if (view_ == View::Confirm) {
        moveCursor(direction);
        return;
    }
    ReaderSettings& settings = session_->settings;
    Entry entry = static_cast<Entry>(cursor_);
    if (entry == Entry::TextSpeed) {
        // The speeds in order, instant the fastest.
        std::vector<float> speeds(std::begin(TextSpeeds), std::end(TextSpeeds));
        speeds.push_back(InstantTextSpeed);
        auto at = std::find(speeds.begin(), speeds.end(), settings.textSpeed);
        int32_t i = at == speeds.end() ? 1 : static_cast<int32_t>(at - speeds.begin());
        int32_t n = static_cast<int32_t>(speeds.size());
        setSpeed(speeds[static_cast<size_t>((i + direction + n) % n)]);
    } else if (entry == Entry::BgmVolume || entry == Entry::SeVolume) {
        int32_t& value = entry == Entry::BgmVolume ? settings.bgmVolume : settings.seVolume;
        int32_t next = value + direction * VolumeStep;
        if (next > 100) next = 0;
        if (next < 0) next = 100;
        setVolumes(entry == Entry::BgmVolume ? next : settings.bgmVolume,
                   entry == Entry::SeVolume ? next : settings.seVolume);
    } else {
        return;
    }
    engine().TraceEvent("menu").Field("op", "change").Field("entry", EntryName(entry));
    refresh();
}

void ReaderControls::openBacklog() {
    noteScreens();
    backlogShown_ = session_->backlog;
    if (!(session_->latest.upper.empty() && session_->latest.lower.empty()) &&
        (backlogShown_.empty() || !(backlogShown_.back() == session_->latest)))
        backlogShown_.push_back(session_->latest);
    backlogPage_ = backlogShown_.empty() ? 0 : backlogShown_.size() - 1;
    view_ = View::Backlog;
    setHold(false);
    engine()
        .TraceEvent("backlog")
        .Field("op", "open")
        .Field("page", static_cast<int32_t>(backlogPage_))
        .Field("pages", static_cast<int32_t>(backlogShown_.size()));
    refresh();
}

// Older (-1) or newer (+1); newer than the newest closes the backlog.
void ReaderControls::backlogStep(int32_t by) {
    if (by > 0 && backlogPage_ + 1 >= backlogShown_.size()) {
        show(View::Story);
        return;
    }
    if (by < 0 && backlogPage_ == 0) return;
    backlogPage_ = by < 0 ? backlogPage_ - 1 : backlogPage_ + 1;
    engine()
        .TraceEvent("backlog")
        .Field("op", "page")
        .Field("page", static_cast<int32_t>(backlogPage_))
        .Field("pages", static_cast<int32_t>(backlogShown_.size()));
    refresh();
}

void ReaderControls::askQuit() {
    view_ = View::Story;
    show(View::Confirm);
    cursor_ = 1; // "no" first: a stray key does not end the game
    engine().TraceEvent("confirm").Field("op", "open");
    refresh();
}

void ReaderControls::answerQuit(bool yes) {
    engine().TraceEvent("confirm").Field("op", yes ? "yes" : "no");
    if (yes) {
        engine().application().Quit();
        return;
    }
    show(View::Story);
}

void ReaderControls::refresh() {
    if (!overlay_) return;
    overlay_->SetActive(view_ != View::Story);
    if (view_ == View::Story) return;
    const ReaderTexts& t = *texts_;
    const ReaderSettings& settings = session_->settings;
    auto onOff = [&](bool on) { return on ? t.on : t.off; };
    std::array<std::string, EntryCount> labels{};
    int32_t count = 0;
    std::string title;
    if (view_ == View::Menu) {
        title = t.menu;
        std::string speed =
            settings.textSpeed == InstantTextSpeed ? t.instant : settings.SpeedName() + "x";
        labels = {t.textSpeed + "　" + speed,
                  t.autoForward + "　" + onOff(session_->autoForward),
                  t.skipRead + "　" + onOff(session_->skipRead),
                  t.backlog,
                  t.bgmVolume + "　" + std::to_string(settings.bgmVolume) + "%",
                  t.seVolume + "　" + std::to_string(settings.seVolume) + "%",
                  t.fullScreen,
                  t.quit,
                  t.back};
        count = EntryCount;
    } else if (view_ == View::Confirm) {
        title = t.quitQuestion;
        labels[0] = t.yes;
        labels[1] = t.no;
        count = 2;
    } else {
        title = t.backlog;
        if (!backlogShown_.empty())
            title += "　" + std::to_string(backlogPage_ + 1) + " / " +
                     std::to_string(backlogShown_.size());
    }
    title_->SetText(u16(title));
    // The backlog's title stands below the screens it shows, the menu's above its entries.
    title_->object().localPosition.y = view_ == View::Backlog ? BacklogTitleY : MenuTitleY;
    if (ImageWidget* cover = overlay_->GetComponent<ImageWidget>())
        cover->SetColor(view_ == View::Backlog ? BacklogCoverColor : CoverColor);
    for (int32_t i = 0; i < EntryCount; ++i) {
        bool shown = i < count;
        entries_[static_cast<size_t>(i)]->SetActive(shown);
        if (!shown) continue;
        entryLabels_[static_cast<size_t>(i)]->SetText(u16(labels[static_cast<size_t>(i)]));
        entryBoxes_[static_cast<size_t>(i)]->SetColor(i == cursor_ ? CursorColor : EntryColor);
    }
    const BacklogPage* page =
        view_ == View::Backlog && !backlogShown_.empty() ? &backlogShown_[backlogPage_] : nullptr;
    screens_[0]->SetText(page ? page->upper : (view_ == View::Backlog ? u16(t.backlogEmpty) : u""));
    screens_[1]->SetText(page ? page->lower : u"");
}

} // namespace tsuzuri
