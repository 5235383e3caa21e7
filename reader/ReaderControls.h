// The reader's controls and comforts in a scene: one object "Reader", made
// last so that what it shows is drawn over the scene, with the menu, the
// backlog and the quit confirmation as its children.
//
// Every reader input ends on the story's own inputs (the down and select
// buttons' handlers, the held on-screen button) or on a reader feature that
// the story never sees:
//   go            the down button on running text; the select button at a choice
//   wheel:down    the down button (at a choice: the cursor down)
//   wheel:up      opens the backlog
//   hold:on/off   holds the down button (the story's hold-to-speed)
//   skip:on/off   Ctrl held: the hold, and going on at every wait but a choice
//   skipread      going on over pages already read, up to the first unseen
//                 page or a choice
//   auto          auto-forward: a wait ends by itself after AutoBaseSeconds
//                 and AutoSecondsPerCharacter for each character shown
//   hide          the pictures alone until the next input
//   menu, backlog the menu and the backlog over the scene
//   close         the window's close button: asks first when confirmQuit is set
//   speed:S, volume:bgm:N, volume:se:N   the text speed and master volumes
// While the menu, the backlog or the confirmation shows, the keys and the
// on-screen buttons drive it (up and down move, select decides, back goes
// back) and reach nothing else. Each change is its own trace event: hold,
// skip, auto, go, hide, menu, backlog, speed, volume, confirm.
//
// Per frame (after the story's steps): auto-forward and skipping press on
// when the story waits for the reader; the backlog notes the screens' texts.
#pragma once

#include "core/ReaderPace.h"
#include "platform/engine/ReaderTarget.h"
#include "platform/ui/TextWidget.h"
#include "reader/ReaderSession.h"
#include "reader/ReaderTexts.h"

#include <array>
#include <memory>

namespace tsuzuri {

class ActionButton;
class ImageWidget;
class Scene;
class ScenarioManager;
class StoryControl;

class ReaderControls : public ReaderTarget {
    TSUZURI_COMPONENT(ReaderControls)
public:
    // ---- timing and layout ----
    static constexpr float AutoBaseSeconds = 1.0f;          // auto-forward's wait on an empty page
    static constexpr float AutoSecondsPerCharacter = 0.05f; // and for each character shown
    static constexpr float MenuTitleY = 420;                // canvas units, y up from the centre
    static constexpr float BacklogTitleY = -410;            // where the on-screen buttons stand
    static constexpr float MenuFirstY = 340, MenuPitch = 64;
    static constexpr float EntryWidth = 470, EntryHeight = 54;
    static constexpr int32_t VolumeStep = 10; // percent, Left and Right in the menu

    enum class View { Story, Menu, Backlog, Confirm };
    enum class Entry : int32_t {
        TextSpeed,
        Auto,
        SkipRead,
        Backlog,
        BgmVolume,
        SeVolume,
        FullScreen,
        Quit,
        Back,
        Count
    };
    static constexpr int32_t EntryCount = static_cast<int32_t>(Entry::Count);
    static const char* EntryName(Entry entry); // "textSpeed", "auto", ... as traced

    // Makes the object "Reader" with its overlay in `scene`; the texts use `box`.
    static void Build(Scene& scene, std::shared_ptr<ReaderSession> session,
                      const TextBoxSettings& box);

    explicit ReaderControls(std::shared_ptr<ReaderSession> session)
        : session_(std::move(session)) {}

    void Awake() override;
    void Update() override;

    // ReaderTarget.
    void OnReaderAction(const InputAction& action) override;
    bool Intercept(const InputAction& action) override;

    // The menu's entry `index`, clicked: the cursor goes there and picks it.
    void ClickEntry(int32_t index);

    View view() const { return view_; }
    ReaderSession& session() { return *session_; }
    const ReaderTexts& texts() const { return *texts_; }

    // ReaderPace, through ReaderPacer.
    float TypingPause(float pause) const;
    void PageStarting(int32_t screenNum, int32_t pageNum, bool choice);

private:
    // Story view.
    bool waitingForReader() const;
    bool atPlayerChoice() const;
    void goOn(const char* by);
    void pressDown();
    bool skipping() const { return session_->skipHeld || session_->skipRead; }
    void setHold(bool on);
    void stopSkipRead(const char* reason, int32_t page);
    void noteScreens();
    int32_t shownCharacters() const;
    void setSpeed(float speed);
    void setVolumes(int32_t bgm, int32_t se);
    void applyVolumes();
    void setHidden(bool hidden);

    // Views over the story.
    void show(View view);
    void moveCursor(int32_t by);
    void pick();
    void change(int32_t direction);
    void openBacklog();
    void backlogStep(int32_t by);
    void askQuit();
    void answerQuit(bool yes);
    void refresh(); // the overlay's widgets for the view

    std::shared_ptr<ReaderSession> session_;
    const ReaderTexts* texts_ = &ReaderTexts::Japanese();
    ComponentRef<ScenarioManager> display_;
    ComponentRef<StoryControl> story_;
    ComponentRef<ActionButton> down_;
    View view_ = View::Story;
    int32_t cursor_ = 0;
    size_t backlogPage_ = 0;
    std::deque<BacklogPage> backlogShown_; // the backlog as opened, the screens as they stand last
    float waited_ = 0;                     // seconds the story has waited for the reader
    bool holdBySkip_ = false;
    int32_t unseenPage_ = -1; // the last page started, when it had not been read before

    // The overlay.
    Object* overlay_ = nullptr;
    TextWidget* title_ = nullptr;
    std::array<TextWidget*, 2> screens_{};
    std::array<ImageWidget*, EntryCount> entryBoxes_{};
    std::array<TextWidget*, EntryCount> entryLabels_{};
    std::array<Object*, EntryCount> entries_{};
};

// The display's side of the reader, on the same object.
class ReaderPacer : public ReaderPace {
    TSUZURI_COMPONENT(ReaderPacer)
public:
    explicit ReaderPacer(ReaderControls& controls) : controls_(controls) {}
    float TypingPause(float pause) const override { return controls_.TypingPause(pause); }
    void PageStarting(int32_t screenNum, int32_t pageNum, bool choice) override {
        controls_.PageStarting(screenNum, pageNum, choice);
    }

private:
    ReaderControls& controls_;
};

} // namespace tsuzuri
