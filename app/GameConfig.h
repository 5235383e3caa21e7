// The settings of a game folder, from its "game.json". Every key is
// optional; absent keys take the defaults below. An unknown key, a key given
// twice or a value of the wrong type is an error that names the key.
#pragma once

#include "platform/base/Result.h"
#include "platform/services/Resources.h"
#include "platform/services/Renderer.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/TextWidget.h"
#include "text/LineBreakRule.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsuzuri {

struct SceneConfig {
    bool DebugMode = false;
    int32_t StartScriptNumber = 0; // the row the interpreter starts at, 0 to 999
};

// One video advert's keys, issued by the advertising network for the game.
// The API key is a secret: it is never written in full to the log or the trace.
struct AdvertKeys {
    std::string spotId; // decimal digits: 6 for the rewarded advert, 7 for the interstitial
    std::string apiKey; // 40 lowercase hexadecimal digits
};

struct AdvertsConfig {
    AdvertKeys rewarded;
    AdvertKeys interstitial;
    AdSimulation simulation; // the offline network that stands in for a real one
};

// How one screen's text box reads: its line pitch and what is drawn behind
// its glyphs. The defaults draw nothing behind them and keep the font's own
// line height, so that every line and icon stands where it always has.
struct TextBoxLook {
    // Baseline to baseline, in multiples of the font size (1.6 suits
    // Japanese); 0 keeps the font's own line height.
    float linePitch = 0;
    TextBacking backing;
};

struct GameConfig {
    // Bounds of what a game can use, checked before anything is built:
    // the file's size, and the names of each clip list (the BGM and SE
    // tables address 20 and 30 clips).
    static constexpr size_t MaxFileBytes = 1 << 20;
    static constexpr size_t MaxClipListNames = 4096;

    // The game's own name for its files outside its folder (store, window
    // size, reader settings): 1 to 64 of [A-Za-z0-9._-], starting with a
    // letter or digit. Empty: made from the folder's path (GamePaths.h).
    std::string id;
    std::string title = "Tsuzuri";
    std::map<std::string, SceneConfig> scenes; // by scene name: "title", "main", "ticket"
    int32_t MaxSE = 10;
    std::optional<std::vector<std::string>> BGMList; // absent: every clip under Sound/bgm
    std::optional<std::vector<std::string>> SEList;  // absent: every clip under Sound/se
    std::string SnapName = "ScreenShot";
    float BlinkPeriod = 3.0f;    // radians per second of the smooth blink
    float BlinkDispTime = 0.25f; // seconds between switches of the on-and-off blink
    std::string font; // a font file in the game folder or a family name; empty: found by the system
    // How a background picture fills its screen, for every row of the
    // background table that does not say (its third field).
    PictureFit pictureFit = PictureFit::Stretch;
    AdvertsConfig adverts;
    // "textBox": the upper and the lower screen's, by screen number.
    TextBoxLook textBox[2];
    // Closing the window or the menu's quit asks first; absent: on for the
    // window, off headless.
    std::optional<bool> confirmQuit;
    // The reader's menu language, "ja" or "en"; empty: the story's Language flag.
    std::string readerLanguage;
    // How the scenario texts are kept from breaking lines at the wrong
    // characters: "basic" ("。" and "、", the default) or "japanese".
    LineBreakRule lineBreakRule = LineBreakRule::Basic;
    // Every wait for a press shows the end-of-page icon (see ScenarioManager::pressCues).
    bool pressCues = false;
    // How the data tables are written; a table that is valid UTF-8 is read as such either way.
    TableEncoding encoding = TableEncoding::Utf8;

    // The settings of `sceneName`, or the defaults.
    SceneConfig Scene(const std::string& sceneName) const;

    // Reads "game.json" of `gameDir`, confined to the folder like every
    // resource; a missing file gives the defaults. Failures read
    // "game.json: what", naming the key at fault.
    static Result<GameConfig> Load(const std::filesystem::path& gameDir);
    static Result<GameConfig> Parse(std::string_view json);
};

} // namespace tsuzuri
