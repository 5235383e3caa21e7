// Input of one frame: keys that went down and on-screen button actions.
// The window and the scripted input file (`--input`) feed the same queue;
// the engine applies a frame's actions, in order, before that frame's steps.
#pragma once

#include "platform/base/Result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

enum class Key : int32_t { UpArrow, DownArrow, Space, F12, Back, Count };

enum class InputActionKind : int32_t {
    KeyDown,   // a key went down in this frame
    Press,     // an on-screen button is pressed and held from this frame on
    Release,   // the hold ends; the pointer is released on the button, so it is a click
    Tap,       // a press and a release in the same frame
    Cancel,    // the hold ends with the pointer released off the button: no click
    DialogYes, // answers an open native dialog
    DialogNo,
    Quit, // ends the application
    // A reader control outside the story (`reader` names it: "go", "menu",
    // "hold:on", ...): the reader's own layer maps it onto the story's
    // buttons or a reader feature; it never reaches the scene as a key.
    Reader,
};

// The reader controls an input file or the window may send, by name.
// "close" is the window's close button, which may ask for confirmation,
// where "quit" ends the run at once.
inline constexpr std::string_view ReaderActionNames[] = {
    "go",       "wheel:up",  "wheel:down", "hold:on", "hold:off", "skip:on",      "skip:off",
    "skipread", "auto",      "hide",       "menu",    "backlog",  "close",        "left",
    "right",    "speed:0.5", "speed:1",    "speed:2", "speed:4",  "speed:instant"};

struct InputAction {
    InputActionKind kind = InputActionKind::KeyDown;
    Key key = Key::Count;
    std::string button; // the on-screen button's input name
    std::string reader; // a reader control's name ("go", "volume:bgm:50", ...)
    std::string text;   // as written, for the trace: "key:up", "press:select", ...

    // The game's keys and on-screen buttons reach the scene; dialog answers,
    // quit and the screenshot key are the reader's own and always pass.
    bool ReachesScene() const {
        if (kind == InputActionKind::KeyDown) return key != Key::F12;
        return kind == InputActionKind::Press || kind == InputActionKind::Release ||
               kind == InputActionKind::Tap;
    }
};

// True for the name of a reader control: one of ReaderActionNames, or a
// master volume "volume:bgm:N" / "volume:se:N" with N from 0 to 100.
bool IsReaderActionName(std::string_view text);

// Reads one action as written in an input file ("key:up", "tap:select",
// "quit"); `buttons` are the input names of the game's on-screen buttons.
std::optional<InputAction> ParseInputAction(std::string_view text,
                                            std::span<const std::string_view> buttons);

// The actions of a scripted input file, by frame.
class InputScript {
public:
    // One "FRAME ACTION" a line; "#" starts a comment. A malformed line
    // fails with "FILE:LINE: what".
    static Result<InputScript> Parse(std::string_view text, std::string_view fileName,
                                     std::span<const std::string_view> buttons);

    // Appends the actions of `frame`, in file order.
    void ActionsFor(uint64_t frame, std::vector<InputAction>& out) const;
    // True when no action is due at or after `frame`.
    bool ExhaustedAfter(uint64_t frame) const;

private:
    struct Entry {
        uint64_t frame;
        InputAction action;
    };
    std::vector<Entry> entries_; // sorted by frame, file order within a frame
};

// What game code asks about the keys of this frame.
class Input {
public:
    bool GetKeyDown(Key key) const { return key < Key::Count && down_[static_cast<size_t>(key)]; }

    void BeginFrame() { down_.fill(false); }
    void SetKeyDown(Key key) {
        if (key < Key::Count) down_[static_cast<size_t>(key)] = true;
    }

private:
    std::array<bool, static_cast<size_t>(Key::Count)> down_{};
};

} // namespace tsuzuri
