/*
 * Runs whole games in a temporary folder and checks the PNG that F12 writes, then how the start-up
 * scene's loading bar follows a load. For the screenshot tests the input script and config are set
 * before the game starts, the clock is fixed after it, and the scene is filled in between frames.
 * Results are read back from three places: the trace and log that the game keeps, and the files in
 * the working directory. The loading tests share none of that fixture and build a fresh game for
 * each load they measure.
 */
#include "core/ScreenShot.h"
#include "core/GameLayout.h"
#include "core/LoadingManager.h"
#include "platform/engine/Object.h"
#include "platform/sdl/PictureCache.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/SliderWidget.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;
namespace layout = GameLayout;

namespace {

const fs::path Fixtures = fs::path(TSUZURI_FIXTURES_DIR) / "screenshot";

// 2024-03-05 14:07:09 UTC in ticks.
constexpr int64_t FixedNow = WallClock::UnixEpochTicks + 1709647629LL * WallClock::TicksPerSecond;
constexpr const char* FixedName = "ScreenShot2024-03-05 14.07.09.png";

// Screenshots land in the working directory: each test works in its game's folder.
class ScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file name carries local time, so the zone is pinned to make FixedNow come out as
        // 14.07.09 on any machine. tzset makes the C library read the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        // Kept before the move, because TearDown has no other way back to the folder the test
        // program was started in.
        old_ = fs::current_path();
        fs::current_path(game.dir.path());
        fs::create_directories(game.dir.path() / "Image/bg");
        fs::create_directories(game.dir.path() / "Image/icon");
        fs::copy_file(Fixtures / "bg.png", game.dir.path() / "Image/bg/quarters.png");
        fs::copy_file(Fixtures / "broken.png", game.dir.path() / "Image/bg/broken.png");
        fs::copy_file(fs::path(TSUZURI_FIXTURES_DIR) / "games/textdisplay/Image/icon/icon_page.png",
                      game.dir.path() / "Image/icon/icon_page.png");
    }
    // Runs before the fixture's members are destroyed, so the process has left the game's folder
    // by the time the TestGame goes away.
    void TearDown() override { fs::current_path(old_); }

    // Starts "main" with F12 at the given frames and a fixed local time.
    Engine& start(const std::string& f12Frames) {
        game.input = *InputScript::Parse(f12Frames, "input", layout::InputButtons);
        Engine& e = game.Start("main");
        e.wallClock().SetFixedNow(FixedNow);
        return e;
    }
    // Gives null both when no object has the path and when the object lacks the component. The
    // tests use the result unchecked, so a wrong path ends in a crash rather than a failed
    // expectation.
    template <typename T> T* find(const char* path) {
        Object* object = game.engine().Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The fixture: quarters of known colours on the upper screen, a line of
    // text and a half-transparent page icon on the lower one.
    void showFixture() {
        ImageWidget* bg = find<ImageWidget>(layout::ImagePaths[0]);
        bg->SetSprite("Image/bg/quarters");
        bg->SetEnabled(true);
        find<TextWidget>(layout::TextPaths[1])->SetText(u"綴りの画面 Tsuzuri");
        Object* icon = game.engine().Find(layout::IconPaths[1]);
        icon->localPosition = {100, 100, 0};
        ImageWidget* image = icon->GetComponent<ImageWidget>();
        image->SetSprite("Image/icon/icon_page");
        // Only the alpha is replaced and the widget's own colour is kept. Half transparency makes
        // the reference picture cover blending as well as plain copying.
        Color half = image->color();
        half.a = 0.5f;
        image->SetColor(half);
        image->SetEnabled(true);
    }

    TestGame game;

private:
    fs::path old_;
};

// A failed decode is recorded as a failure but does not stop the test, since a function that
// returns a value cannot use ASSERT. Callers therefore assert the width before they index rgba,
// which would be out of bounds for the empty image returned here.
PixelImage decode(const fs::path& file) {
    Result<PixelImage> image = PictureCache::Decode(file);
    EXPECT_TRUE(image.ok()) << image.error();
    return image.ok() ? *image : PixelImage{};
}

// The files of the working directory, the game's own folders left out.
std::vector<std::string> filesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "Image" && entry.path().filename() != "Csv")
            names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make the comparison with an
    // expected list stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ScreenShotTest, F12WritesWhatIsOnScreenPixelForPixel) {
    start("1 key:f12\n");
    showFixture();
    // Runs frames 0 and 1. The press is scripted for frame 1, so the trace must hold one shot with
    // that frame number.
    game.Frames(2);
    std::vector<nlohmann::json> shots = game.Trace("screenshot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["file"], FixedName);
    EXPECT_EQ(shots[0]["frame"], 1);
    PixelImage shot = decode(FixedName);
    // With this variable set, the new shot becomes the reference before it is read, so the
    // comparison below passes by itself. The fixed colours checked at the end still hold the
    // picture to known values.
    if (std::getenv("TSUZURI_WRITE_REFERENCE"))
        fs::copy_file(FixedName, Fixtures / "reference.png", fs::copy_options::overwrite_existing);
    PixelImage reference = decode(Fixtures / "reference.png");
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    ASSERT_EQ(reference.width, shot.width);
    ASSERT_EQ(reference.height, shot.height);

    // Glyph coverage may differ by a level or two between FreeType versions:
    // inside the text line's band a pixel may differ by up to 64 per channel
    // and one in twenty by more; every other pixel is exact.
    const int textTop = 480 + 160 - 180 - 2, textBottom = textTop + 40;
    int differing = 0, textPixels = 0, far = 0;
    for (int y = 0; y < shot.height; ++y) {
        bool inText = y >= textTop && y < textBottom;
        for (int x = 0; x < shot.width; ++x) {
            // Four bytes a pixel, rows from the top without padding. The loop below compares red,
            // green and blue and leaves alpha out.
            size_t i = (static_cast<size_t>(y) * shot.width + x) * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(shot.rgba[i + c] - reference.rgba[i + c]));
            if (inText) {
                ++textPixels;
                far += worst > 64;
            } else {
                differing += worst != 0;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels outside the text differ";
    // One in twenty, written without a division: of 21600 text pixels at most 1080 may be far off.
    EXPECT_LE(far * 20, textPixels) << "too many text pixels differ";

    // The upper screen's quarters, in the picture's own colours.
    auto at = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * shot.width + x) * 4;
        return std::array<int, 3>{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
    };
    EXPECT_EQ(at(10, 30), (std::array<int, 3>{200, 40, 40}));
    EXPECT_EQ(at(530, 30), (std::array<int, 3>{40, 160, 60}));
    EXPECT_EQ(at(10, 400), (std::array<int, 3>{40, 60, 200}));
    EXPECT_EQ(at(530, 400), (std::array<int, 3>{230, 230, 230}));
    EXPECT_EQ(at(270, 700), (std::array<int, 3>{0, 0, 0})) << "the lower screen has no picture";
}

TEST_F(ScreenShotTest, TwoPressesInOneSecondWriteOneFileTheLaterWins) {
    // Replaces the "ScreenShot" prefix of the name, which is why the last check expects no file
    // under FixedName.
    game.config.SnapName = "Snap";
    start("0 key:f12\n1 key:f12\n");
    game.Frames(1);
    // Placed between the two frames on purpose: the first shot is taken without the picture and
    // the second with it, so the pixel read below tells which of them the file holds.
    showFixture();
    game.Frames(1);
    std::vector<nlohmann::json> shots = game.Trace("screenshot");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]["file"], "Snap2024-03-05 14.07.09.png");
    EXPECT_EQ(shots[1]["file"], shots[0]["file"]);
    EXPECT_EQ(find<ScreenShot>("ScreenShot")->date, "2024-03-05 14.07.09");
    PixelImage shot = decode("Snap2024-03-05 14.07.09.png");
    ASSERT_EQ(shot.width, 540);
    // Byte offset of the red channel at x 10, y 30: (16200 + 10) * 4 = 64840. The picture's upper
    // left quarter has red 200 there.
    size_t upperScreen = (30 * 540 + 10) * 4;
    EXPECT_EQ(shot.rgba[upperScreen], 200) << "the file holds the second capture, with the picture";
    EXPECT_FALSE(fs::exists(FixedName));
}

TEST_F(ScreenShotTest, AFileThatCannotBeWrittenIsOneErrorAndTheGameGoesOn) {
    fs::create_directory(FixedName); // a folder where the file should go
    start("0 key:f12\n");
    game.Frames(3);
    EXPECT_TRUE(game.Trace("screenshot").empty());
    std::vector<std::string> errors;
    // Other errors are left out, so the count covers the screenshot alone. The reason after the
    // colon is the system's and is not compared.
    for (const std::string& e : game.Errors())
        if (e.starts_with("screenshot")) errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(std::string("screenshot ") + FixedName +
                                      " cannot be written in the working directory: "))
        << errors[0];
    // Three frames were asked for and three were counted, so the failure in frame 0 did not stop
    // the loop.
    EXPECT_EQ(game.engine().clock().frame, 3u);
    EXPECT_EQ(filesOf(game.dir.path()), std::vector<std::string>{FixedName})
        << "the folder, and no temporary file";
}

// A disk that fills up while the picture is written: the file size limit
// fails the write as a full disk does, for this process only.
TEST_F(ScreenShotTest, AFullDiskLeavesTheFileThatWasThereAndNothingElse) {
    { std::ofstream(FixedName, std::ios::binary) << "an earlier picture"; }
    start("0 key:f12\n");
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // could not raise it again afterwards.
    struct rlimit small = before;
    small.rlim_cur = 1024; // far less than a PNG of the screen
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, whose text is the "File too large" expected below.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    game.Frames(3);
    // The limit is lifted before the handler comes back. In the other order a long write in
    // between could kill the test program. Both happen before the checks, so their output is not
    // limited.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(game.Trace("screenshot").empty());
    std::vector<std::string> errors;
    for (const std::string& e : game.Errors())
        if (e.starts_with("screenshot")) errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("screenshot ") + FixedName +
                             " cannot be written in the working directory: File too large");
    EXPECT_EQ(filesOf(game.dir.path()), std::vector<std::string>{FixedName})
        << "no temporary file is left";
    std::ifstream in(FixedName, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier picture");
}

TEST_F(ScreenShotTest, APictureThatCannotBeDecodedIsOneWarningAndNoPicture) {
    // Frames 0 and 2 both take a shot in the same fixed second, so the file decoded below is the
    // later one, and the broken picture is on screen during all three frames.
    start("0 key:f12\n2 key:f12\n");
    ImageWidget* bg = find<ImageWidget>(layout::ImagePaths[0]);
    bg->SetSprite("Image/bg/broken");
    bg->SetEnabled(true);
    game.Frames(3);
    std::vector<std::string> warnings;
    for (const LogLine& line : game.logs)
        if (line.level == LogLevel::Warning) warnings.push_back(line.message);
    ASSERT_EQ(warnings.size(), 1u) << "decoded once, reported once";
    EXPECT_NE(warnings[0].find("Image/bg/broken.png cannot be decoded"), std::string::npos)
        << warnings[0];
    PixelImage shot = decode(FixedName);
    ASSERT_EQ(shot.width, 540);
    EXPECT_EQ(shot.rgba[(30 * 540 + 10) * 4], 0) << "the screen shows no picture";
}

// The value is the progress divided by 0.9 and kept within 0 to 1: 0.45 gives 0.5, 0.95 would give
// about 1.06 and is cut to 1, and -0.1 is raised to 0.
TEST(LoadingManager, TheBarIsFullFromAProgressOf09) {
    struct Case {
        float progress, value;
    };
    for (Case c :
         {Case{0, 0}, Case{0.45f, 0.5f}, Case{0.9f, 1}, Case{0.95f, 1}, Case{1, 1}, Case{-0.1f, 0}})
        EXPECT_FLOAT_EQ(LoadingManager::SliderValue(c.progress), c.value) << c.progress;
}

// The load reads as many tables a frame as fit the engine's bytes a frame,
// and the bar shows only from the second frame on. The big tables are
// chapters the title does not run, so only the load reads them.
TEST(LoadingManager, TheBarShowsOnlyForALoadLongerThanAFrame) {
    // Lies outside the slider's range of 0 to 1, so a hidden bar cannot be mistaken for one shown
    // at 0.
    constexpr float Hidden = -1;
    struct Case {
        const char* what;
        std::vector<int> bigChapters; // chapters of 1.5 MiB
        int titleFrame;
        std::vector<float> bar; // after each frame the start-up scene outlasts
    };
    const Case cases[] = {
        {"small tables: all in the first frame", {}, 0, {}},
        {"one big table: the rest in the next frame", {3}, 1, {Hidden}},
        {"two: three frames", {2, 4}, 2, {Hidden, 0.3f}},
        {"three: four frames", {1, 3, 5}, 3, {Hidden, 0.2f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        // One and a half times the bytes of a frame, so a single such table already overruns the
        // first frame.
        for (int chapter : c.bigChapters)
            game.dir.Write(GameLayout::ChapterScriptPath(chapter) + ".csv",
                           std::string(Engine::LoadBytesPerFrame * 3 / 2, '#'));
        Engine& engine = game.Start(layout::StartupScene);
        Object* bar = engine.Find(layout::SliderName);
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->activeSelf()) << "hidden at creation";
        SliderWidget* slider = bar->GetComponent<SliderWidget>();
        std::vector<float> seen;
        // The bound of 20 frames keeps a load that never ends from hanging the test. The scene
        // check after the loop then fails instead.
        while (engine.ActiveSceneName() == layout::StartupScene && engine.clock().frame < 20) {
            game.Frames(1);
            // Asked again because the frame just run may have changed the scene. The bar belongs
            // to the start-up scene and is read only while that one is active, so a load ending in
            // frame 2 leaves two values, those of frames 0 and 1.
            if (engine.ActiveSceneName() == layout::StartupScene)
                seen.push_back(bar->activeSelf() ? slider->value() : Hidden);
        }
        EXPECT_EQ(engine.ActiveSceneName(), "title");
        EXPECT_EQ(game.Trace("scene").back()["frame"], c.titleFrame);
        ASSERT_EQ(seen.size(), c.bar.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.bar[i], 1e-6) << i;
        EXPECT_TRUE(game.Errors().empty());
    }
}

} // namespace
