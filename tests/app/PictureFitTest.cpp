// How a background fills its screen, played through the command line and
// told by `check`: game.json's "pictureFit" for every row, a row's third
// field for its own picture. The picture is 1600x900 (16:9 on a 540x400
// screen): blue with a yellow band along its left edge, 100 pixels wide.
// Stretched, the band shows at the screen's left edge; filled, the sides
// are cut off and it does not; fitted, black bands lie above and below.
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PngEncoder.h"
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t Yellow = 0xF0E000, Blue = 0x2040C0, Black = 0x000000;

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string bandedPicture() {
    const int32_t width = 1600, height = 900;
    tsuzuri::PixelImage image{width, height, {}};
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = x < 100 ? Yellow : Blue;
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
            p[3] = 255;
        }
    tsuzuri::Result<std::vector<uint8_t>> png = tsuzuri::EncodePngRgb(image);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// The colour at (x, y) of the screenshot in `dir`.
uint32_t colourAt(const fs::path& dir, int32_t x, int32_t y) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        tsuzuri::Result<tsuzuri::PixelImage> shot = tsuzuri::PictureCache::Decode(entry.path());
        if (!shot) break;
        const size_t i = (static_cast<size_t>(y) * shot->width + x) * 4;
        return uint32_t{shot->rgba[i]} << 16 | uint32_t{shot->rgba[i + 1]} << 8 | shot->rgba[i + 2];
    }
    ADD_FAILURE() << "no screenshot in " << dir;
    return 0xFFFFFFFF;
}

struct FitCase {
    const char* name;
    const char* gameFit; // game.json's "pictureFit", or null
    const char* rowFit;  // the row's third field, or null
    uint32_t leftEdge;   // the colour at the upper screen's left edge, half way down
    uint32_t top;        // the colour at its top, in the middle
    bool stretched;      // check warns that it is out of shape
    bool unknownWord;    // check names the row's word
};

const FitCase fitCases[] = {
    {"Default", nullptr, nullptr, Yellow, Blue, true, false},
    {"GameFill", "fill", nullptr, Blue, Blue, false, false},
    {"GameFit", "fit", nullptr, Yellow, Black, false, false},
    {"RowFitOverGameFill", "fill", "fit", Yellow, Black, false, false},
    {"RowStretchOverGameFit", "fit", "stretch", Yellow, Blue, true, false},
    {"RowFill", nullptr, "fill", Blue, Blue, false, false},
    {"AnUnknownWordLeavesTheGamesFit", "fill", "squash", Blue, Blue, false, true},
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFitTest, TheScreenShowsThePictureAsTheGameOrItsRowSays) {
    const FitCase& c = GetParam();
    PlayRunner runner;
    const fs::path game = runner.Path("game");
    writeFile(game / "game.json", c.gameFit
                                      ? std::string("{\"pictureFit\": \"") + c.gameFit + "\"}\n"
                                      : std::string("{}\n"));
    writeFile(game / "Csv/scenario/scenario.csv", "0,0,,0,\n");
    writeFile(game / "Csv/data/bg.csv",
              std::string("0,wide") + (c.rowFit ? std::string(",") + c.rowFit : "") + "\n");
    writeFile(game / "Csv/script/script0.csv",
              "0,10,0,0,0,0,0,0,0,0,0,0\n1,21,0,0,0,100,0,0,0,0,0,0\n");
    const std::string picture = bandedPicture();
    ASSERT_FALSE(picture.empty());
    writeFile(game / "Image/bg/wide.png", picture);

    const fs::path input = runner.WriteFile("input.txt", "20 key:f12\n");
    RunResult run = runner.Play(game, {"--frames", "30", "--input", input.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The upper screen is the canvas's rows 20 to 420.
    EXPECT_EQ(colourAt(runner.dir(), 2, 220), c.leftEdge);
    EXPECT_EQ(colourAt(runner.dir(), 270, 22), c.top);

    RunResult check = runner.Run({"check", game.string()});
    const std::string stretched =
        "Csv/data/bg.csv:1:2: warning: image 0 (\"wide\") is 1600x900 and is stretched to the "
        "screen's 540x400, out of shape by 32 %";
    EXPECT_EQ(check.out.find(stretched) != std::string::npos, c.stretched) << check.out;
    const std::string unknown = "Csv/data/bg.csv:1:3: warning: image 0: \"squash\" is no fit";
    EXPECT_EQ(check.out.find(unknown) != std::string::npos, c.unknownWord) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureFitTest, ::testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
