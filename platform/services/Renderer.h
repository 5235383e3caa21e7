// Drawing: the game hands over a list of sprites and glyph runs in canvas
// pixels each time the picture is needed; a back end draws it (off-screen
// headless, into a window otherwise) and can read the pixels back for a
// screenshot. The canvas is scaled uniformly to the back end's pixel size
// and centred; the bands left over stay in the clear colour.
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
    Color color; // multiplies the picture's colours; its alpha is the opacity
};

// The 8-bit coverage of one glyph, rows from the top; borrowed from the font
// for the time of one `Draw`, so the back end copies it when it caches it.
struct GlyphImage {
    int32_t width = 0, height = 0;
    const uint8_t* coverage = nullptr;
};

// Glyphs of one font, size and colour. The font file, face and pixel size
// name the glyph cache's entries: the same code point there is the same bitmap.
struct GlyphRun {
    struct Glyph {
        uint32_t codepoint = 0;
        int32_t x = 0, y = 0; // the top-left pixel of the glyph's bitmap
        GlyphImage image;
    };
    std::filesystem::path fontFile;
    int32_t faceIndex = 0;
    int32_t pixelSize = 0;
    Color32 color;
    std::vector<Glyph> glyphs;
};

// What one frame shows, in drawing order, on a canvas of `width` x `height`.
struct DrawList {
    struct Item {
        enum class Kind : int32_t { Sprite, Glyphs } kind = Kind::Sprite;
        Sprite sprite;
        GlyphRun glyphs;
    };
    int32_t width = 0, height = 0; // canvas pixels; 0 x 0 is the renderer's own size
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
    // True for a back end that shows every frame (a window); the engine then
    // draws every frame, otherwise only when a picture is asked for.
    virtual bool DrawsEveryFrame() const { return false; }

    // Decodes a picture file once and keeps it until `ReleasePictures`; the
    // same file gives the same id. 0 when it cannot be decoded: `error` then
    // names the file the first time only, so a caller reports it once.
    virtual PictureId LoadPicture(const std::filesystem::path& file, std::string& error) = 0;
    virtual PictureInfo Info(PictureId picture) const = 0;
    // Forgets every decoded picture (the scene that used them has gone).
    virtual void ReleasePictures() = 0;

    virtual void Draw(const DrawList& list) = 0;
    // The last drawn frame (the clear colour before the first).
    virtual PixelImage ReadPixels() const = 0;
    // `image` as a PNG file's bytes, 24-bit RGB (alpha is dropped).
    virtual Result<std::vector<uint8_t>> EncodePng(const PixelImage& image) const = 0;
};

} // namespace tsuzuri
