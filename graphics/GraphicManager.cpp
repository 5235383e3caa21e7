/*
 * Turns requests into routines that drive each screen's image widget. A request passes the screen
 * check, has its image number resolved to a name and a fit through the loaded table, and then
 * starts one routine for its screen. Requests and routines meet in the screen's status: a fade
 * holds `duringDisplay` from its first step to its end, and that flag turns later requests away.
 * `Awake` has to run before the first request, because it fills the table and binds the widgets
 * and buttons used here.
 */
#include "graphics/GraphicManager.h"

#include "core/ActionButton.h"
#include "core/GameLayout.h"
#include "graphics/GraphicTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/services/Trace.h"
#include "platform/ui/ImageWidget.h"

#include <algorithm>
#include <limits>

namespace tsuzuri {

// ---- start-up ----

void GraphicManager::Awake() {
    LoadGraphicDataCsv(GraphicTablePath);
    initScreenData();
    Engine& e = engine();
    for (auto [button, name] : {std::pair{&actionButton_up, GameLayout::ButtonUp},
                                std::pair{&actionButton_down, GameLayout::ButtonDown}}) {
        *button = e.RequireComponent<ActionButton>("GraphicManager", name);
    }
}

void GraphicManager::initScreenData() {
    Engine& e = engine();
    for (int32_t screen = 0; screen < GameManager::ScreenNum; ++screen) {
        const char* path = GameLayout::ImagePaths[screen];
        screenStatus[static_cast<size_t>(screen)].screenImage =
            e.RequireComponent<ImageWidget>("GraphicManager", path);
        initScreenStatus(screen);
    }
}

void GraphicManager::initScreenStatus(int32_t screenNum) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    ss.dispFlag = false;
    ss.duringDisplay = false;
}

// ---- loading ----

void GraphicManager::LoadGraphicDataCsv(std::string_view path) {
    Engine& e = engine();
    tablePath_ = std::string(path);
    tableFile_ = tablePath_ + ".csv";
    // The state is reset before the load, so both early returns below leave a table without names
    // that is marked missing. A file that fails to load is therefore treated by `imageName` like
    // one that is absent.
    tableMissing_ = true;
    graphicData.fill(GraphicData{});
    tableRows_ = 0;
    tableFaultRow_ = -1;
    Result<std::optional<TextFile>> loaded = e.resources().LoadText(path);
    if (!loaded) {
        e.log().Error(loaded.error() + "; no background can be shown");
        return;
    }
    // A game without backgrounds needs no table: its absence is reported
    // only when an image is asked for.
    if (!*loaded) return;
    tableMissing_ = false;
    // The name of the file actually read replaces the assumed .csv name, so later messages point
    // at the right file.
    tableFile_ = (*loaded)->fileName;
    GraphicTableLoad load = LoadGraphicTable(std::move((*loaded)->text), tableFile_, e.log(),
                                             graphicData, e.resources().tableEncoding());
    tableRows_ = load.rows;
    tableFaultRow_ = load.faultRow;
}

// ---- requests ----

void GraphicManager::DispImage(int32_t screenNum, int32_t imageNum) {
    // Acceptance comes before the look-up, so a request dropped by a busy screen does not report
    // its image or use up that image's single report. It also proves `screenNum` in range before
    // it is used as an index.
    if (!acceptRequest(screenNum, "DispImage")) return;
    startDisplay(screenNum, imageName(imageNum, screenNum, "DispImage"), fitOf(imageNum),
                 DispType::Normal, 0);
}

void GraphicManager::HideImage(int32_t screenNum) {
    if (!acceptRequest(screenNum, "HideImage")) return;
    // The routine ignores name and fit for this kind, so the empty name does not clear the
    // widget's picture.
    startDisplay(screenNum, "", pictureFit, DispType::Hidden, 0);
}

void GraphicManager::FadeInImage(int32_t screenNum, int32_t imageNum, float fadeTime) {
    if (!acceptRequest(screenNum, "FadeInImage")) return;
    float time = fadeTimeOf(fadeTime, screenNum, "FadeInImage");
    startDisplay(screenNum, imageName(imageNum, screenNum, "FadeInImage"), fitOf(imageNum),
                 DispType::FadeIn, time);
}

void GraphicManager::FadeOutImage(int32_t screenNum, float fadeTime) {
    if (!acceptRequest(screenNum, "FadeOutImage")) return;
    startDisplay(screenNum, "", pictureFit, DispType::FadeOut,
                 fadeTimeOf(fadeTime, screenNum, "FadeOutImage"));
}

bool GraphicManager::IsDuringDisplay(int32_t screenNum) const {
    if (screenNum < 0 || screenNum >= GameManager::ScreenNum) return false;
    return screenStatus[static_cast<size_t>(screenNum)].duringDisplay;
}

// A screen other than 0 and 1 is reported; a busy screen drops the request
// without a word.
bool GraphicManager::acceptRequest(int32_t screenNum, const char* request) const {
    if (screenNum < 0 || screenNum >= GameManager::ScreenNum) {
        engine().log().Error(std::string(request) + ": screen " + std::to_string(screenNum) +
                             " is neither 0 nor 1; the request is ignored");
        return false;
    }
    return !screenStatus[static_cast<size_t>(screenNum)].duringDisplay;
}

// The name of image `imageNum`, or empty (no picture) when it has none; the
// reason is reported once per image number, and a missing table once.
std::string GraphicManager::imageName(int32_t imageNum, int32_t screenNum, const char* request) {
    std::string why;
    int32_t reportKey = imageNum;
    if (imageNum < 0 || imageNum >= DataNumMax) {
        why = "is outside the background table (0 to 99)";
    } else if (const auto& name = graphicData[static_cast<size_t>(imageNum)].fileName) {
        return *name;
    } else if (tableMissing_) {
        why = "has no picture: the background table " + tablePath_ +
              " is missing (looked for .csv and .txt), so no image has one";
        reportKey = DataNumMax; // every number fails alike: one line says it for all
    } else if (imageNum >= tableRows_) {
        why = "has no picture: " + tableFile_ + " has " + std::to_string(tableRows_) + " rows";
    } else if (tableFaultRow_ >= 0 && imageNum > tableFaultRow_) {
        why = "has no picture: the reading of " + tableFile_ + " ended at its line " +
              std::to_string(tableFaultRow_ + 1) + " (see the error above)";
    } else {
        why = "has no picture: its row, " + tableFile_ + ":" + std::to_string(imageNum + 1) +
              ", did not load (see the error above)";
    }
    // `insert` gives true in `second` only for a new key, so a repeated request stays silent but
    // still gets the empty name and goes on without a picture.
    if (reportedImages_.insert(reportKey).second)
        engine().log().Error(std::string(request) + ": image " + std::to_string(imageNum) + " " +
                             why + "; screen " + std::to_string(screenNum) +
                             " is given no picture");
    return "";
}

float GraphicManager::fadeTimeOf(float fadeTime, int32_t screenNum, const char* request) {
    // NaN fails this comparison as well and ends up as 0.
    if (fadeTime >= 0) return fadeTime;
    // A negative time would move alpha away from its end and never finish.
    std::string time;
    AppendJsonNumber(time, fadeTime);
    engine().log().Error(std::string(request) + ": fade time " + time + " on screen " +
                         std::to_string(screenNum) + " is negative; the fade takes a single step");
    return 0;
}

PictureFit GraphicManager::fitOf(int32_t imageNum) const {
    if (imageNum < 0 || imageNum >= DataNumMax) return pictureFit;
    // The default is read at each request, so a changed `pictureFit` applies from the next picture
    // shown, not to the one already on screen.
    return graphicData[static_cast<size_t>(imageNum)].fit.value_or(pictureFit);
}

void GraphicManager::startDisplay(int32_t screenNum, std::string imageStr, PictureFit fit,
                                  DispType dispType, float fadeTime) {
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    stopRunRoutine(ss.runRoutine);
    // The routine's first step runs inside this call. Showing and hiding are thus complete when
    // the request returns, and a fade has already marked its screen busy, so a second request in
    // the same frame is dropped.
    ss.runRoutine =
        StartRoutine(DrawGraphicImage(screenNum, std::move(imageStr), fit, dispType, fadeTime));
}

void GraphicManager::stopRunRoutine(RoutineHandle& routine) {
    if (routine) StopRoutine(routine);
}

// ---- routines ----

Routine GraphicManager::DrawGraphicImage(int32_t screenNum, std::string imageStr, PictureFit fit,
                                         DispType dispType, float fadeTime) {
    // This reference is held across the waits below; it stays valid because `screenStatus` is a
    // fixed array inside the component.
    ScreenStatus& ss = screenStatus[static_cast<size_t>(screenNum)];
    switch (dispType) {
    case DispType::Normal:
        setPicture(screenNum, imageStr, fit);
        // A finished fade-out leaves the widget enabled at alpha 0, so the alpha must be set back
        // to 1 for the picture to be seen.
        setAlpha(screenNum, 1);
        setEnabled(screenNum, true);
        ss.dispFlag = true;
        co_return;
    case DispType::Hidden:
        setEnabled(screenNum, false);
        ss.dispFlag = false;
        co_return;
    case DispType::FadeIn: {
        // Picture and alpha change while the widget is disabled, so the new picture is not enabled
        // with the old opacity.
        setEnabled(screenNum, false);
        setPicture(screenNum, imageStr, fit);
        setAlpha(screenNum, 0);
        setEnabled(screenNum, true);
        ss.duringDisplay = true;
        // Both step sizes are fixed once, from the frame time of the request's frame.
        float alpha = 0;
        float alphaValue = fadeStep(fadeTime);
        float alphaValue_longtap = alphaValue * LongTapSpeedRate;
        while (alpha < 1) {
            // The buttons are read at each step, so pressing or releasing one changes the speed in
            // the middle of a fade. The clamp ends the fade at exactly 1, also for an infinite
            // step.
            alpha = std::min(alpha + (isLongTap() ? alphaValue_longtap : alphaValue), 1.0f);
            setAlpha(screenNum, alpha);
            // The wait also follows the last step, so the screen stays busy for one more wait
            // after alpha reaches 1, even with a fade time of 0.
            co_await WaitForSeconds{engine().clock().deltaTime};
        }
        ss.dispFlag = true;
        ss.duringDisplay = false;
        co_return;
    }
    case DispType::FadeOut: {
        // The enabled flag stays: a hidden image stays hidden while the fade runs.
        setAlpha(screenNum, 1);
        ss.duringDisplay = true;
        float alpha = 1;
        float alphaValue = fadeStep(fadeTime);
        float alphaValue_longtap = alphaValue * LongTapSpeedRate;
        while (alpha > 0) {
            float next = alpha - (isLongTap() ? alphaValue_longtap : alphaValue);
            // An infinite step makes `next` negative infinity, which becomes 0 here and ends the
            // loop after one pass.
            alpha = next > 0 ? next : 0;
            setAlpha(screenNum, alpha);
            co_await WaitForSeconds{engine().clock().deltaTime};
        }
        // The image stays enabled, fully transparent, with its picture.
        ss.dispFlag = false;
        ss.duringDisplay = false;
        co_return;
    }
    }
}

// ---- private steps ----

bool GraphicManager::isLongTap() const {
    return IsEitherButtonLongTap(actionButton_up, actionButton_down);
}

// With a frame time of 1/64 s and a fade time of 0.5 s the step is 1/32, so a fade takes 32 steps.
// Held, the step is 5/32 and the seventh step reaches the end.
float GraphicManager::fadeStep(float fadeTime) const {
    // A fade time of 0 is one step to the end value.
    if (!(fadeTime > 0)) return std::numeric_limits<float>::infinity();
    return engine().clock().deltaTime / fadeTime;
}

void GraphicManager::setPicture(int32_t screenNum, const std::string& imageStr, PictureFit fit) {
    ImageWidget* image = screenStatus[static_cast<size_t>(screenNum)].screenImage.get();
    // Without a widget the step does nothing, and the routine around it keeps its timing.
    if (!image) return;
    image->fit = fit;
    // An image without a name has no picture (rather than the folder "Image/bg/" itself).
    if (imageStr.empty()) {
        image->SetSprite("");
        return;
    }
    image->SetSprite(ImageFolder + imageStr, requesterOf(imageStr));
}

// Names the row of a picture for the line that reports it missing ("image 2, Csv/data/bg.csv:3").
std::string GraphicManager::requesterOf(const std::string& imageStr) const {
    // The search goes by name, so when several rows share a picture the first of them is named,
    // whichever image was requested. Rows that did not load hold no name and cannot match.
    for (size_t k = 0; k < graphicData.size(); ++k)
        if (graphicData[k].fileName == imageStr)
            return "image " + std::to_string(k) + ", " + tableFile_ + ":" + std::to_string(k + 1);
    return tableFile_;
}

void GraphicManager::setAlpha(int32_t screenNum, float alpha) {
    if (ImageWidget* image = screenStatus[static_cast<size_t>(screenNum)].screenImage.get())
        image->SetColor(Color{1, 1, 1, alpha});
}

void GraphicManager::setEnabled(int32_t screenNum, bool enabled) {
    if (ImageWidget* image = screenStatus[static_cast<size_t>(screenNum)].screenImage.get())
        image->SetEnabled(enabled);
}

} // namespace tsuzuri
