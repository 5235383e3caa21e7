// Large pictures, as photographs and wallpapers come: each is kept at the
// size it is shown at, not its own, so a game of many 4000x3000 pictures
// costs little more than one of screen-sized ones; and a window whose game
// time is real time decodes them off the frame and shows them once they are
// made, though the frames meanwhile looked the same.
#include "platform/sdl/PictureCache.h"
#include "tests/app/PlayRunner.h"
#include "tests/app/XDesktop.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t Red = 0xE01020;

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A game whose title shows `count` pictures of 4000x3000 one a frame, the
// screens in turn, each in one colour (a palette PNG), then waits.
fs::path writeGame(const PlayRunner& runner, int count) {
    const fs::path game = runner.Path("game");
    writeFile(game / "game.json", "{}\n");
    writeFile(game / "Csv/scenario/scenario.csv", "0,0,,0,\n");
    std::string table, script;
    for (int k = 0; k < count; ++k) {
        writeFile(game / "Image/bg" / ("p" + std::to_string(k) + ".png"),
                  ZeroPng(4000, 3000, 3000, PngColor::Palette, Red));
        table += std::to_string(k) + ",p" + std::to_string(k) + "\n";
        script += std::to_string(k) + ",10," + std::to_string(k % 2) + "," + std::to_string(k) +
                  ",0,0,0,0,0,0,0,0\n";
    }
    script += std::to_string(count) + ",21,0,0,0,100,0,0,0,0,0,0\n";
    writeFile(game / "Csv/data/bg.csv", table);
    writeFile(game / "Csv/script/script0.csv", script);
    return game;
}

// The colour in the middle of the upper screen of the screenshot in `dir`.
uint32_t upperScreenColour(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        tsuzuri::Result<tsuzuri::PixelImage> shot = tsuzuri::PictureCache::Decode(entry.path());
        if (!shot) break;
        const size_t i = (static_cast<size_t>(220) * shot->width + 270) * 4;
        return uint32_t{shot->rgba[i]} << 16 | uint32_t{shot->rgba[i + 1]} << 8 | shot->rgba[i + 2];
    }
    ADD_FAILURE() << "no screenshot in " << dir;
    return 0;
}

} // namespace

// Kept at their full size (48 MB each, and as much again for the texture),
// twelve would cost over a gigabyte; each is that large only while it is
// decoded, and the sanitizer build's own overhead is within the bound.
TEST(LargePictures, TwelveOf4000x3000AreKeptAtTheSizeTheyAreShownAt) {
    PlayRunner runner;
    const fs::path game = writeGame(runner, 12);
    std::string presses;
    for (int frame = 12; frame <= 26; ++frame)
        presses += std::to_string(frame) + " key:f12\n";
    const fs::path input = runner.WriteFile("input.txt", presses);
    // The sanitizer holds freed memory back for a while (256 MB of it by
    // default), which would count each decoding's full size.
    RunResult run = runner.RunWith(
        {"play", game.string(), "--headless", "--frames", "30", "--input", input.string()}, {},
        {"ASAN_OPTIONS=quarantine_size_mb=8"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(upperScreenColour(runner.dir()), Red);
    EXPECT_LT(run.peakRssKb, 300 * 1024);
}

// At real time the picture is made by the worker; the frames until then
// show the same list, and the window draws again once it has come.
TEST(Window, APictureDecodedOffTheFrameIsShownOnceItIsMade) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    PlayRunner runner;
    const fs::path game = writeGame(runner, 1);
    const fs::path input = runner.WriteFile("input.txt", "90 key:f12\n");
    RunResult run = runner.RunWith({"play", game.string(), "--renderer", "software", "--frames",
                                    "100", "--input", input.string()},
                                   {}, {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(upperScreenColour(runner.dir()), Red);
}
