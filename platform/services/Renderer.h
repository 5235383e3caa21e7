// Drawing: the game hands over a list of sprites and glyph runs each time
// the picture is needed, built in the back end's own pixels (the canvas
// scaled uniformly to them and centred, glyphs rasterised at the size they
// are shown at); a back end draws it (off-screen headless, into a window
// otherwise) and can read the pixels back for a screenshot. The bands left
// over beside the canvas stay in the clear colour.
#pragma once

#include "platform/base/Color.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tsuzuri {

// A picture the renderer has decoded; 0 is no picture.
using PictureId = uint32_t;

struct PictureInfo {
    int32_t width = 0, height = 0;
};

// Where a canvas stands in a picture of another size: scaled uniformly to
// fit, centred, on whole pixels.
struct CanvasPlacement {
    float scale = 1;                             // picture pixels per canvas pixel
    int32_t x = 0, y = 0, width = 0, height = 0; // the canvas's rectangle in the picture

    static CanvasPlacement Fit(int32_t canvasWidth, int32_t canvasHeight, int32_t pictureWidth,
                               int32_t pictureHeight);
};

// One textured or plain rectangle, in the list's pixels (origin top left, y down).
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

// Glyphs of one font, size and colour, drawn one bitmap pixel to one pixel
// of the list. The font file, face and pixel size name the glyph cache's
// entries: the same code point there is the same bitmap.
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
    // The text's own letters, or what is drawn behind them (an outline, a
    // shadow): a measure of legibility compares the one with the other.
    enum class Role : int32_t { Ink, Backing } role = Role::Ink;
    // The widget that drew the run, for tools that measure a text; a back
    // end never reads it.
    const void* source = nullptr;
    // Keeps the glyphs' coverage alive as long as the run, where the font
    // may drop the size it was rasterised at (a size only drawing uses).
    std::shared_ptr<const void> coverageOwner;
};

// What one frame shows, in drawing order, in a picture of `width` x
// `height` pixels: the canvas at `canvas` inside it.
struct DrawList {
    struct Item {
        enum class Kind : int32_t { Sprite, Glyphs } kind = Kind::Sprite;
        Sprite sprite;
        GlyphRun glyphs;
    };
    // The pixels the list is built in. A renderer of another size scales the
    // list to fit (pictures and glyph bitmaps alike); 0 x 0 is the
    // renderer's own size.
    int32_t width = 0, height = 0;
    // The canvas in those pixels; nothing is drawn outside it. A width of 0
    // is the whole list.
    CanvasPlacement canvas;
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
    // The size of the picture drawn, in pixels (a window's drawable pixels,
    // which a high-DPI display counts at its own density); the draw list is
    // best built at it, so that nothing is scaled but pictures.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // True for a back end that shows every frame (a window); the engine then
    // draws every frame, otherwise only when a picture is asked for.
    virtual bool DrawsEveryFrame() const { return false; }

    // Decodes a picture file once and keeps it until `ReleasePictures`; the
    // same file gives the same id. 0 when it cannot be decoded: the warning
    // then names the file the first time only, so a caller reports it once.
    virtual WithWarning<PictureId> LoadPicture(const std::filesystem::path& file) = 0;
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
