/*
 * Turns text into input actions and hands them out by frame. InputScript::Parse() cuts a script
 * into lines and gives the action part of each to ParseInputAction(), which tries keys, fixed
 * words, reader controls and button verbs in that order. The first bad line ends the parse with an
 * error. The entries are sorted by frame at the end, and both ActionsFor() and ExhaustedAfter()
 * depend on that order.
 */
#include "platform/services/Input.h"

#include <algorithm>
#include <charconv>

namespace tsuzuri {

bool IsReaderActionName(std::string_view text) {
    for (std::string_view name : ReaderActionNames)
        if (text == name) return true;
    // A master volume in percent: volume:bgm:N and volume:se:N, N from 0 to 100.
    for (std::string_view prefix :
         {std::string_view("volume:bgm:"), std::string_view("volume:se:")}) {
        if (!text.starts_with(prefix)) continue;
        std::string_view digits = text.substr(prefix.size());
        int value = -1;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole rest must be a number: "volume:se:50" passes, while "volume:se:",
        // "volume:se:5x" and "volume:se:101" fail. The length limit also turns away padded forms
        // such as "0050", though "050" is accepted.
        return !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() &&
               value >= 0 && value <= 100 && digits.size() <= 3;
    }
    return false;
}

std::optional<InputAction> ParseInputAction(std::string_view text,
                                            std::span<const std::string_view> buttons) {
    InputAction action;
    action.text = std::string(text);
    struct KeyName {
        std::string_view name;
        Key key;
    };
    static constexpr KeyName keys[] = {{"key:up", Key::UpArrow},
                                       {"key:down", Key::DownArrow},
                                       {"key:space", Key::Space},
                                       {"key:f12", Key::F12},
                                       {"key:back", Key::Back}};
    for (const KeyName& k : keys) {
        if (text == k.name) {
            action.kind = InputActionKind::KeyDown;
            action.key = k.key;
            return action;
        }
    }
    if (text == "dialog:yes")
        action.kind = InputActionKind::DialogYes;
    else if (text == "dialog:no")
        action.kind = InputActionKind::DialogNo;
    else if (text == "quit")
        action.kind = InputActionKind::Quit;
    else if (IsReaderActionName(text)) {
        action.kind = InputActionKind::Reader;
        action.reader = std::string(text);
    } else {
        struct ButtonVerb {
            std::string_view prefix;
            InputActionKind kind;
        };
        static constexpr ButtonVerb verbs[] = {{"press:", InputActionKind::Press},
                                               {"release:", InputActionKind::Release},
                                               {"tap:", InputActionKind::Tap}};
        for (const ButtonVerb& verb : verbs) {
            if (!text.starts_with(verb.prefix)) continue;
            std::string_view button = text.substr(verb.prefix.size());
            // A verb with a button the game doesn't have is refused here, so a misspelt name stops
            // the script from loading instead of becoming an action for no button.
            if (std::find(buttons.begin(), buttons.end(), button) == buttons.end())
                return std::nullopt;
            action.kind = verb.kind;
            action.button = std::string(button);
            return action;
        }
        return std::nullopt;
    }
    return action;
}

// Dropping '\r' as well lets scripts with CRLF line ends parse like those with plain ones.
static std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

Result<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName,
                                       std::span<const std::string_view> buttons) {
    InputScript script;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line end; the text then becomes empty and the loop stops after
        // this pass.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;

        auto fail = [&](const std::string& what) {
            return Fail(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + what);
        };
        size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos)
            return fail("expected FRAME ACTION, got '" + std::string(line) + "'");
        std::string_view frameText = line.substr(0, space);
        // Only the first blank was used to split, so with "12   quit" the rest still starts with
        // blanks and needs another trim.
        std::string_view actionText = trim(line.substr(space + 1));
        uint64_t frame = 0;
        auto [ptr, ec] =
            std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        // On overflow from_chars still moves ptr past all the digits. A number that is merely too
        // large therefore ends at the end of the text, while digits followed by letters fall to
        // the next check.
        if (ec == std::errc::result_out_of_range && ptr == frameText.data() + frameText.size())
            return fail(std::string("frame ").append(frameText).append(
                " is out of range (at most 18446744073709551615)"));
        // The check of ptr catches "12x", which from_chars reads as 12 without an error.
        if (ec != std::errc() || ptr != frameText.data() + frameText.size())
            return fail(std::string("'").append(frameText).append("' is not a frame number"));
        std::optional<InputAction> action = ParseInputAction(actionText, buttons);
        if (!action) return fail(std::string("unknown action '").append(actionText).append("'"));
        script.entries_.push_back({frame, std::move(*action)});
    }
    // The sort has to be stable: a press and a release written for the same frame must keep their
    // order in the file.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    return script;
}

void InputScript::ActionsFor(uint64_t frame, std::vector<InputAction>& out) const {
    // With entries at frames 3, 5, 5 and 9, asking for 5 lands on the first 5 and the loop adds
    // both; asking for 4 also lands there but adds nothing.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), frame,
                               [](const Entry& e, uint64_t f) { return e.frame < f; });
    for (; it != entries_.end() && it->frame == frame; ++it)
        out.push_back(it->action);
}

bool InputScript::ExhaustedAfter(uint64_t frame) const {
    // The last entry has the highest frame after the sort. If that is 9, the result is false for
    // frame 9, whose action is still due, and true from 10 on.
    return entries_.empty() || entries_.back().frame < frame;
}

} // namespace tsuzuri
