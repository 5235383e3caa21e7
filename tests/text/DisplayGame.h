// A test game for the text display: scenario rows and a chapter-1 script
// written by the test, and readers for what the screens showed.
#pragma once

#include "core/GameLayout.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Object.h"
#include "platform/ui/TextWidget.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/TestGame.h"
#include "text/ScenarioManager.h"

#include <string>
#include <vector>

namespace tsuzuri::testing {

// Command slots of the screen set-up commands.
enum DisplayCmd { SetActiveScreen = 6, ClearScreenText = 7, SetTextColor = 8, SetTextAlign = 9 };

// A scenario row: number, upper kind and text, lower kind and text.
inline std::string Page(int upKind, const std::string& up, int downKind, const std::string& down,
                        int num = 0) {
    return std::to_string(num) + "," + std::to_string(upKind) + "," + up + "," +
           std::to_string(downKind) + "," + down;
}

// `count` copies of one character.
inline std::string Repeat(const std::string& character, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += character;
    return out;
}

// A parked row: a click wait, which no test input ends.
inline const std::string Park = Csv({.cmd = WaitClick});

struct Shown {
    int frame;
    std::string text;
};

class DisplayGame : public TestGame {
public:
    // The icons' pictures exist (a sprite without a file is none); nothing decodes them.
    DisplayGame() {
        for (const char* icon : {"icon_page", "icon_arrow"})
            dir.Write(std::string("Image/icon/") + icon + ".png", "picture");
    }
    // Lines of the scenario table, each ended by a line feed.
    void WriteScenario(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        dir.Write("Csv/scenario/scenario.csv", text);
    }
    void SetInput(const std::string& lines) {
        input = *InputScript::Parse(lines, "input", GameLayout::InputButtons);
    }

    ScenarioManager& display() {
        return *engine().Find("ScenarioManager")->GetComponent<ScenarioManager>();
    }
    TextWidget& text(int screen) {
        return *engine()
                    .Find(screen == 0 ? "Canvas/Screen_Up/Text" : "Canvas/Screen_Down/Text")
                    ->GetComponent<TextWidget>();
    }
    Object& icon(int screen) {
        return *engine().Find(screen == 0 ? "Canvas/Screen_Up/Text/Icon"
                                          : "Canvas/Screen_Down/Text/Icon");
    }

    // Every text a screen's widget got, in order.
    std::vector<Shown> Texts(int screen) {
        std::vector<Shown> shown;
        for (const auto& line : Trace("text"))
            if (line["screen"] == screen) shown.push_back({line["frame"], line["text"]});
        return shown;
    }
    // The frame at which each leading part of `page` (1, 2, ... characters) was first shown.
    std::vector<int> TypingFrames(int screen, const std::u16string& page) {
        std::vector<Shown> shown = Texts(screen);
        std::vector<int> frames;
        for (size_t n = 1; n <= page.size(); ++n) {
            std::string prefix = Utf16ToUtf8(page.substr(0, n));
            int frame = -1;
            for (const Shown& s : shown)
                if (s.text == prefix) {
                    frame = s.frame;
                    break;
                }
            frames.push_back(frame);
        }
        return frames;
    }
    std::vector<nlohmann::json> Icons(int screen) {
        std::vector<nlohmann::json> icons;
        for (auto& line : Trace("icon"))
            if (line["screen"] == screen) icons.push_back(std::move(line));
        return icons;
    }
    // The script rows that ran, in order.
    std::vector<int> Rows() {
        std::vector<int> rows;
        for (const auto& line : Trace("row"))
            rows.push_back(line["index"]);
        return rows;
    }
    // The frame at which script row `index` first ran, or -1.
    int RowFrame(int index) {
        for (const auto& line : Trace("row"))
            if (line["index"] == index) return line["frame"];
        return -1;
    }
    // Log lines of the text display about a page.
    std::vector<std::string> PageProblems() {
        std::vector<std::string> lines;
        for (const LogLine& line : logs)
            if (line.message.find("scenario page") != std::string::npos)
                lines.push_back(line.message);
        return lines;
    }
};

// The centre of character `index` of `text` laid out in `widget`'s box, in
// the widget's local units.
inline Vector3 CharCentre(TextWidget& widget, std::u16string_view text, int index) {
    TextGenerator layout;
    layout.Populate(text, widget.Settings(), Color32{});
    const TextVertex& a = layout.verts()[static_cast<size_t>(4 * index)];
    const TextVertex& b = layout.verts()[static_cast<size_t>(4 * index + 2)];
    const float ppu = widget.boxSettings().pixelsPerUnit;
    return {(a.x + b.x) / 2 / ppu, (a.y + b.y) / 2 / ppu, 0};
}

} // namespace tsuzuri::testing
