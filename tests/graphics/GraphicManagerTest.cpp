/*
 * Exercises background images, their fades, their table and the reports on bad data through small
 * complete games. ImageGame writes a table, pictures and a script to the game's folder; a test
 * then calls Start, runs one frame and makes requests between frames, or lets script rows make
 * them. A fade takes its first step inside the request and one step in each frame after the
 * request's own, then one more frame frees the screen. The frame counts in the tests rest on this
 * rhythm. Results are read from the widgets, the trace and the logs.
 */
#include "graphics/GraphicManager.h"
#include "core/GameLayout.h"

#include "core/TableReader.h"

#include "core/ActionButton.h"
#include "graphics/GraphicTable.h"
#include "platform/engine/Object.h"
#include "platform/services/Log.h"
#include "platform/ui/ImageWidget.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// Command slots of the image commands.
enum ImageCmd { DispImageCmd = 10, HideImageCmd = 11, FadeInImageCmd = 12, FadeOutImageCmd = 13 };

// Put last in a script, this row waits for a click that the tests never send, so the script stands
// still while frames go on.
const std::string Park = Csv({.cmd = WaitClick});

// A game with a three-row background table whose pictures exist, a frame
// time of 1/64 s (so fade steps add up exactly) and a chapter-1 script.
class ImageGame : public TestGame {
public:
    // The files are written here, before Start, so that the game finds them when it loads. A test
    // that needs another table overwrites bg.csv between construction and Start. The picture files
    // hold plain text, as nothing in these tests depends on their content.
    explicit ImageGame(std::vector<std::string> script = {Park}) {
        frameTime = 1.0f / 64;
        dir.Write("Csv/data/bg.csv", "0,sky\n1,sea\n2,town\n");
        for (const char* name : {"sky", "sea", "town"})
            dir.Write(std::string("Image/bg/") + name + ".png", "picture");
        WriteScript(1, script);
    }
    // The object is looked up on each call and dereferenced at once, so the scene must already
    // exist: call this, image and button only after Start.
    GraphicManager& graphic() {
        return *engine().Find("GraphicManager")->GetComponent<GraphicManager>();
    }
    // The screen number indexes GameLayout::ImagePaths directly, so pass only 0 or 1 here, even in
    // tests that give the manager a bad screen.
    ImageWidget& image(int screen) {
        return *engine().Find(GameLayout::ImagePaths[screen])->GetComponent<ImageWidget>();
    }
    ActionButton& button(const char* name) {
        return *engine().Find(name)->GetComponent<ActionButton>();
    }
    // Runs the frame that a request made between frames belongs to: the
    // routine's first step ran inside the request, its next comes a frame later.
    void RequestFrame() { Frames(1); }
};

} // namespace

// ---- fades ----

TEST(GraphicManager, FadeIsCountedInStepsAndHoldsTheScreenOneWaitAfterTheLast) {
    struct Case {
        const char* name;
        bool fadeIn;
        float fadeTime;
        int steps; // steps to the end value; the first runs inside the request
    };
    const Case cases[] = {
        {"fade in of 0.25 s at 1/64 s a frame", true, 0.25f, 16},
        {"fade out of 0.25 s", false, 0.25f, 16},
        {"a fade time that is no whole number of frames rounds up", true, 0.1f, 7},
        {"a fade time of 0 is one step", true, 0, 1},
        {"a fade-out of 0 is one step", false, 0, 1},
    };
    for (const Case& c : cases) {
        // A new game for each case gives it an idle screen and an empty trace, which the look at
        // the last two trace entries below relies on.
        ImageGame game;
        game.Start();
        game.Frames(1);
        GraphicManager& g = game.graphic();
        if (c.fadeIn) {
            g.FadeInImage(0, 1, c.fadeTime);
        } else {
            // The picture is shown first so that the fade-out starts from an enabled, fully opaque
            // image.
            g.DispImage(0, 0);
            g.FadeOutImage(0, c.fadeTime);
        }
        game.RequestFrame();
        float end = c.fadeIn ? 1.0f : 0.0f;
        EXPECT_TRUE(g.IsDuringDisplay(0)) << c.name;
        // One step ran inside the request and the request's own frame adds none, so steps - 1
        // frames remain. For 0.1 s, 0.1 * 64 = 6.4 frames rounds up to 7 steps, which leaves 6
        // frames here.
        game.Frames(c.steps - 1);
        EXPECT_EQ(game.image(0).color().a, end) << c.name;
        EXPECT_TRUE(g.IsDuringDisplay(0)) << c.name << ": busy for one wait after the last step";
        if (c.steps > 1) {
            // One step earlier the end value was not reached yet.
            std::vector<nlohmann::json> images = game.Trace("image");
            EXPECT_NE(images.at(images.size() - 2)["alpha"], end) << c.name;
        }
        // The routine still waits once after its last step, and the screen becomes free only in
        // this frame.
        game.Frames(1);
        EXPECT_FALSE(g.IsDuringDisplay(0)) << c.name;
        EXPECT_EQ(game.image(0).color(), (Color{1, 1, 1, end})) << c.name;
        EXPECT_TRUE(game.image(0).enabled()) << c.name << ": a finished fade-out stays enabled";
    }
}

TEST(GraphicManager, FadeInStepsAndTheirTraceInOrder) {
    ImageGame game;
    game.Start();
    game.Frames(1);
    game.graphic().DispImage(0, 0);
    game.graphic().FadeInImage(0, 1, 0.0625f); // 4 steps of 0.25
    game.RequestFrame();
    game.Frames(3);
    std::vector<std::string> seen;
    // Each traced change becomes one text of frame, picture, on or off, and opacity, so a single
    // comparison covers both the values and their order.
    for (const nlohmann::json& e : game.Trace("image"))
        seen.push_back(std::to_string(e["frame"].get<int>()) + " " +
                       (e["sprite"].is_null() ? "null" : e["sprite"].get<std::string>()) + " " +
                       (e["enabled"].get<bool>() ? "on" : "off") + " " + e["alpha"].dump());
    // The fade disables the image before it swaps the picture and enables it again only at opacity
    // 0. In any other order the new picture could appear at full opacity before the fade begins.
    // Frame 1 holds the first step only; the other three steps follow in frames 2 to 4.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1 Image/bg/sky off 1",   // DispImage: picture,
                        "1 Image/bg/sky on 1",    // full opacity already, enabled
                        "1 Image/bg/sky off 1",   // FadeInImage: disabled,
                        "1 Image/bg/sea off 1",   // the picture swapped,
                        "1 Image/bg/sea off 0",   // transparent,
                        "1 Image/bg/sea on 0",    // enabled,
                        "1 Image/bg/sea on 0.25", // and the first step inside the request
                        "2 Image/bg/sea on 0.5",
                        "3 Image/bg/sea on 0.75",
                        "4 Image/bg/sea on 1",
                    }));
}

// The held state is read anew at each step, so a press in the middle of a fade changes the steps
// that follow but not those already taken.
TEST(GraphicManager, HeldButtonMakesTheRemainingStepsFiveTimesLargerAndTheLastIsCapped) {
    struct Case {
        bool fadeIn;
        const char* button;
        std::vector<float> alphas; // after the request and after each frame
    };
    const Case cases[] = {
        // Steps of 1/16; the button is held from the fourth step on: 5/16 each.
        {true, GameLayout::ButtonUp, {1 / 16.f, 2 / 16.f, 3 / 16.f, 8 / 16.f, 13 / 16.f, 1, 1}},
        {false,
         GameLayout::ButtonDown,
         {15 / 16.f, 14 / 16.f, 13 / 16.f, 8 / 16.f, 3 / 16.f, 0, 0}},
    };
    for (const Case& c : cases) {
        ImageGame game;
        game.Start();
        game.Frames(1);
        if (c.fadeIn)
            game.graphic().FadeInImage(1, 2, 0.25f);
        else
            game.graphic().FadeOutImage(1, 0.25f);
        game.RequestFrame();
        // The request's own frame adds no step, so this first value is still the one the request
        // left: 1/16 for the fade-in, 15/16 for the fade-out.
        std::vector<float> alphas = {game.image(1).color().a};
        for (int frame = 1; frame < 7; ++frame) {
            // No release follows, so the button stays held to the end. The fade-in goes from 3/16
            // to 8/16 and 13/16, and the next sum of 18/16 is cut to 1. The fade-out would go from
            // 3/16 to -2/16 and stops at 0.
            if (frame == 3) game.button(c.button).OnClickDown();
            game.Frames(1);
            alphas.push_back(game.image(1).color().a);
        }
        // Sixteenths are exact in a float, so the values can be compared for equality without a
        // tolerance.
        EXPECT_EQ(alphas, c.alphas) << c.button;
        EXPECT_FALSE(game.graphic().IsDuringDisplay(1));
    }
}

// ---- requests ----

TEST(GraphicManager, ShowHideAndTheStateAFadeOutLeaves) {
    ImageGame game;
    game.Start();
    game.Frames(1);
    GraphicManager& g = game.graphic();
    ImageWidget& image = game.image(1);
    EXPECT_FALSE(image.enabled()) << "the scene starts with the background hidden";

    g.DispImage(1, 2);
    EXPECT_EQ(image.sprite(), "Image/bg/town");
    EXPECT_TRUE(image.enabled());
    EXPECT_FALSE(g.IsDuringDisplay(1)) << "showing at once leaves the screen idle";
    g.DispImage(1, 0);
    EXPECT_EQ(image.sprite(), "Image/bg/sky") << "a second picture replaces the first at once";

    g.HideImage(1);
    EXPECT_FALSE(image.enabled());
    EXPECT_EQ(image.sprite(), "Image/bg/sky") << "hiding keeps the picture";

    // A fade time of 0 means a single step, which has already run when the call returns. The
    // screen is still busy, because the wait after the last step also applies to a hidden image.
    g.FadeOutImage(1, 0);
    EXPECT_FALSE(image.enabled()) << "a hidden image stays hidden while it fades out";
    EXPECT_TRUE(g.IsDuringDisplay(1)) << "a fade-out of nothing still keeps the screen busy";
    // These two frames let the fade finish. Without them the DispImage below would be dropped, as
    // the screen would still be busy.
    game.RequestFrame();
    game.Frames(1);
    g.DispImage(1, 0);
    g.FadeOutImage(1, 0);
    game.RequestFrame();
    game.Frames(1);
    EXPECT_TRUE(image.enabled());
    EXPECT_EQ(image.color().a, 0);
    // The fade-out left the opacity at 0, so DispImage has to reset it, or the new picture would
    // be enabled but invisible.
    g.DispImage(1, 1);
    EXPECT_EQ(image.color(), (Color{1, 1, 1, 1})) << "showing after a fade-out is fully opaque";
}

TEST(GraphicManager, RequestsForAFadingScreenAreDroppedAndTheOtherScreenIsFree) {
    ImageGame game;
    game.Start();
    game.Frames(1);
    GraphicManager& g = game.graphic();
    // No frame runs after this, so the fade is still at its first step, 1/16, when the four
    // requests below arrive. Any of them taking effect would change the picture, the enabled state
    // or the opacity.
    g.FadeInImage(0, 0, 0.25f);
    g.DispImage(0, 1);
    g.HideImage(0);
    g.FadeOutImage(0, 0);
    g.FadeInImage(0, 2, 0);
    EXPECT_EQ(game.image(0).sprite(), "Image/bg/sky");
    EXPECT_TRUE(game.image(0).enabled());
    EXPECT_EQ(game.image(0).color().a, 1 / 16.f) << "the fade goes on untouched";
    g.DispImage(1, 1);
    EXPECT_EQ(game.image(1).sprite(), "Image/bg/sea");
    // Dropping a request for a busy screen is normal behaviour and logs nothing, unlike a request
    // with a bad number.
    EXPECT_TRUE(game.logs.empty());
}

TEST(GraphicManager, FadingScreenHoldsItsScriptRowsWhileTheOtherScreenGoesOn) {
    ImageGame game({
        Csv({.cmd = FadeInImageCmd, .a1 = 0, .a2 = 0, .f1 = 0.25f}), // 16 steps on screen 0
        Csv({.cmd = DispImageCmd, .a1 = 1, .a2 = 1}),                // screen 1: at once
        Csv({.cmd = FadeOutImageCmd, .a1 = 1, .f1 = 0}),             // screen 1: one step
        Csv({.cmd = HideImageCmd, .a1 = 0}),                         // waits for screen 0's fade
        Csv({.cmd = FadeInImageCmd, .a1 = 1, .a2 = 2, .f1 = 0.25f}), // 16 steps on screen 1
        Csv({.cmd = FlagOn, .a1 = 4}), // asks for both screens: waits for screen 1's fade
        Park,
    });
    game.Start();
    // The last row is reached in frame 36, so 50 frames leave room to show that no row follows the
    // parked one.
    game.Frames(50);
    std::vector<std::pair<int, int>> rows; // (frame, index)
    // A row is traced in the frame in which it runs, not when it first has to wait, so a gap
    // between frame numbers shows how long a fade held the script.
    for (const nlohmann::json& e : game.Trace("row"))
        rows.emplace_back(e["frame"], e["index"]);
    // Screen 0 steps in frames 0 to 15 and is free again in the routine phase
    // of frame 16, after that frame's script step; screen 1's fade from
    // frame 18 ends in the routine phase of frame 34.
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{
                        {0, 0}, {1, 1}, {2, 2}, {17, 3}, {18, 4}, {35, 5}, {36, 6}}));
    EXPECT_FALSE(game.image(0).enabled());
    EXPECT_EQ(game.image(1).sprite(), "Image/bg/town");
    EXPECT_EQ(game.image(1).color().a, 1);
}

// ---- what the table and the requests can get wrong ----

TEST(GraphicTable, RowsFillByPositionAndEachProblemIsOneLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names; // of rows 0.., "-" for a row not loaded
        std::vector<std::string> lines; // "error: ..." or "warning: ..."
    };
    // Holds 101 rows, numbered 0 to 100, which is one more than the table takes.
    std::string hundred;
    for (int k = 0; k < 101; ++k)
        hundred += std::to_string(k) + ",p" + std::to_string(k) + "\n";
    const std::string stop = "; the rows before it are loaded, the rest are not";
    const Case cases[] = {
        {"names as written, extra fields ignored, the number never used",
         "7, sky ,x\n7,sea\n",
         {" sky ", "sea"},
         {}},
        {"carriage return and line feed: one line end, told as information",
         "0,sky\r\n1,sea\r\n",
         {"sky", "sea", "-"},
         {"info: bg.csv: lines end with a carriage return and line feed (as Windows editors save "
          "them); each pair is read as one line end"}},
        {"two line ends in a row: the empty row ends the reading",
         "0,sky\n\n1,sea\n",
         {"sky", "-", "-"},
         {"error: bg.csv:2: row 1: empty row (two line ends in a row make one)" + stop}},
        {"a row without a name field",
         "0,sky\n1\n2,sea\n",
         {"sky", "-", "-"},
         {"error: bg.csv:2: row 1: has 1 fields; a background row needs 2" + stop}},
        {"a header line",
         "num,fileName\n1,sea\n",
         {"-", "-"},
         {"error: bg.csv:1: row 0: field 1 (num): \"num\" is not a decimal integer; no row of the "
          "background table is loaded, so no background can be shown"}},
        {"an empty name is left out and the rows after it load",
         "0,sky\n1,\n2,sea\n",
         {"sky", "-", "sea"},
         {"error: bg.csv:2: row 1: field 2 (fileName) is empty; image 1 has no picture"}},
        {"a last line without a line end",
         "0,sky\n1,sea",
         {"sky", "-"},
         {"warning: bg.csv:2: the last line has no line end, so it is not loaded; end it with a "
          "line feed"}},
        {"more than 100 rows",
         hundred,
         {"p0", "p1"},
         {"error: bg.csv:101: row 100: the table has more than 100 rows; rows from line 101 on are "
          "not loaded"}},
    };
    for (const Case& c : cases) {
        // Clears what TableReader remembers as already reported, so that no case can affect the
        // lines of the next. All of them use the same file name.
        TableReader::ForgetReported();
        Log log;
        log.toStandardError = false;
        std::vector<std::string> lines;
        // The level goes in front of the message, so a line with the right words at the wrong
        // level also fails the comparison.
        log.listener = [&](LogLevel level, std::string_view message) {
            lines.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
        };
        GraphicTable rows;
        GraphicTableLoad load = LoadGraphicTable(c.text, "bg.csv", log, rows);
        // Only the rows listed in the case are checked, and a row without a loaded name reads as
        // "-".
        for (size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(rows[k].fileName.value_or("-"), c.names[k]) << c.name << ", row " << k;
        EXPECT_EQ(lines, c.lines) << c.name;
        // The count is of rows found in the text, including those that did not load. Messages such
        // as "has 1 rows" can therefore tell a number past the end from a row that failed.
        EXPECT_EQ(load.rows, static_cast<int32_t>(SplitTableRows(c.text).size())) << c.name;
    }
    // A second load of the long text checks the far edge: row 99 is the last one kept, and the
    // surplus row does not cost the rows before it.
    GraphicTable rows;
    Log quiet;
    quiet.toStandardError = false;
    LoadGraphicTable(hundred, "bg.csv", quiet, rows);
    EXPECT_EQ(rows[99].fileName, "p99");
    EXPECT_EQ(rows[0].num, 0);
}

// A request without a usable picture still starts a fade and keeps its timing, so a script that
// waits for the screen is not held for good. The screen gets an empty picture name in these cases.
TEST(GraphicManager, UnusableNumbersAndMissingPicturesAreOneLineAndTheFadeStillEnds) {
    struct Case {
        const char* name;
        std::string table; // "" for none
        int imageNum;
        std::string line;
        std::string sprite; // what the screen is given
    };
    const Case cases[] = {
        {"number past the table", "0,sky\n", 100,
         "FadeInImage: image 100 is outside the background table (0 to 99); screen 0 is given no "
         "picture",
         ""},
        {"negative number", "0,sky\n", -1,
         "FadeInImage: image -1 is outside the background table (0 to 99); screen 0 is given no "
         "picture",
         ""},
        {"row past the end of the text", "0,sky\n", 5,
         "FadeInImage: image 5 has no picture: Csv/data/bg.csv has 1 rows; screen 0 is given no "
         "picture",
         ""},
        {"row that did not load", "0,sky\n1\n", 1,
         "FadeInImage: image 1 has no picture: its row, Csv/data/bg.csv:2, did not load (see the "
         "error above); screen 0 is given no picture",
         ""},
        {"row after a fault that ended the reading", "0,sky\n1\n2,sea\n", 2,
         "FadeInImage: image 2 has no picture: the reading of Csv/data/bg.csv ended at its line 2 "
         "(see the error above); screen 0 is given no picture",
         ""},
        {"no table", "", 0,
         "FadeInImage: image 0 has no picture: the background table Csv/data/bg is missing "
         "(looked for .csv and .txt), so no image has one; screen 0 is given no picture",
         ""},
        {"missing picture file", "0,sky\n1,rain\n", 1,
         "picture 'Image/bg/rain' is missing (looked for .png and .jpg); asked for by image 1, "
         "Csv/data/bg.csv:2",
         ""},
    };
    for (const Case& c : cases) {
        ImageGame game;
        game.dir.Write("Csv/data/bg.csv", c.table);
        // Writing an empty text still leaves a file behind, so it is removed to make the table
        // missing instead of empty.
        if (c.table.empty()) std::filesystem::remove(game.dir.path() / "Csv/data/bg.csv");
        game.Start();
        game.Frames(1);
        // Loading a faulty table logs its own errors during the start. They are dropped here so
        // that the count below covers the requests alone.
        game.logs.clear();
        // The second, identical request shows that the screen is free again and that the problem
        // is not reported twice.
        for (int again = 0; again < 2; ++again) {
            game.graphic().FadeInImage(0, c.imageNum, 0.0625f);
            EXPECT_EQ(game.image(0).sprite(), c.sprite) << c.name;
            game.RequestFrame();
            // A fade of 0.0625 s has 4 steps: three are left after the request, and the fourth
            // frame is the wait that frees the screen.
            game.Frames(4);
            EXPECT_FALSE(game.graphic().IsDuringDisplay(0)) << c.name << ": the fade ends";
        }
        if (c.table.empty()) game.graphic().DispImage(0, 3); // no table: one line for all numbers
        // An ASSERT, because the next line reads logs[0] and must not run on an empty list.
        ASSERT_EQ(game.logs.size(), 1u) << c.name << ": one line, not one a request";
        EXPECT_EQ(game.logs[0].message, c.line) << c.name;
    }
}

TEST(GraphicManager, BadScreenAndNegativeFadeTimeAreReported) {
    ImageGame game;
    game.Start();
    game.Frames(1);
    GraphicManager& g = game.graphic();
    g.DispImage(2, 0);
    g.FadeOutImage(-1, 1);
    // Asking about a screen that does not exist answers false and adds no error to the list below.
    EXPECT_FALSE(g.IsDuringDisplay(2));
    g.FadeInImage(0, 0, -1);
    // One step covers the whole range, so the opacity is already 1 before any frame has run.
    EXPECT_EQ(game.image(0).color().a, 1) << "a negative fade time is taken as 0";
    game.RequestFrame();
    game.Frames(1);
    EXPECT_FALSE(g.IsDuringDisplay(0));
    EXPECT_EQ(game.Errors(),
              (std::vector<std::string>{
                  "DispImage: screen 2 is neither 0 nor 1; the request is ignored",
                  "FadeOutImage: screen -1 is neither 0 nor 1; the request is ignored",
                  "FadeInImage: fade time -1 on screen 0 is negative; the fade takes a single step",
              }));
}

TEST(ImageWidget, AMissingPictureIsReportedOnceInEachRun) {
    // A second game in the same process must report the picture again, so the memory of reported
    // pictures may not outlive a run. Within one run, both screens asking for the same picture
    // give one line.
    for (int run = 0; run < 2; ++run) {
        ImageGame game;
        game.dir.Write("Csv/data/bg.csv", "0,rain\n");
        game.Start();
        game.Frames(1);
        game.graphic().DispImage(0, 0);
        game.graphic().DispImage(1, 0);
        ASSERT_EQ(game.logs.size(), 1u) << "run " << run;
        EXPECT_EQ(game.logs[0].level, LogLevel::Warning);
    }
}
