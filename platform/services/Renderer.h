// Drawing: the game hands over a list of sprites and glyph runs in canvas
// pixels each time the picture is needed; a back end draws it (off-screen
// headless, into a window otherwise) and can read the pixels back for a
// screenshot.
#pragma once

#include "platform/base/Color.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tsuzuri {

// A picture the renderer has decoded; 0 is no picture.
using PictureId = uint32_t;

struct PictureInfo {
    int32_t width = 0, height = 0;
};

// One textured or plain rectangle, in canvas pixels (origin top left, y down).
struct Sprite {
    PictureId picture = 0; // 0 fills the rectangle with `color`
    float x = 0, y = 0, width = 0, height = 0;
    Color color;
};

// Glyphs of one colour, each at its pen position in canvas pixels.
struct GlyphRun {
    struct Glyph {
        uint32_t codepoint = 0;
        float x = 0, y = 0; // the baseline origin of the glyph
    };
    std::filesystem::path fontFile;
    int32_t pixelSize = 0;
    Color color;
    std::vector<Glyph> glyphs;
};

// What one frame shows, in drawing order.
struct DrawList {
    struct Item {
        enum class Kind : int32_t { Sprite, Glyphs } kind = Kind::Sprite;
        Sprite sprite;
        GlyphRun glyphs;
    };
    Color clear = {0, 0, 0, 1};
    std::vector<Item> items;
};

// The pixels of a drawn frame, 8-bit RGBA, row by row from the top.
struct PixelImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // The size of the picture drawn, in pixels.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // Decodes a picture file once; a failure when it cannot be decoded.
    virtual Result<PictureId> LoadPicture(const std::filesystem::path& file) = 0;
    virtual PictureInfo Info(PictureId picture) const = 0;
    virtual void Draw(const DrawList& list) = 0;
    // The last drawn frame.
    virtual PixelImage ReadPixels() const = 0;
};

} // namespace tsuzuri
