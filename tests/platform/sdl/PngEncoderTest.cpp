// The PNG files written are lossless: each one decoded back by libpng holds
// the picture's pixels (its alpha dropped), whatever the size and contents,
// up to pictures whose compressed data spans several IDAT chunks.
#include "platform/sdl/PngEncoder.h"
#include "platform/sdl/SdlLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace tsuzuri;

namespace {

// Encodes a table of generated pictures, decodes each PNG with libpng's simplified read API
// reached through SdlLibrary, and compares the result with the source byte by byte, skipping the
// source's alpha. Failures to load the library or decode come back as a failed Result, so the test
// can report them beside the case's name. A second test checks that malformed images are refused.
struct PngCase {
    const char* name;
    int32_t width, height;
    std::function<void(int32_t x, int32_t y, uint8_t* rgba)> pixel;
};

// A picture's RGB as libpng reads it back from `png`, or why it cannot.
Result<std::vector<uint8_t>> decodeRgb(const std::vector<uint8_t>& png, int32_t& width,
                                       int32_t& height) {
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) return Fail(library.error());
    const SdlLibrary& sdl = **library;
    // The stream reads straight from the vector's memory, so `png` must outlive it; the cast only
    // satisfies fmemopen's signature, as "rb" never writes.
    std::FILE* in = fmemopen(const_cast<uint8_t*>(png.data()), png.size(), "rb");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!sdl.png_image_begin_read_from_stdio(&image, in)) {
        std::fclose(in);
        return Fail(image.message);
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 37 x 5 in RGB gives 555 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the comparison's indexing relies on.
    const bool read = sdl.png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    std::fclose(in);
    if (!read) return Fail(image.message);
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    return rgb;
}

TEST(PngEncoder, DecodesBackToThePixelsEncoded) {
    uint32_t noise = 12345;
    // A fixed seed gives the same noise on every run, and the state is captured by reference so
    // the sequence continues from pixel to pixel.
    auto random = [&noise] {
        noise = noise * 1103515245u + 12345u;
        return static_cast<uint8_t>(noise >> 16);
    };
    const std::vector<PngCase> cases = {
        {"one pixel", 1, 1, [](int32_t, int32_t, uint8_t* p) { p[0] = 200, p[1] = 10, p[2] = 99; }},
        {"an odd width, a gradient", 37, 5,
         [](int32_t x, int32_t y, uint8_t* p) {
             p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 50),
             p[2] = static_cast<uint8_t>(x + y);
         }},
        {"a frame of flat panels with a varying alpha", 540, 960,
         [](int32_t x, int32_t y, uint8_t* p) {
             const bool panel = y > 440 && y < 610 && x > 10 && x < 530;
             p[0] = panel ? 10 : 40, p[1] = panel ? 15 : 30, p[2] = panel ? 30 : 60;
             p[3] = static_cast<uint8_t>(x);
         }},
        // Noise hardly compresses: more than one IDAT chunk of a megabyte.
        {"noise", 800, 600,
         [&random](int32_t, int32_t, uint8_t* p) {
             // 800 x 600 x 3 is 1,440,000 bytes of noise.
             p[0] = random(), p[1] = random(), p[2] = random();
         }},
    };
    for (const PngCase& c : cases) {
        PixelImage image;
        image.width = c.width;
        image.height = c.height;
        // Alpha starts at 255, so a callback that sets only three bytes leaves its pixel opaque.
        image.rgba.assign(static_cast<size_t>(c.width) * c.height * 4, 255);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                c.pixel(x, y, &image.rgba[(static_cast<size_t>(y) * c.width + x) * 4]);
        Result<std::vector<uint8_t>> png = EncodePngRgb(image);
        ASSERT_TRUE(png) << c.name << ": " << png.error();
        int32_t width = 0, height = 0;
        Result<std::vector<uint8_t>> rgb = decodeRgb(*png, width, height);
        ASSERT_TRUE(rgb) << c.name << ": " << rgb.error();
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        // Must stop here on a mismatch, since the loop below indexes the source by the decoded
        // size.
        ASSERT_EQ(rgb->size(), static_cast<size_t>(c.width) * c.height * 3) << c.name;
        size_t differ = 0;
        // Maps an RGB index to its RGBA one: 5 becomes 5 / 3 * 4 + 5 % 3 = 6, the second pixel's
        // blue.
        for (size_t i = 0; i < rgb->size(); ++i)
            differ += (*rgb)[i] != image.rgba[i / 3 * 4 + i % 3];
        EXPECT_EQ(differ, 0u) << c.name;
    }
}

TEST(PngEncoder, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    PixelImage image;
    image.width = 4;
    image.height = 4;
    // A 4 x 4 picture needs 64 bytes.
    image.rgba.resize(10);
    EXPECT_FALSE(EncodePngRgb(image));
    EXPECT_FALSE(EncodePngRgb(PixelImage{}));
}

} // namespace
