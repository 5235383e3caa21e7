// The software renderer's drawing. Pictures shown larger than they are: what
// a frame draws, whole or a rectangle at a time, is the same pixels whether
// the picture is blended up as it is drawn or copied from its kept
// shown-size copy, whatever the copies' budget leaves kept; the copies stay
// within the budget, go when a picture is shown at another size, and come
// back when it is shown at one size again. Glyphs blended onto the target
// directly are SDL's bytes, on targets with and without alpha, and so are
// pictures at partial opacity, opaque or not, and opaque ones at full
// opacity, blended directly, and a blinking icon with alpha over a few
// colours.
#include "platform/sdl/SdlDrawing.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PngEncoder.h"
#include "platform/sdl/SdlLibrary.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

constexpr int Width = 200, Height = 160;

// A PNG of `width` x `height` in which neighbouring pixels differ on every
// channel, so a pixel blended from the wrong neighbours shows.
void writePattern(const fs::path& file, int32_t width, int32_t height, int seed) {
    PixelImage image{width, height, {}};
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 + y * 11 + seed);
            p[1] = static_cast<uint8_t>(x * 5 + y * 53 + seed * 7);
            p[2] = static_cast<uint8_t>((x ^ y) * 29 + seed * 3);
            p[3] = 255;
        }
    Result<std::vector<uint8_t>> png = EncodePngRgb(image);
    ASSERT_TRUE(png) << png.error();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
}

DrawList::Item spriteItem(PictureId picture, float x, float y, float w, float h, float alpha) {
    DrawList::Item item;
    item.sprite.picture = picture;
    item.sprite.x = x;
    item.sprite.y = y;
    item.sprite.width = w;
    item.sprite.height = h;
    item.sprite.color = {1, 1, 1, alpha};
    return item;
}

// Where two frames first differ, for the failure's message.
std::string firstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i])
            return "first at " + std::to_string(i % Width) + "," + std::to_string(i / Width) +
                   ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]) + "; ";
    return "";
}

// A software renderer drawing into a surface of its own, with the drawing
// of the given shown-size budget, in `format`; with `direct`, the drawing
// may blend glyphs onto the surface itself.
struct Target {
    const SdlLibrary& sdl;
    PictureCache& pictures;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlDrawing> drawing;

    Target(const SdlLibrary& library, PictureCache& cache, size_t budget,
           uint32_t format = SDL_PIXELFORMAT_ARGB8888, bool direct = false)
        : sdl(library), pictures(cache) {
        surface = sdl.SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, format);
        if (surface) renderer = sdl.SDL_CreateSoftwareRenderer(surface);
        if (renderer) {
            drawing =
                std::make_unique<SdlDrawing>(sdl, renderer, pictures, direct ? surface : nullptr);
            drawing->SetShownBudget(budget);
        }
    }
    ~Target() {
        drawing.reset();
        if (renderer) sdl.SDL_DestroyRenderer(renderer);
        if (surface) sdl.SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out(static_cast<size_t>(Width) * Height);
        for (int y = 0; y < Height; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * Width],
                        static_cast<const uint8_t*>(surface->pixels) +
                            static_cast<size_t>(y) * surface->pitch,
                        Width * 4);
        return out;
    }
    // Draws `region` of `list` over a frame scribbled on there, so that
    // every pixel of it must be drawn anew.
    void drawRegion(const DrawList& list, const SDL_Rect& region) {
        for (int y = region.y; y < region.y + region.h; ++y)
            for (int x = region.x; x < region.x + region.w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<size_t>(y) * surface->pitch)[x] =
                    0xFF13579Bu;
        drawing->Draw(list, &region);
    }
};

} // namespace

TEST(SdlDrawing, ShownSizeCopiesGiveThePixelsOfBlendingUpWithinTheirBudget) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) GTEST_SKIP() << "no SDL";
    const SdlLibrary& sdl = **library;
    tsuzuri::testing::TempDir dir;
    writePattern(dir.path() / "a.png", 60, 40, 0);
    writePattern(dir.path() / "b.png", 50, 30, 91);
    PictureCache pictures;
    const PictureId a = pictures.Load(dir.path() / "a.png").value;
    const PictureId b = pictures.Load(dir.path() / "b.png").value;
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    // a at 2.5 times its size on a fractional place; b at scales that are no
    // whole numbers, half transparent, over it.
    auto listOf = [&](float aWidth, float aHeight) {
        DrawList list;
        list.width = Width;
        list.height = Height;
        list.clear = {0.1f, 0.2f, 0.3f, 1};
        list.items.push_back(spriteItem(a, 10.4f, 20, aWidth, aHeight, 1));
        list.items.push_back(spriteItem(b, 40, 50.6f, 130, 70, 0.6f));
        return list;
    };
    // The views a drawing takes are the cache's to make again once that
    // drawing is gone, as a scene prepares them before it draws.
    auto prepare = [&](const DrawList& list) {
        for (const DrawList::Item& item : list.items)
            pictures.Prepare(item.sprite.picture,
                             PictureView::Of(item.sprite, pictures.Info(item.sprite.picture)));
    };
    const DrawList list = listOf(150, 100), resized = listOf(170, 110);
    const size_t aBytes = 150 * 100 * 4, bBytes = 130 * 70 * 4, resizedBytes = 170 * 110 * 4;

    // The reference: every frame drawn whole, every picture blended up as
    // it is drawn.
    std::vector<uint32_t> want, wantResized;
    {
        Target plain(sdl, pictures, 0);
        ASSERT_TRUE(plain.drawing);
        prepare(list);
        plain.drawing->Draw(list);
        want = plain.pixels();
        prepare(resized);
        plain.drawing->Draw(resized);
        wantResized = plain.pixels();
        EXPECT_EQ(plain.drawing->ShownBytes(), 0u);
    }

    // Rectangles on edges of pictures, inside one, across both, one pixel.
    const SDL_Rect regions[] = {{0, 0, 200, 30},   {12, 22, 7, 5},   {100, 60, 60, 50},
                                {35, 45, 130, 80}, {159, 119, 1, 1}, {0, 100, 200, 60}};
    struct Case {
        const char* name;
        size_t budget;
        size_t kept;        // bytes kept once both are drawn twice
        size_t keptResized; // once a, resized, is drawn twice
    };
    const Case cases[] = {
        {"no budget: everything blended up as drawn", 0, 0, 0},
        {"room for both", SdlDrawing::DefaultShownBudget, aBytes + bBytes, resizedBytes + bBytes},
        {"room for one: the first made keeps it while it is drawn", aBytes, aBytes, bBytes},
        {"no room for the resized picture beside the other: it keeps blending up", aBytes + bBytes,
         aBytes + bBytes, bBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target target(sdl, pictures, c.budget);
        ASSERT_TRUE(target.drawing);
        // Once whole, then rectangles only: the copies are made on the
        // second frame that shows the pictures, only the rows it draws.
        prepare(list);
        target.drawing->Draw(list);
        ASSERT_EQ(target.pixels(), want);
        for (const SDL_Rect& region : regions) {
            target.drawRegion(list, region);
            ASSERT_EQ(target.pixels(), want)
                << firstDifference(target.pixels(), want) << "region " << region.x << ","
                << region.y << " " << region.w << "x" << region.h;
            EXPECT_LE(target.drawing->ShownBytes(), c.budget);
        }
        target.drawing->Draw(list);
        EXPECT_EQ(target.pixels(), want);
        EXPECT_EQ(target.drawing->ShownBytes(), c.kept);

        // Shown at another size, a's copy goes at once, and a copy at the
        // new size is made when that size is drawn again.
        prepare(resized);
        target.drawing->Draw(resized);
        EXPECT_EQ(target.pixels(), wantResized);
        EXPECT_LE(target.drawing->ShownBytes(), c.budget);
        EXPECT_LE(target.drawing->ShownBytes(), c.kept - std::min(c.kept, aBytes) + bBytes);
        for (const SDL_Rect& region : regions) {
            target.drawRegion(resized, region);
            ASSERT_EQ(target.pixels(), wantResized)
                << firstDifference(target.pixels(), wantResized) << "region " << region.x << ","
                << region.y << " " << region.w << "x" << region.h;
        }
        EXPECT_EQ(target.drawing->ShownBytes(), c.keptResized);

        // A smaller budget drops copies at once.
        target.drawing->SetShownBudget(0);
        EXPECT_EQ(target.drawing->ShownBytes(), 0u);
        target.drawing->Draw(resized);
        EXPECT_EQ(target.pixels(), wantResized);
    }

    // A copy no longer drawn gives its room to a picture drawn now; a
    // picture whose size changes every frame (zoomed) gets no copy.
    Target target(sdl, pictures, aBytes);
    ASSERT_TRUE(target.drawing);
    DrawList onlyA = list, onlyB = list;
    onlyA.items.pop_back();
    onlyB.items.erase(onlyB.items.begin());
    prepare(list);
    target.drawing->Draw(onlyA);
    target.drawing->Draw(onlyA);
    EXPECT_EQ(target.drawing->ShownBytes(), aBytes);
    for (uint64_t i = 0; i <= SdlDrawing::StaleDraws; ++i)
        target.drawing->Draw(onlyB);
    EXPECT_EQ(target.drawing->ShownBytes(), bBytes);
    target.drawing->SetShownBudget(SdlDrawing::DefaultShownBudget);
    for (float w = 150; w < 160; w += 1) {
        DrawList zoomed = listOf(w, 100);
        prepare(zoomed);
        target.drawing->Draw(zoomed);
    }
    EXPECT_EQ(target.drawing->ShownBytes(), bBytes);
}

TEST(SdlDrawing, GlyphsBlendedDirectlyAreTheBytesSdlDraws) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) GTEST_SKIP() << "no SDL";
    const SdlLibrary& sdl = **library;
    tsuzuri::testing::TempDir dir;
    writePattern(dir.path() / "back.png", 50, 40, 5);
    PictureCache pictures;
    const PictureId back = pictures.Load(dir.path() / "back.png").value;
    ASSERT_NE(back, 0u);
    // Glyphs of every coverage (a ramp, with clear and solid rows) over a
    // patterned picture, in colours SDL draws with different blitters,
    // overlapping as an outline's copies do and cut by the canvas's edge.
    constexpr int Side = 48;
    std::vector<uint8_t> coverage(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            coverage[static_cast<size_t>(y * Side + x)] =
                y < 4          ? 0
                : y > Side - 5 ? 255
                               : static_cast<uint8_t>((x * 11 + y * 7) % 256);
    const Color32 colours[] = {{255, 255, 255, 255}, {0, 0, 0, 255},     {255, 255, 0, 255},
                               {128, 128, 128, 255}, {10, 200, 90, 255}, {255, 255, 255, 200}};
    DrawList list;
    list.width = Width;
    list.height = Height;
    list.items.push_back(spriteItem(back, 0, 0, Width, Height, 1));
    for (size_t c = 0; c < std::size(colours); ++c) {
        DrawList::Item item;
        item.kind = DrawList::Item::Kind::Glyphs;
        item.glyphs.fontFile = "ramp.ttf";
        item.glyphs.pixelSize = Side;
        item.glyphs.color = colours[c];
        for (int i = 0; i < 6; ++i) {
            GlyphRun::Glyph glyph;
            glyph.codepoint = 0x41 + static_cast<uint32_t>(i);
            glyph.x = static_cast<int32_t>(c) * 30 - 10 + i * 3;
            glyph.y = i * 25 - 8 + static_cast<int32_t>(c % 2) * 20;
            glyph.image = {Side, Side, coverage.data()};
            item.glyphs.glyphs.push_back(glyph);
        }
        list.items.push_back(item);
    }
    pictures.Prepare(back, PictureView::Of(list.items[0].sprite, pictures.Info(back)));
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(format == SDL_PIXELFORMAT_ARGB8888 ? "ARGB target" : "XRGB target");
        std::vector<uint32_t> want;
        {
            Target sdlDraws(sdl, pictures, 0, format, false);
            ASSERT_TRUE(sdlDraws.drawing);
            pictures.Prepare(back, PictureView::Of(list.items[0].sprite, pictures.Info(back)));
            sdlDraws.drawing->Draw(list);
            want = sdlDraws.pixels();
        }
        Target direct(sdl, pictures, 0, format, true);
        ASSERT_TRUE(direct.drawing);
        pictures.Prepare(back, PictureView::Of(list.items[0].sprite, pictures.Info(back)));
        // SDL draws a colour's first glyphs, until checking it pays.
        for (int frame = 0; frame < 12; ++frame) {
            direct.drawing->Draw(list);
            ASSERT_EQ(direct.pixels(), want)
                << firstDifference(direct.pixels(), want) << "frame " << frame;
        }
        direct.drawRegion(list, {17, 23, 61, 45});
        EXPECT_EQ(direct.pixels(), want) << firstDifference(direct.pixels(), want);
        // The colours of this SDL's blitters are blended directly (a rule
        // that stopped matching SDL's arithmetic would leave SDL drawing
        // them: the same pixels, but no faster).
        for (uint32_t rgb : {0xFFFFFFu, 0x000000u, 0xFFFF00u, 0x808080u, 0x0AC85Au})
            EXPECT_TRUE(direct.drawing->BlendsGlyphs(rgb)) << std::hex << rgb;
    }
}

// The fade loop with one deliberate slip: a source byte of 200 over a
// destination byte of 100 comes out one higher than SDL's.
void slippedFade(const uint32_t* src, int srcPitch, bool srcOpaque, uint8_t alpha, int width,
                 int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    std::vector<uint32_t> before(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&before[static_cast<size_t>(y) * width],
                    reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch,
                    static_cast<size_t>(width) * 4);
    BlendFaded(src, srcPitch, srcOpaque, alpha, width, height, dst, dstPitch, dstAlpha);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s =
            reinterpret_cast<const uint8_t*>(src) + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch;
        const auto* was = reinterpret_cast<const uint8_t*>(&before[static_cast<size_t>(y) * width]);
        for (int i = 0; i < width * 4; ++i)
            if (s[i] == 200 && was[i] == 100) ++d[i];
    }
}

TEST(SdlDrawing, PicturesAtPartialOpacityBlendedDirectlyAreTheBytesSdlDraws) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) GTEST_SKIP() << "no SDL";
    const SdlLibrary& sdl = **library;
    tsuzuri::testing::TempDir dir;
    writePattern(dir.path() / "back.png", 50, 40, 5);
    writePattern(dir.path() / "front.png", 120, 90, 61);
    writePattern(dir.path() / "small.png", 60, 40, 23);
    PictureCache pictures;
    const PictureId back = pictures.Load(dir.path() / "back.png").value;
    const PictureId front = pictures.Load(dir.path() / "front.png").value;
    const PictureId small = pictures.Load(dir.path() / "small.png").value;
    // Every alpha from clear to opaque, on a pattern of colours.
    const PictureId alpha =
        pictures.Load(fs::path(TSUZURI_FIXTURES_DIR) / "drawing" / "alpha-pattern.png").value;
    ASSERT_NE(back, 0u);
    ASSERT_NE(front, 0u);
    ASSERT_NE(small, 0u);
    ASSERT_NE(alpha, 0u);

    // Over a patterned background blended up to the whole canvas, itself
    // half faded in (an alpha destination keeps what it blends to).
    struct Case {
        const char* name;
        PictureId picture;
        float x, y, w, h;
        bool alphaSource;
    };
    const Case cases[] = {
        {"opaque at its size, on a fractional place, cut by the canvas's edges", front, -10.4f,
         95.6f, 120, 90, false},
        {"opaque shown larger (its shown-size copy)", small, 30, 20, 150, 100, false},
        {"alpha at its size", alpha, 140.2f, 5, 64, 48, true},
        {"alpha shown larger (its shown-size copy)", alpha, 20, 30.4f, 160, 120, true},
    };
    const float opacities[] = {1 / 255.0f, 0.3f, 0.5f, 254 / 255.0f, 1};
    const SDL_Rect regions[] = {
        {0, 0, 200, 30}, {12, 22, 7, 5}, {100, 60, 100, 100}, {159, 119, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
            SCOPED_TRACE(format == SDL_PIXELFORMAT_ARGB8888 ? "ARGB target" : "XRGB target");
            for (float opacity : opacities) {
                SCOPED_TRACE("opacity " + std::to_string(opacity));
                DrawList list;
                list.width = Width;
                list.height = Height;
                list.clear = {0.1f, 0.2f, 0.3f, 0.5f};
                list.items.push_back(spriteItem(back, 0, 0, Width, Height, 0.5f));
                list.items.push_back(spriteItem(c.picture, c.x, c.y, c.w, c.h, opacity));
                auto prepare = [&] {
                    for (const DrawList::Item& item : list.items)
                        pictures.Prepare(
                            item.sprite.picture,
                            PictureView::Of(item.sprite, pictures.Info(item.sprite.picture)));
                };
                std::vector<uint32_t> want;
                {
                    Target sdlDraws(sdl, pictures, 0, format, false);
                    ASSERT_TRUE(sdlDraws.drawing);
                    prepare();
                    sdlDraws.drawing->Draw(list);
                    want = sdlDraws.pixels();
                }
                // Checked at once, and a loop that slips refused by its
                // check: both draw SDL's bytes, whole and by regions (the
                // second frame makes the shown-size copies).
                for (bool slipped : {false, true}) {
                    SCOPED_TRACE(slipped ? "slipped loop" : "fade loop");
                    Target direct(sdl, pictures, SdlDrawing::DefaultShownBudget, format, true);
                    ASSERT_TRUE(direct.drawing);
                    direct.drawing->SetFadeChecks(slipped ? slippedFade : BlendFaded, true);
                    prepare();
                    for (int frame = 0; frame < 3; ++frame) {
                        direct.drawing->Draw(list);
                        ASSERT_EQ(direct.pixels(), want)
                            << firstDifference(direct.pixels(), want) << "frame " << frame;
                    }
                    for (const SDL_Rect& region : regions) {
                        direct.drawRegion(list, region);
                        ASSERT_EQ(direct.pixels(), want)
                            << firstDifference(direct.pixels(), want) << "region " << region.x
                            << "," << region.y << " " << region.w << "x" << region.h;
                    }
                    // At full opacity only an opaque picture is ours (a copy).
                    const auto level = static_cast<uint8_t>(opacity * 255 + 0.5f);
                    if (level < 255 || !c.alphaSource) {
                        EXPECT_EQ(direct.drawing->BlendsFaded(level, c.alphaSource), !slipped);
                    }
                    // The background at 0.5, opaque, is blended directly too.
                    EXPECT_EQ(direct.drawing->BlendsFaded(128), !slipped);
                }
            }
        }
    }
}

// The fill loop with one deliberate slip: a destination byte of 100 comes
// out one higher than SDL's.
void slippedFill(uint32_t rgb, uint8_t alpha, int width, int height, uint32_t* dst, int dstPitch,
                 bool dstAlpha) {
    std::vector<uint8_t> was(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&was[static_cast<size_t>(y) * width * 4],
                    reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch,
                    static_cast<size_t>(width) * 4);
    BlendFill(rgb, alpha, width, height, dst, dstPitch, dstAlpha);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch;
        for (int i = 0; i < width * 4; ++i)
            if (was[static_cast<size_t>(y) * width * 4 + i] == 100) ++d[i];
    }
}

TEST(SdlDrawing, FillsBlendedDirectlyAreTheBytesSdlDraws) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) GTEST_SKIP() << "no SDL";
    const SdlLibrary& sdl = **library;
    tsuzuri::testing::TempDir dir;
    writePattern(dir.path() / "back.png", 50, 40, 5);
    PictureCache pictures;
    const PictureId back = pictures.Load(dir.path() / "back.png").value;
    ASSERT_NE(back, 0u);
    // Translucent panels over a patterned picture half faded in (an alpha
    // target keeps what it blends to): on whole and fractional places, cut
    // by the canvas's right and bottom edges, overlapping, below the size
    // left to SDL, and one left of the canvas (SDL's too).
    struct Fill {
        float x, y, w, h;
        Color a;
    };
    const Fill fills[] = {
        {10, 12, 150, 40, {0.04f, 0.06f, 0.13f, 0.7f}},
        {20.4f, 30.6f, 100.3f, 60.5f, {1, 1, 1, 0.25f}},
        {120.7f, 100.2f, 90, 70, {0.9f, 0.1f, 0.5f, 1 / 255.0f}},
        {5, 90.5f, 60, 0.9f, {0, 0, 0, 0.5f}},
        {30, 70, 140, 80, {0.5f, 0.5f, 0.5f, 1}},
        {-3.5f, 140, 80, 10, {0.2f, 0.9f, 0.3f, 0.6f}},
        {100, 5, 20, 20, {1, 0.5f, 0, 0.8f}},
    };
    DrawList list;
    list.width = Width;
    list.height = Height;
    list.clear = {0.1f, 0.2f, 0.3f, 0.5f};
    list.items.push_back(spriteItem(back, 0, 0, Width, Height, 0.5f));
    for (const Fill& f : fills) {
        DrawList::Item item = spriteItem(0, f.x, f.y, f.w, f.h, 1);
        item.sprite.color = f.a;
        list.items.push_back(item);
    }
    const SDL_Rect regions[] = {
        {0, 0, 200, 30}, {12, 22, 7, 5}, {100, 60, 100, 100}, {0, 90, 1, 2}};
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(format == SDL_PIXELFORMAT_ARGB8888 ? "ARGB target" : "XRGB target");
        auto prepare = [&] {
            pictures.Prepare(back, PictureView::Of(list.items[0].sprite, pictures.Info(back)));
        };
        std::vector<uint32_t> want;
        {
            Target sdlDraws(sdl, pictures, 0, format, false);
            ASSERT_TRUE(sdlDraws.drawing);
            prepare();
            sdlDraws.drawing->Draw(list);
            want = sdlDraws.pixels();
        }
        for (bool slipped : {false, true}) {
            SCOPED_TRACE(slipped ? "slipped loop" : "fill loop");
            Target direct(sdl, pictures, 0, format, true);
            ASSERT_TRUE(direct.drawing);
            if (slipped) direct.drawing->SetFillLoop(slippedFill);
            prepare();
            for (int frame = 0; frame < 2; ++frame) {
                direct.drawing->Draw(list);
                ASSERT_EQ(direct.pixels(), want)
                    << firstDifference(direct.pixels(), want) << "frame " << frame;
            }
            for (const SDL_Rect& region : regions) {
                direct.drawRegion(list, region);
                ASSERT_EQ(direct.pixels(), want)
                    << firstDifference(direct.pixels(), want) << "region " << region.x << ","
                    << region.y << " " << region.w << "x" << region.h;
            }
            // The panel's colour is filled directly (unless the loop slips).
            EXPECT_EQ(direct.drawing->BlendsFill(0x0A0F21, 179), !slipped);
        }
    }
}

DrawList::Item fillItem(float x, float y, float w, float h, Color color) {
    DrawList::Item item;
    item.sprite.x = x;
    item.sprite.y = y;
    item.sprite.width = w;
    item.sprite.height = h;
    item.sprite.color = color;
    return item;
}

// The fade loop with a deliberate slip on the pixels whose alpha is 128:
// their blue byte comes out one higher than SDL's.
void slippedAlphaFade(const uint32_t* src, int srcPitch, bool srcOpaque, uint8_t alpha, int width,
                      int height, uint32_t* dst, int dstPitch, bool dstAlpha) {
    BlendFaded(src, srcPitch, srcOpaque, alpha, width, height, dst, dstPitch, dstAlpha);
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                          static_cast<size_t>(y) * srcPitch);
        auto* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                              static_cast<size_t>(y) * dstPitch);
        for (int x = 0; x < width; ++x)
            if (s[x] >> 24 == 128) d[x] = (d[x] & ~0xFFu) | ((d[x] + 1) & 0xFFu);
    }
}

TEST(SdlDrawing, PicturesWithAlphaFadedOverAFewColoursAreTheBytesSdlDraws) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) GTEST_SKIP() << "no SDL";
    const SdlLibrary& sdl = **library;
    tsuzuri::testing::TempDir dir;
    writePattern(dir.path() / "back.png", 50, 40, 5);
    PictureCache pictures;
    const PictureId back = pictures.Load(dir.path() / "back.png").value;
    // Every alpha from clear to opaque, on a pattern of colours: the icon.
    const PictureId icon =
        pictures.Load(fs::path(TSUZURI_FIXTURES_DIR) / "drawing" / "alpha-pattern.png").value;
    ASSERT_NE(back, 0u);
    ASSERT_NE(icon, 0u);
    // A blinking icon at its size on a translucent panel over the clear
    // colour: under it one colour, two where the panel's edge crosses it,
    // and many where the panel lies over a picture (SDL draws those).
    struct Case {
        const char* name;
        bool picture;
        float panelTop;
        int colours; // under the icon, at most OverColours of them blended by us
    };
    const Case cases[] = {
        {"one colour under it", false, 10, 1},
        {"the panel's edge across it", false, 60, 2},
        {"a picture under the panel", true, 10, 0},
    };
    const float opacities[] = {1 / 255.0f, 0.3f, 0.61f, 254 / 255.0f};
    // Regions as a blink's frame draws them, holding the whole icon, and
    // one inside it, drawn again over the frame at the same opacity.
    struct Region {
        SDL_Rect rect;
        bool holdsIcon;
    };
    const Region regions[] = {
        {{99, 39, 68, 52}, true}, {{120, 50, 9, 9}, false}, {{0, 0, 200, 160}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
            SCOPED_TRACE(format == SDL_PIXELFORMAT_ARGB8888 ? "ARGB target" : "XRGB target");
            DrawList list;
            list.width = Width;
            list.height = Height;
            list.clear = {0.1f, 0.2f, 0.3f, 0.5f};
            if (c.picture) list.items.push_back(spriteItem(back, 0, 0, Width, Height, 1));
            list.items.push_back(fillItem(10, c.panelTop, 180, 140 - c.panelTop,
                                          {11 / 255.0f, 16 / 255.0f, 32 / 255.0f, 179 / 255.0f}));
            list.items.push_back(spriteItem(icon, 100.4f, 40, 64, 48, 1));
            auto prepare = [&] {
                for (const DrawList::Item& item : list.items)
                    if (item.sprite.picture != 0)
                        pictures.Prepare(
                            item.sprite.picture,
                            PictureView::Of(item.sprite, pictures.Info(item.sprite.picture)));
            };
            // The colours under the icon, as SDL draws the panel.
            std::vector<uint32_t> under;
            {
                DrawList bare = list;
                bare.items.pop_back();
                Target sdlDraws(sdl, pictures, 0, format, false);
                ASSERT_TRUE(sdlDraws.drawing);
                prepare();
                sdlDraws.drawing->Draw(bare);
                const std::vector<uint32_t> pixels = sdlDraws.pixels();
                for (int y = 40; y < 88; ++y)
                    for (int x = 100; x < 164; ++x) {
                        const uint32_t p = pixels[static_cast<size_t>(y) * Width + x];
                        if (std::find(under.begin(), under.end(), p) == under.end())
                            under.push_back(p);
                    }
            }
            if (c.colours > 0) {
                ASSERT_EQ(under.size(), static_cast<size_t>(c.colours));
            }
            // The icon blinks through its opacities, twice, as SDL draws
            // it; each pair of opacity and colour under it is checked once
            // SDL has drawn about three icons at it, and a loop that slips
            // is refused by the check.
            std::vector<std::vector<uint32_t>> want;
            {
                Target sdlDraws(sdl, pictures, 0, format, false);
                ASSERT_TRUE(sdlDraws.drawing);
                prepare();
                for (float opacity : opacities) {
                    list.items.back().sprite.color.a = opacity;
                    sdlDraws.drawing->Draw(list);
                    want.push_back(sdlDraws.pixels());
                }
            }
            for (bool slipped : {false, true}) {
                SCOPED_TRACE(slipped ? "slipped loop" : "fade loop");
                Target direct(sdl, pictures, SdlDrawing::DefaultShownBudget, format, true);
                ASSERT_TRUE(direct.drawing);
                direct.drawing->SetFadeChecks(slipped ? slippedAlphaFade : BlendFaded, false);
                prepare();
                for (int round = 0; round < 4; ++round)
                    for (size_t i = 0; i < std::size(opacities); ++i) {
                        list.items.back().sprite.color.a = opacities[i];
                        const Region& region = regions[(round + i) % std::size(regions)];
                        if (round == 0 || !region.holdsIcon) direct.drawing->Draw(list);
                        if (round > 0) direct.drawRegion(list, region.rect);
                        ASSERT_EQ(direct.pixels(), want[i])
                            << firstDifference(direct.pixels(), want[i]) << "round " << round
                            << ", opacity " << opacities[i];
                    }
                for (float opacity : opacities) {
                    const auto level = static_cast<uint8_t>(opacity * 255 + 0.5f);
                    EXPECT_FALSE(direct.drawing->BlendsFaded(level, true));
                    for (uint32_t p : under)
                        EXPECT_EQ(direct.drawing->BlendsFadedOver(icon, level, p),
                                  c.colours > 0 && !slipped)
                            << "opacity " << int{level} << " over " << std::hex << p;
                }
            }
        }
    }
}
