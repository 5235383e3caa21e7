// The background image of each of the two screens, and the background table
// that names the pictures. Requests show an image at once, hide it at once,
// fade one in or fade the current one out; each is carried out by a display
// routine, and a fade keeps its screen busy (`IsDuringDisplay`) until it ends.
// A request for a busy screen is dropped. While either on-screen button is
// held, fades run `LongTapSpeedRate` times faster.
//
// Phases: at creation it loads the table "Csv/data/bg", binds the screens'
// image widgets and finds the two buttons; requests come from the script's
// per-frame step; fade steps run in the routine phase, one a frame.
//
// Errors: a malformed table row (an empty row, a row without a name field, a
// first field that is not a number) is reported as "FILE:LINE: row K: what"
// and ends the reading there, as in every table; a row with an empty name
// is reported and left out; rows past the 100th are not loaded. A screen other
// than 0 and 1 is reported and the request ignored. An image number outside
// 0 to 99, a row that did not load, a missing table or a missing picture is
// reported once and the screen is given no picture; the request goes on, so
// a fade still takes its time. A negative fade time is reported and taken
// as 0.
#pragma once

#include "core/GameManager.h"
#include "platform/engine/Component.h"
#include "platform/services/Renderer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tsuzuri {

class ActionButton;
class ImageWidget;

class GraphicManager : public Component {
    TSUZURI_COMPONENT(GraphicManager)
public:
    // ---- constants ----
    static constexpr int32_t DataNumMax = 100; // rows of the background table
    // A held button makes each fade step this many times larger (as it speeds
    // up the script's timed waits).
    static constexpr float LongTapSpeedRate = 5.0f;
    static constexpr const char* GraphicTablePath = "Csv/data/bg";
    static constexpr const char* ImageFolder = "Image/bg/"; // a picture's path is this and its name

    // ---- data model ----
    // One row of the background table.
    struct GraphicData {
        int32_t num = 0; // the author's row number; never used for lookup
        // The picture's name under `ImageFolder`, as written; absent for a row that did not load.
        std::optional<std::string> fileName;
        // How the picture fills its screen, when the row says (its third
        // field: "stretch", "fill" or "fit"); otherwise `pictureFit`.
        std::optional<PictureFit> fit;
        std::string fitField; // the third field as written, empty when there is none
    };

    // The kind of a display request.
    enum class DispType : int32_t { Normal = 0, Hidden = 1, FadeIn = 2, FadeOut = 3 };

    struct ScreenStatus {
        ComponentRef<ImageWidget> screenImage;
        RoutineHandle runRoutine;   // the last display routine started for the screen
        bool dispFlag = false;      // an image was shown or faded in; nothing reads it
        bool duringDisplay = false; // a fade runs: the screen is busy
    };

    // Image number k is row k of the table text, counting from 0.
    std::array<GraphicData, DataNumMax> graphicData;
    // How a picture whose row does not say fills its screen (game.json's "pictureFit").
    PictureFit pictureFit = PictureFit::Stretch;
    std::array<ScreenStatus, GameManager::ScreenNum> screenStatus;
    ComponentRef<ActionButton> actionButton_up, actionButton_down;

    // ---- frame phases ----
    void Awake() override;

    // ---- loading ----
    // Fills `graphicData` from the table text at `path` ("Csv/data/bg").
    void LoadGraphicDataCsv(std::string_view path);

    // ---- requests (screen 0 or 1, image 0 to 99, fade time in seconds) ----
    void DispImage(int32_t screenNum, int32_t imageNum); // at once, full opacity
    void HideImage(int32_t screenNum);                   // at once; picture and colour stay
    void FadeInImage(int32_t screenNum, int32_t imageNum, float fadeTime); // from transparent
    void FadeOutImage(int32_t screenNum, float fadeTime); // the current image, to transparent
    // True while that screen's image fades; false for a screen other than 0 and 1.
    bool IsDuringDisplay(int32_t screenNum) const;

private:
    // Made suspended; the request starts it, which runs its first step at once.
    Routine DrawGraphicImage(int32_t screenNum, std::string imageStr, PictureFit fit,
                             DispType dispType, float fadeTime);
    void initScreenData();
    void initScreenStatus(int32_t screenNum);
    void stopRunRoutine(RoutineHandle& routine);

    // Steps shared by the four requests.
    bool acceptRequest(int32_t screenNum, const char* request) const;
    std::string imageName(int32_t imageNum, int32_t screenNum, const char* request);
    PictureFit fitOf(int32_t imageNum) const;
    float fadeTimeOf(float fadeTime, int32_t screenNum, const char* request);
    void startDisplay(int32_t screenNum, std::string imageStr, PictureFit fit, DispType dispType,
                      float fadeTime);

    // Steps of the display routine.
    bool isLongTap() const;
    float fadeStep(float fadeTime) const; // change of alpha per step: frame time / fade time
    void setPicture(int32_t screenNum, const std::string& imageStr, PictureFit fit);
    void setAlpha(int32_t screenNum, float alpha); // the colour is always white
    void setEnabled(int32_t screenNum, bool enabled);
    std::string requesterOf(const std::string& imageStr) const;

    std::string tablePath_ = GraphicTablePath;  // the loaded table's resource path
    std::string tableFile_ = "Csv/data/bg.csv"; // and its file, for messages
    bool tableMissing_ = false;
    int32_t tableRows_ = 0;            // rows in the table text, loaded or not
    int32_t tableFaultRow_ = -1;       // the row whose fault ended the reading, or -1
    std::set<int32_t> reportedImages_; // image numbers already reported as unusable
};

} // namespace tsuzuri
