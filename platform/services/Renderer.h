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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// A picture the renderer has decoded; 0 is no picture.
using PictureId = uint32_t;

struct PictureInfo {
    int32_t width = 0, height = 0;
};

// A rectangle of a picture's own pixels.
struct PictureRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

// How a picture fills the box it is shown in.
enum class PictureFit : int32_t {
    Stretch, // all of the picture over all of the box, whatever their shapes
    Fill,    // scaled uniformly to cover the box, centred; what reaches past it is cut off
    Fit,     // scaled uniformly to lie inside the box, centred; the rest of the box stays empty
};

// "stretch", "fill", "fit"; and back, or nothing for another word.
const char* PictureFitName(PictureFit fit);
std::optional<PictureFit> ParsePictureFit(std::string_view name);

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
    // The part of the picture shown over the rectangle; a width of 0 is all of it.
    PictureRect part;
};

// Puts a picture of `size` into the box `sprite` holds as `fit` says: a
// `Fill` picture shows the centred part of it that has the box's shape, a
// `Fit` picture a centred rectangle of its own shape inside the box.
void PlacePicture(PictureFit fit, PictureInfo size, Sprite& sprite);

// What a sprite shows of its picture: the part, made at the sprite's size in
// whole pixels (at least 1, at most 8192 a side), or at the part's own size
// where the sprite is larger. Pictures are decoded and scaled down to a view
// once, and drawn from it one pixel to one (or blended up, where larger).
struct PictureView {
    PictureRect part;
    int32_t width = 0, height = 0;
    bool operator==(const PictureView&) const = default;

    static PictureView Of(const Sprite& sprite, PictureInfo size);
};

// Where a view of a picture stands.
enum class PictureState : int32_t {
    Ready,  // made: it can be drawn
    Making, // being made in the background; the frame shows what it has meanwhile
    Failed, // the picture cannot be decoded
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
        // Two items with the same stamp, other than 0, are the same: the
        // builder of a list gives an item it keeps from frame to frame a
        // stamp of its own, so that comparing it with the last frame's
        // need not walk its glyphs. 0: compare the item itself.
        uint64_t stamp = 0;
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

    // Reads a picture file's header once and keeps the picture until
    // `ReleasePictures`; the same file gives the same id. 0 when its header
    // refuses it (not a PNG or JPEG, cut short, too large): the warning then
    // names the file the first time only, so a caller reports it once.
    virtual WithWarning<PictureId> LoadPicture(const std::filesystem::path& file) = 0;
    // The size the picture's header declares.
    virtual PictureInfo Info(PictureId picture) const = 0;
    // Makes `view` of the picture, decoded and scaled once: at once for a
    // renderer that draws only when asked (headless, deterministic), in the
    // background for one whose frames must not wait (a window whose game
    // time is real time), the frames meanwhile drawing the picture at an
    // earlier size, or nothing. The warning of a picture that cannot be
    // decoded names it the first time only.
    virtual WithWarning<PictureState> PreparePicture(PictureId picture,
                                                     const PictureView& view) = 0;
    // Forgets every decoded picture (the scene that used them has gone).
    virtual void ReleasePictures() = 0;

    virtual void Draw(const DrawList& list) = 0;
    // The last drawn frame (the clear colour before the first).
    virtual PixelImage ReadPixels() const = 0;
    // `image` as a PNG file's bytes, 24-bit RGB (alpha is dropped).
    virtual Result<std::vector<uint8_t>> EncodePng(const PixelImage& image) const = 0;
};

} // namespace tsuzuri
