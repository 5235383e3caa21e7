// Pictures a game folder may hold to harm the player, played through the
// command line: each is refused before it is decoded with one warning (in
// `play`, headless and in the window) or one error (in `check`) that names
// the file and what it declares, the run goes on with no picture on the
// screen, and the run's memory stays small. A picture of the canvas's own
// size is shown as before. And a picture outside the game folder is never
// shown, however the background table names it.
#include "platform/sdl/PictureCache.h"
#include "tests/app/PlayRunner.h"
#include "tests/app/XDesktop.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A run of the player or of `check` costs this much resident memory at
// most (the sanitizer build's own overhead included); a picture that were
// decoded at its declared size would cost gigabytes.
constexpr long MaxPeakRssKb = 300 * 1024;

constexpr uint32_t Red = 0xE01020;

struct HostilePicture {
    const char* name;
    const char* file; // in Image/bg
    std::function<std::string()> bytes;
    const char* why; // in the one warning; null for the picture that is shown
};

const HostilePicture hostilePictures[] = {
    {"Png30000Full", "hostile.png", [] { return ZeroPng(30000, 30000, 30000); },
     "it declares 30000x30000 pixels, more than the 8192x8192 a picture may have"},
    {"Png20000Full", "hostile.png", [] { return ZeroPng(20000, 20000, 20000); },
     "it declares 20000x20000 pixels"},
    {"Png16384Full", "hostile.png", [] { return ZeroPng(16384, 16384, 16384); },
     "it declares 16384x16384 pixels"},
    {"Png30000OneRow", "hostile.png", [] { return ZeroPng(30000, 30000, 1); },
     "it declares 30000x30000 pixels"},
    // The format comes from the bytes, not from the name.
    {"Png30000NamedJpg", "hostile.jpg", [] { return ZeroPng(30000, 30000, 30000); },
     "it declares 30000x30000 pixels"},
    {"Jpeg65000", "hostile.jpg", [] { return TinyJpeg(65000, 65000); },
     "it declares 65000x65000 pixels"},
    {"JpegProgressive30000", "hostile.jpg", [] { return TinyJpeg(30000, 30000, true); },
     "it declares 30000x30000 pixels"},
    {"Jpeg20000", "hostile.jpg", [] { return TinyJpeg(20000, 20000); },
     "it declares 20000x20000 pixels"},
    {"PngHeaderCutShort", "hostile.png", [] { return ZeroPng(30000, 30000, 1).substr(0, 20); },
     "its PNG header is cut short"},
    {"JpegCutBeforeItsFrameHeader", "hostile.jpg",
     [] { return TinyJpeg(30000, 30000).substr(0, 75); },
     "its JPEG header is cut short before its frame header"},
    {"GifNamedPng", "hostile.png", [] { return std::string("GIF89a\x30\x75\x30\x75\0\0\0", 13); },
     "it is neither a PNG nor a JPEG picture"},
    {"CanvasSizedPng", "hostile.png", [] { return ZeroPng(540, 400, 400, PngColor::Palette, Red); },
     nullptr},
    {"CanvasSizedPngNamedJpg", "hostile.jpg",
     [] { return ZeroPng(540, 400, 400, PngColor::Palette, Red); }, nullptr},
};

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A game whose chapter shows background 0 (`bgRow`, "0,name") on the upper
// screen at once and then waits.
fs::path writeGame(const PlayRunner& runner, const std::string& bgRow) {
    const fs::path game = runner.Path("game");
    writeFile(game / "game.json", "{\"title\": \"pictures\"}\n");
    writeFile(game / "Csv/scenario/scenario.csv", "0,0,,0,\n");
    writeFile(game / "Csv/data/bg.csv", bgRow + "\n");
    writeFile(game / "Csv/script/script0.csv",
              "0,10,0,0,0,0,0,0,0,0,0,0\n1,21,0,0,0,100,0,0,0,0,0,0\n");
    // The folder is there, so a path through it ("Image/bg/../..") resolves.
    fs::create_directories(game / "Image/bg");
    return game;
}

// The arguments of a run that shows the picture and takes a screenshot of it.
std::vector<std::string> screenshotRun(const PlayRunner& runner) {
    const fs::path input = runner.WriteFile("input.txt", "20 key:f12\n");
    return {"--frames", "30", "--input", input.string()};
}

// The colour in the middle of the upper screen of the screenshot in `dir`.
uint32_t upperScreenColour(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("ScreenShot") || entry.path().extension() != ".png") continue;
        tsuzuri::Result<tsuzuri::PixelImage> shot = tsuzuri::PictureCache::Decode(entry.path());
        if (!shot) {
            ADD_FAILURE() << shot.error();
            return 0;
        }
        const size_t i = (static_cast<size_t>(200) * shot->width + 270) * 4;
        return uint32_t{shot->rgba[i]} << 16 | uint32_t{shot->rgba[i + 1]} << 8 | shot->rgba[i + 2];
    }
    ADD_FAILURE() << "no screenshot in " << dir;
    return 0;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines that contain `needle`.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, std::string_view needle) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(needle) != std::string::npos) found.push_back(line);
    return found;
}

// What a run of `play` must show for `picture`: exit 0; on standard error
// one warning, naming the file and why, and no line of a decoder's own.
void expectOnePlayWarning(const RunResult& run, const HostilePicture& picture,
                          const fs::path& file) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(run.peakRssKb, MaxPeakRssKb);
    std::vector<std::string> lines = run.ErrLines();
    std::vector<std::string> problems;
    for (const std::string& line : lines)
        if (line.starts_with("warning: ") || line.starts_with("error: ")) problems.push_back(line);
    EXPECT_TRUE(linesWith(lines, "libpng").empty()) << run.err;
    if (!picture.why) {
        EXPECT_TRUE(problems.empty()) << run.err;
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << run.err;
    EXPECT_EQ(problems[0].rfind("warning: picture ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(file.string() + " cannot be decoded (" + picture.why),
              std::string::npos)
        << problems[0];
}

void PrintTo(const HostilePicture& picture, std::ostream* out) {
    *out << picture.name;
}

class HostilePictureTest : public ::testing::TestWithParam<HostilePicture> {};

TEST_P(HostilePictureTest, PlayRefusesItWithOneWarningAndGoesOn) {
    const HostilePicture& picture = GetParam();
    PlayRunner runner;
    const fs::path game = writeGame(runner, "0,hostile");
    const fs::path file = game / "Image/bg" / picture.file;
    writeFile(file, picture.bytes());

    RunResult run = runner.Play(game, screenshotRun(runner));
    expectOnePlayWarning(run, picture, file);
    std::vector<json> logs = run.Events("log");
    EXPECT_EQ(logs.size(), picture.why ? 1u : 0u) << run.traceBytes;
    EXPECT_EQ(run.Events("quit").size(), 1u) << "the story went on to its end";
    if (picture.why)
        EXPECT_NE(upperScreenColour(runner.dir()), Red);
    else
        EXPECT_EQ(upperScreenColour(runner.dir()), Red) << "the picture is shown";
}

TEST_P(HostilePictureTest, CheckReportsItAsOneErrorNamingIt) {
    const HostilePicture& picture = GetParam();
    PlayRunner runner;
    const fs::path game = writeGame(runner, "0,hostile");
    writeFile(game / "Image/bg" / picture.file, picture.bytes());

    RunResult run = runner.Run({"check", game.string()});
    EXPECT_LT(run.peakRssKb, MaxPeakRssKb);
    EXPECT_TRUE(linesWith(run.ErrLines(), "libpng").empty()) << run.err;
    std::vector<std::string> lines = linesWith(splitLines(run.out), "hostile");
    if (!picture.why) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(lines.empty()) << run.out;
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const std::string start = std::string("Csv/data/bg.csv:1:2: error: image 0 names picture "
                                          "\"hostile\", whose file Image/bg/") +
                              picture.file + " cannot be decoded (" + picture.why;
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("); the screen is given no picture")) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostilePictureTest, ::testing::ValuesIn(hostilePictures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The same pictures in the window (software renderer, under an X server of
// its own): one warning, no picture, and the run goes on to its end.
TEST(Window, RefusesHostilePicturesWithOneWarningAndShowsOneOfTheCanvasSize) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    for (const HostilePicture& picture : hostilePictures) {
        SCOPED_TRACE(picture.name);
        PlayRunner runner;
        const fs::path game = writeGame(runner, "0,hostile");
        const fs::path file = game / "Image/bg" / picture.file;
        writeFile(file, picture.bytes());
        std::vector<std::string> args = {"play",     game.string(), "--renderer",
                                         "software", "--dt",        "0.016666666666666666"};
        for (const std::string& arg : screenshotRun(runner))
            args.push_back(arg);
        RunResult run =
            runner.RunWith(args, {}, {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"});
        expectOnePlayWarning(run, picture, file);
        if (picture.why)
            EXPECT_NE(upperScreenColour(runner.dir()), Red);
        else
            EXPECT_EQ(upperScreenColour(runner.dir()), Red) << "the picture is shown";
    }
}

namespace {

// A red picture outside the game folder, and a background row that tries to
// reach it; `prepare` makes the links the row goes through.
struct EscapingName {
    const char* name;
    std::function<std::string(const fs::path& outside)> bgName;
    std::function<void(const fs::path& game, const fs::path& outside)> prepare;
    const char* why; // in the one line of `play` that names the picture
};

const EscapingName escapingNames[] = {
    {"DotDotParts", [](const fs::path&) { return std::string("../../../outside/red"); },
     [](const fs::path&, const fs::path&) {}, "a '..' part leaves the game folder"},
    {"AbsoluteName", [](const fs::path& outside) { return (outside / "red").string(); },
     [](const fs::path&, const fs::path&) {}, "is missing"},
    {"LinkToAFileOutside", [](const fs::path&) { return std::string("red"); },
     [](const fs::path& game, const fs::path& outside) {
         fs::create_directories(game / "Image/bg");
         fs::create_symlink(outside / "red.png", game / "Image/bg/red.png");
     },
     "it links to a file outside the game folder"},
    {"LinkToAFolderOutside", [](const fs::path&) { return std::string("away/red"); },
     [](const fs::path& game, const fs::path& outside) {
         fs::create_directories(game / "Image/bg");
         fs::create_directory_symlink(outside, game / "Image/bg/away");
     },
     "it links to a file outside the game folder"},
};

void PrintTo(const EscapingName& escape, std::ostream* out) {
    *out << escape.name;
}

class PictureConfinementTest : public ::testing::TestWithParam<EscapingName> {};

// Through the resource lookup that `play` and `check` share: the picture
// outside is never decoded nor shown, and both say so.
TEST_P(PictureConfinementTest, APictureOutsideTheGameFolderIsNeverShown) {
    const EscapingName& escape = GetParam();
    PlayRunner runner;
    const fs::path outside = runner.Path("outside");
    writeFile(outside / "red.png", ZeroPng(540, 400, 400, PngColor::Palette, Red));
    const std::string name = escape.bgName(outside);
    const fs::path game = writeGame(runner, "0," + name);
    escape.prepare(game, outside);

    RunResult run = runner.Play(game, screenshotRun(runner));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The refusal, and the warning that the picture is missing.
    std::vector<std::string> named = linesWith(run.ErrLines(), "'Image/bg/" + name + "'");
    EXPECT_EQ(linesWith(named, escape.why).size(), 1u) << run.err;
    EXPECT_NE(upperScreenColour(runner.dir()), Red) << "the picture outside is shown";

    RunResult check = runner.Run({"check", game.string()});
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(name), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureConfinementTest, ::testing::ValuesIn(escapingNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
