// The text layout generator: where every UTF-16 code unit of a text widget
// stands, as glyph quads in the widget box's local space. The headless mode,
// the line-start pass and the window all read this one layout.
#pragma once

#include "platform/base/Color.h"
#include "platform/ui/Font.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

enum class TextAnchor : int32_t { UpperLeft = 0, MiddleLeft = 1 };

struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 24;        // pixels (= canvas units at pixelsPerUnit 1)
    float lineSpacing = 1.0f; // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool horizontalWrap = true;  // wrap at the box width; lines may go on below the box
    bool richText = true;        // interpret <color=#rrggbb> and <color=#rrggbbaa> ... </color>
    float width = 0, height = 0; // the box, canvas units; local origin at its centre, y up
    float pixelsPerUnit = 1.0f;
};

// A line of the layout. Pixels, local space (y up).
struct TextLineInfo {
    int32_t startCharIdx; // first code unit of the line
    float topY;           // top edge of the line
    float height;         // font line height x lineSpacing
};

// A corner of a glyph quad: pixels, local space (x right, y up), and its colour.
struct TextVertex {
    float x, y;
    uint8_t r, g, b, a;
};

// One per caller, reused across layouts: it keeps its buffers between them.
class TextGenerator {
public:
    // --- Laying out ---

    // Lays out `text` (UTF-16) in the box of `settings`. Characters outside
    // mark-up take `defaultColor`. False when there is no font, the font size
    // is outside Font::kMinPixelSize..kMaxPixelSize or a setting is not a
    // finite number (pixelsPerUnit must be positive): then every code unit
    // gets a zero-area quad at the box's upper-left corner and there is one
    // line, so index arithmetic still holds. Once the buffers have grown to a
    // text's size, laying it out again allocates nothing.
    bool Populate(std::u16string_view text, const TextSettings& settings, Color32 defaultColor);
    // The lines and the content height Populate would give, without the
    // vertices (verts() is empty): the glyphs' advances alone are measured,
    // none of their outlines is loaded.
    bool Measure(std::u16string_view text, const TextSettings& settings);

    // --- The last layout ---

    // Lines in order; at least one. A line feed belongs to the line it ends, and a
    // text ending in a line feed has an empty last line starting at its size.
    const std::vector<TextLineInfo>& lines() const { return lines_; }
    // Exactly 4 per UTF-16 code unit, in text order: top-left, top-right,
    // bottom-right, bottom-left of the glyph's coverage bitmap (Font's
    // GlyphMetrics box at the pen), so vertex 4i is the bitmap's top-left pixel
    // corner. A code unit that draws nothing (space, line feed, other control
    // character, mark-up, the low half of a surrogate pair) has all four at the
    // pen position on the baseline. Pen positions are not rounded to pixels.
    const std::vector<TextVertex>& verts() const { return verts_; }
    int32_t characterCount() const { return static_cast<int32_t>(verts_.size() / 4); }
    // The height of all lines; pixels.
    float contentHeight() const { return contentHeight_; }

    // --- Laying out line by line (the line-start pass) ---

    // Starts laying out `text` one line at a time, for a reader that inserts
    // line feeds as it goes; `text` must outlive the pass, which EndLines
    // ends. Only line starts are kept: lines() holds starts (no tops), and
    // verts() and the content height are not kept up to date. False when
    // Populate would fail: then there is one line and no more.
    bool BeginLines(std::u16string_view text, const TextSettings& settings);
    // Lays out on until line `index` has begun; false when the text ends first.
    bool LayOutToLine(size_t index);
    // The text with the inserted line feeds, as far as laid out (or a little further).
    std::u16string_view editedText() const { return work_; }
    // Inserts a line feed before code unit `at` of editedText() and goes back to
    // the last line start before it, so that a few lines are laid out again,
    // not the whole text. The lines from there on are laid out anew.
    void InsertLineFeed(size_t at);
    // Ends the pass: the whole text with every inserted line feed.
    std::u16string EndLines();

private:
    // Per code unit, during a layout.
    struct Placed {
        float penX; // from the line's left edge, pixels
        int32_t line;
        const GlyphMetrics* glyph; // null for a unit that takes no space
        Color32 color;
    };
    struct Tag {
        int32_t start, end; // code units [start, end)
        int32_t partner;    // matching tag, -1 when unmatched
        bool opens;
        Color32 color;
    };

    // Where a layout stands before its next code unit; it depends only on the
    // text before that unit.
    struct LayoutState {
        int32_t next = 0; // the next code unit to place
        float pen = 0;
        int32_t line = 0;
        int32_t lineStart = 0;
        int32_t prevEnd = 0;    // just after the last drawn character
        int32_t lastBreak = -1; // the latest break opportunity on this line
        bool lineHasCharacters = false;
        bool prevSpace = false;
        bool prevWide = false;
        size_t nextTag = 0;
        Color32 color{};
        int32_t colorTop = -1; // the colour stack's top in colorNodes_, -1 when empty
    };
    // The colour stack, kept as a tree so that a snapshot is one index.
    struct ColorNode {
        Color32 color;
        int32_t below;
    };

    static bool usable(const TextSettings& settings);
    void findTags(std::u16string_view text);
    void startLayout(std::u16string_view text, const TextSettings& settings, Color32 defaultColor);
    void placeUnits(std::u16string_view text, int32_t end, const TextSettings& settings,
                    Font::Sized& sized, size_t lineLimit, bool keepSnapshots, bool advancesOnly);
    // Populate, and Measure when `vertices` is false.
    bool layOut(std::u16string_view text, const TextSettings& settings, Color32 defaultColor,
                bool vertices);
    void failed(size_t count, const TextSettings& settings);
    bool takeSource();
    void restartLines();

    std::vector<TextLineInfo> lines_;
    std::vector<TextVertex> verts_;
    std::vector<Placed> placed_;
    std::vector<Tag> tags_;
    size_t tagLimit_ = 0; // tags the layout may meet; the others are not in its text yet
    std::vector<int32_t> tagStack_;
    std::vector<ColorNode> colorNodes_;
    LayoutState state_;
    // Line by line: the source, the part of it taken into the edited text,
    // and a snapshot at the first unit placed on each line.
    TextSettings lineSettings_;
    std::optional<Font::Sized> lineSized_;
    std::u16string_view source_;
    std::u16string ownedSource_; // the source after a tag was cut in two
    size_t sourceUsed_ = 0;
    std::u16string work_;
    std::vector<LayoutState> snapshots_;
    bool linesFailed_ = false;
    float contentHeight_ = 0;
};

} // namespace tsuzuri
