// A picture is placed in its box as its fit says, decoded for the view a
// sprite shows and scaled to it once: area averaging where it is made
// smaller (a fine pattern becomes its mean, not a jagged sample of it),
// alpha-weighted (a transparent pixel's colour never bleeds), a part shown
// at its own size copied unchanged. The cache keeps only the view, and makes
// it at once or on its worker thread.
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PictureScale.h"
#include "platform/sdl/PngEncoder.h"
#include "platform/sdl/SdlLibrary.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<uint32_t> scale(const std::vector<uint32_t>& pixels, int32_t width,
                            const PictureRect& part, int32_t toWidth, int32_t toHeight) {
    std::vector<uint32_t> out(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight));
    ScalePixels(pixels.data(), width * 4, part, out.data(), toWidth * 4, toWidth, toHeight);
    return out;
}

} // namespace

TEST(PictureScale, AveragesAreasWeightsByAlphaAndCopiesItsOwnSize) {
    const uint32_t white = argb(255, 255, 255, 255), black = argb(255, 0, 0, 0);
    const uint32_t red = argb(255, 240, 0, 0), clear = argb(0, 0, 255, 0);
    // A 4x2 picture: a checker of white and black, then red beside green that is transparent.
    const std::vector<uint32_t> picture = {white, black, white, black, //
                                           black, white, red,   clear};
    struct Case {
        const char* name;
        PictureRect part;
        int32_t width, height;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"its own size is a copy", {0, 0, 4, 2}, 4, 2, picture},
        {"a part at its own size is a copy of the part",
         {1, 0, 2, 2},
         2,
         2,
         {black, white, white, red}},
        {"halved, each pixel the mean of the four it covers; the transparent "
         "pixel's colour is left out",
         {0, 0, 4, 2},
         2,
         1,
         {argb(255, 128, 128, 128), argb(191, 165, 85, 85)}},
        {"to one pixel, the whole mean", {0, 0, 2, 2}, 1, 1, {argb(255, 128, 128, 128)}},
        {"a third of a pixel's width: weighted by the part of each it covers",
         {0, 0, 3, 1},
         2,
         1,
         {argb(255, 170, 170, 170), argb(255, 170, 170, 170)}},
        {"doubled, the blend of the two nearest",
         {0, 0, 2, 1},
         4,
         1,
         {white, argb(255, 191, 191, 191), argb(255, 64, 64, 64), black}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out = scale(picture, 4, c.part, c.width, c.height);
        ASSERT_EQ(out.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(static_cast<int>((out[i] >> shift) & 0xFF),
                            static_cast<int>((c.want[i] >> shift) & 0xFF), 1)
                    << c.name << ", pixel " << i << ", bits from " << shift;
    }
}

// A one-pixel checker made six times smaller: each shown pixel covers 18 of
// each colour, so it is grey; sampling one pixel of the 36 would give black
// or white, the jagged look of a large picture drawn small.
TEST(PictureScale, AFinePatternMadeSmallerIsItsMeanNotASample) {
    const int32_t side = 600, shown = 100;
    std::vector<uint32_t> checker(static_cast<size_t>(side) * side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            checker[static_cast<size_t>(y * side + x)] =
                (x + y) % 2 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0);
    std::vector<uint32_t> out = scale(checker, side, {0, 0, side, side}, shown, shown);
    for (uint32_t pixel : out)
        ASSERT_NEAR(static_cast<int>(pixel & 0xFF), 128, 1);
}

// A picture blended up as it is drawn, a window at a time: the windows of
// any size and place tile into exactly the pixels of the whole, an axis at
// its own size is copied, and a transparent pixel's colour never bleeds.
TEST(BlendUpPixels, WindowsGiveThePixelsOfTheWholeAtEveryScale) {
    // 7x5, opaque but for a transparent green pixel and a half-transparent red one.
    const int32_t sw = 7, sh = 5;
    std::vector<uint32_t> picture(static_cast<size_t>(sw * sh));
    for (int32_t i = 0; i < sw * sh; ++i)
        picture[static_cast<size_t>(i)] = argb(255, (i * 37) % 256, (i * 91) % 256, (i * 13) % 256);
    picture[9] = argb(0, 0, 255, 0);
    picture[24] = argb(128, 255, 0, 0);
    struct Case {
        int32_t width, height;
    } cases[] = {{7, 5}, {14, 10}, {9, 7}, {8, 5}, {7, 11}, {23, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint32_t> whole(static_cast<size_t>(c.width * c.height));
        BlendUpPixels(picture.data(), sw * 4, sw, sh, c.width, c.height, {0, 0, c.width, c.height},
                      whole.data(), c.width * 4);
        if (c.width == sw && c.height == sh) {
            // A copy, but for the colour of a pixel that shows none.
            std::vector<uint32_t> copy = picture;
            copy[9] = 0;
            EXPECT_EQ(whole, copy) << "its own size is a copy";
        }
        for (uint32_t pixel : whole) {
            if (pixel >> 24 != 0) {
                EXPECT_LT((pixel >> 8) & 0xFF, 255u) << "no pure green bleeds";
            }
        }
        // Windows of several shapes, each tiling the whole.
        for (const auto& [tw, th] :
             {std::pair{1, 1}, {3, 2}, {5, 4}, {c.width, 1}, {2, c.height}}) {
            std::vector<uint32_t> tiled(whole.size(), 0x12345678);
            for (int32_t y = 0; y < c.height; y += th)
                for (int32_t x = 0; x < c.width; x += tw) {
                    const PictureRect window{x, y, std::min(tw, c.width - x),
                                             std::min(th, c.height - y)};
                    std::vector<uint32_t> part(static_cast<size_t>(window.width * window.height));
                    BlendUpPixels(picture.data(), sw * 4, sw, sh, c.width, c.height, window,
                                  part.data(), window.width * 4);
                    for (int32_t row = 0; row < window.height; ++row)
                        std::copy_n(part.begin() + row * window.width, window.width,
                                    tiled.begin() + (y + row) * c.width + x);
                }
            EXPECT_EQ(tiled, whole) << "windows of " << tw << "x" << th;
        }
    }
    // Doubled, the blend of the two nearest, as the cache's own scaling blends.
    const uint32_t white = argb(255, 255, 255, 255), black = argb(255, 0, 0, 0);
    const std::vector<uint32_t> pair = {white, black};
    std::vector<uint32_t> doubled(4);
    BlendUpPixels(pair.data(), 8, 2, 1, 4, 1, {0, 0, 4, 1}, doubled.data(), 16);
    EXPECT_EQ(doubled, (std::vector<uint32_t>{white, argb(255, 191, 191, 191),
                                              argb(255, 64, 64, 64), black}));
}

TEST(PlacePicture, FillCutsTheCentredPartOfTheBoxsShapeAndFitLetterboxesInsideIt) {
    struct Case {
        const char* name;
        PictureFit fit;
        PictureInfo size;
        PictureRect part; // a width of 0: the whole picture
        float x, y, width, height;
    };
    // The box: at (10, 20), 540 x 400.
    const Case cases[] = {
        {"stretch leaves it as it is", PictureFit::Stretch, {1600, 900}, {}, 10, 20, 540, 400},
        {"fill, a wider picture: its middle, cut at the sides",
         PictureFit::Fill,
         {1600, 900},
         {192, 0, 1215, 900},
         10,
         20,
         540,
         400},
        {"fill, a taller picture: cut above and below",
         PictureFit::Fill,
         {300, 800},
         {0, 289, 300, 222},
         10,
         20,
         540,
         400},
        {"fit, a wider picture: bands above and below",
         PictureFit::Fit,
         {1600, 900},
         {},
         10,
         68.125f,
         540,
         303.75f},
        {"fit, a taller picture: bands beside it",
         PictureFit::Fit,
         {300, 800},
         {},
         205,
         20,
         150,
         400},
        {"fill of the box's own shape cuts nothing",
         PictureFit::Fill,
         {1080, 800},
         {},
         10,
         20,
         540,
         400},
    };
    for (const Case& c : cases) {
        Sprite s;
        s.x = 10;
        s.y = 20;
        s.width = 540;
        s.height = 400;
        PlacePicture(c.fit, c.size, s);
        EXPECT_EQ(s.part, c.part) << c.name;
        EXPECT_FLOAT_EQ(s.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(s.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(s.width, c.width) << c.name;
        EXPECT_FLOAT_EQ(s.height, c.height) << c.name;
    }
}

namespace {

// A PNG of `width` x `height` whose left half is red and right half blue.
void writeHalves(const fs::path& file, int32_t width, int32_t height) {
    PixelImage image{width, height, {}};
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = x < width / 2 ? 255 : 0;
            p[2] = x < width / 2 ? 0 : 255;
            p[3] = 255;
        }
    Result<std::vector<uint8_t>> png = EncodePngRgb(image);
    ASSERT_TRUE(png) << png.error();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
}

// Prepares `view` until it is no longer being made (the worker's), at most 20 s.
WithWarning<PictureState> prepareUntilMade(PictureCache& cache, PictureId id,
                                           const PictureView& view) {
    for (int i = 0; i < 2000; ++i) {
        WithWarning<PictureState> state = cache.Prepare(id, view);
        if (state.value != PictureState::Making) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {PictureState::Making, {}};
}

} // namespace

// A picture of 4000x3000 shown at 540x400 is kept as 540x400 pixels, made
// once whether at once or by the worker; the view taken is the drawing's, and
// a view dropped by the drawing is made again when it is asked for.
TEST(PictureCache, KeepsOnlyTheViewAtTheSizeItIsShownAt) {
    if (!SdlLibrary::Get()) GTEST_SKIP() << "no SDL";
    tsuzuri::testing::TempDir dir;
    const fs::path file = dir.path() / "large.png";
    writeHalves(file, 4000, 3000);
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        PictureCache cache;
        cache.SetBackground(background);
        WithWarning<PictureId> id = cache.Load(file);
        ASSERT_NE(id.value, 0u) << id.warning;
        EXPECT_EQ(cache.Info(id.value).width, 4000);
        EXPECT_EQ(cache.Info(id.value).height, 3000);
        const PictureView view{{0, 0, 4000, 3000}, 540, 400};
        WithWarning<PictureState> state = prepareUntilMade(cache, id.value, view);
        ASSERT_EQ(state.value, PictureState::Ready) << state.warning;
        EXPECT_EQ(cache.TakeArrivals(),
                  background ? std::vector<PictureId>{id.value} : std::vector<PictureId>{});
        SDL_Surface* made = cache.Take(id.value, view);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->w, 540);
        EXPECT_EQ(made->h, 400);
        const uint32_t* row = static_cast<const uint32_t*>(made->pixels);
        EXPECT_EQ(row[0], argb(255, 255, 0, 0));
        EXPECT_EQ(row[539], argb(255, 0, 0, 255));
        (*SdlLibrary::Get())->SDL_FreeSurface(made);
        // Taken, it is the drawing's: ready, and not handed out twice.
        EXPECT_EQ(cache.Prepare(id.value, view).value, PictureState::Ready);
        EXPECT_EQ(cache.Take(id.value, view), nullptr);
        cache.ForgetTaken();
        ASSERT_EQ(prepareUntilMade(cache, id.value, view).value, PictureState::Ready);
        made = cache.Take(id.value, view);
        ASSERT_NE(made, nullptr);
        (*SdlLibrary::Get())->SDL_FreeSurface(made);
    }
}

// A file whose header is sound but whose pixels are not is told once, by the
// first preparation that decodes it, at once or from the worker.
TEST(PictureCache, APictureThatCannotBeDecodedIsOneWarning) {
    if (!SdlLibrary::Get()) GTEST_SKIP() << "no SDL";
    tsuzuri::testing::TempDir dir;
    const fs::path file = dir.path() / "cut.png";
    writeHalves(file, 64, 64);
    fs::resize_file(file, 60); // its header, then a few bytes of data
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        PictureCache cache;
        cache.SetBackground(background);
        WithWarning<PictureId> id = cache.Load(file);
        ASSERT_NE(id.value, 0u) << id.warning;
        const PictureView view{{0, 0, 64, 64}, 32, 32};
        WithWarning<PictureState> state = prepareUntilMade(cache, id.value, view);
        EXPECT_EQ(state.value, PictureState::Failed);
        EXPECT_NE(state.warning.find("picture " + file.string() + " cannot be decoded ("),
                  std::string::npos)
            << state.warning;
        EXPECT_NE(state.warning.find("; it is not shown"), std::string::npos) << state.warning;
        state = cache.Prepare(id.value, view);
        EXPECT_EQ(state.value, PictureState::Failed);
        EXPECT_EQ(state.warning, "");
    }
}
