// Where things stand on the canvas and what the scene's objects are called:
// the one table of names, paths and geometry that the scenes build and the
// components look up.
//
// Canvas units are pixels of a 540 x 960 canvas, with the origin at each
// object's parent centre and y up. Each screen's text box is 470 wide, so its
// left edge stands at -235 and the choice cursor at -247.5 just left of it;
// at 24 pixels a line holds 19 full-width characters. The drawing reads
// these places from the objects, so nothing else holds a position.
#pragma once

#include "platform/base/Color.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsuzuri::GameLayout {

// ---- canvas geometry ----
inline constexpr int32_t CanvasWidth = 540, CanvasHeight = 960;
inline constexpr float ScreenWidth = 540, ScreenHeight = 400;
inline constexpr float ScreenUpY = 260, ScreenDownY = -160;
inline constexpr float TextWidth = 470, TextHeight = 360;
inline constexpr int32_t FontSize = 24;
inline constexpr float IconSize = 24;
inline constexpr float DebugTextHeight = 40;
inline constexpr float ButtonY = -410, ButtonWidth = 150, ButtonHeight = 80;
inline constexpr float ButtonUpX = -170, ButtonDownX = 0, ButtonSelectX = 170;
inline constexpr float ButtonAdX = 0, ButtonAdY = -320; // the ticket scene's advert button
inline constexpr float SliderWidth = 400, SliderHeight = 24, SliderY = 0; // the start-up bar
// The ticket scene's menu: its cursor stands at fixed places of the lower
// text box (x -247.5, y 72, 27, -18), one a line 45 units apart, so that box
// is laid out with that line pitch and its first line centred on y 72.
inline constexpr float TicketFirstEntryY = 72, TicketLinePitch = 45;

// ---- colours of what the scenes draw besides pictures and texts ----
inline constexpr Color ClearColor = {0, 0, 0, 1};
inline constexpr Color ButtonColor = {1, 1, 1, 0.25f};
inline constexpr Color SliderBackColor = {0.25f, 0.25f, 0.25f, 1};
inline constexpr Color SliderFillColor = {1, 1, 1, 1};
inline constexpr Color AdvertColor = {0.1f, 0.1f, 0.15f, 1}; // a video advert's screen

// ---- the on-screen buttons: where each stands and what it shows ----
struct ButtonPlace {
    const char* object; // object name
    const char* input;  // input name of --input
    float x, y;         // centre, canvas units
    bool holdable;      // holding it speeds the story up
    const char16_t* label;
};

// ---- object names and paths ----
inline constexpr const char* Canvas = "Canvas";
inline constexpr const char* ScreenNames[] = {"Screen_Up", "Screen_Down"};
inline constexpr const char* ScreenPaths[] = {"Canvas/Screen_Up", "Canvas/Screen_Down"};
inline constexpr const char* TextPaths[] = {"Canvas/Screen_Up/Text", "Canvas/Screen_Down/Text"};
inline constexpr const char* IconPaths[] = {"Canvas/Screen_Up/Text/Icon",
                                            "Canvas/Screen_Down/Text/Icon"};
inline constexpr const char* ImagePaths[] = {"Canvas/Screen_Up/Image", "Canvas/Screen_Down/Image"};
inline constexpr const char* DebugTextPath = "Canvas/Screen_Down/Debug_Text";

// ---- on-screen buttons: object names and the input names of --input ----
inline constexpr const char* ButtonUp = "Button_Up";
inline constexpr const char* ButtonDown = "Button_Down";
inline constexpr const char* ButtonSelect = "Button_Select";
inline constexpr const char* ButtonAd = "Button_Ad";
inline constexpr const char* AdvertScreen = "AdvertScreen"; // a video advert's screen, drawn last
inline constexpr std::string_view InputButtons[] = {"up", "down", "select", "ad"};
inline constexpr ButtonPlace StoryButtons[] = {
    {ButtonUp, "up", ButtonUpX, ButtonY, true, u"▲"},
    {ButtonDown, "down", ButtonDownX, ButtonY, true, u"▼"},
    {ButtonSelect, "select", ButtonSelectX, ButtonY, false, u"決定"},
};
// The ticket scene's: none speeds anything up; the advert button above them.
inline constexpr ButtonPlace TicketButtons[] = {
    {ButtonUp, "up", ButtonUpX, ButtonY, false, u"▲"},
    {ButtonDown, "down", ButtonDownX, ButtonY, false, u"▼"},
    {ButtonSelect, "select", ButtonSelectX, ButtonY, false, u"決定"},
    {ButtonAd, "ad", ButtonAdX, ButtonAdY, false, u"広告"},
};

// ---- scene names ----
inline constexpr const char* StartupScene = "startup"; // the first: a bar while the title loads
inline constexpr const char* TitleScene = "title";
inline constexpr const char* MainScene = "main"; // the story
inline constexpr const char* TicketScene = "ticket";
inline constexpr const char* SliderName = "Slider"; // the start-up scene's progress bar

// ---- the story's tables ----
// The resource path of chapter `chapter`'s script (0 to 5): "Csv/script/script1".
inline std::string ChapterScriptPath(int32_t chapter) {
    return "Csv/script/script" + std::to_string(chapter);
}

} // namespace tsuzuri::GameLayout
