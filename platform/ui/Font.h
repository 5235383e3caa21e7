// A loaded font face: where a font setting finds its file (and which
// installed fonts fill in for characters it lacks), the metrics of its
// glyphs at a pixel size and their 8-bit coverage bitmaps, both cached, so that
// the layout, an off-screen renderer and a window all use the same numbers.
#pragma once

#include "platform/base/Result.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsuzuri {

class Resources;

// One glyph at one pixel size. Pixels, relative to the pen on the baseline, y up.
struct GlyphMetrics {
    float advance = 0; // how far the pen moves
    int32_t left = 0;  // left edge of the coverage bitmap from the pen
    int32_t top = 0;   // top edge of the coverage bitmap above the baseline
    int32_t width = 0; // bitmap size; 0 x 0 for a glyph that draws nothing
    int32_t height = 0;
    uint32_t glyphIndex = 0; // 0 when the font lacks the character
};

// The coverage of one glyph: exactly GlyphMetrics::width x height bytes, rows
// from top to bottom, 0 (empty) .. 255 (covered).
struct GlyphBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

// Vertical metrics at one pixel size, pixels, scaled linearly from the font's
// design units. lineHeight = ascender - descender + line gap.
struct FontLineMetrics {
    float ascender = 0;  // baseline to top, positive
    float descender = 0; // baseline to bottom, negative
    float lineHeight = 0;
};

class Font {
    struct SizeCache;

public:
    static constexpr int32_t kMinPixelSize = 1;
    static constexpr int32_t kMaxPixelSize = 1024;

    // --- Finding a font ---

    // The font a game's font setting names, shared and cached so that a second
    // call is cheap. A non-empty setting is a font file inside the game folder
    // when it contains a '/' or '\\' or ends in .ttf, .otf, .ttc or .otc
    // (found through `resources`, confined as every resource), otherwise an
    // installed family name. An empty setting finds a Japanese sans-serif
    // font. A failure is one line naming what was looked for.
    static Result<std::shared_ptr<Font>> Resolve(const std::string& fontSetting,
                                                 const Resources& resources);
    // An installed family; an empty name finds a Japanese sans-serif font.
    static Result<std::shared_ptr<Font>> ResolveInstalled(const std::string& family);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& file() const { return file_; }
    int32_t faceIndex() const { return faceIndex_; }
    const std::string& familyName() const { return familyName_; }
    // True when this font itself has a glyph for `codePoint` (no fallback).
    bool HasGlyph(char32_t codePoint);

    // --- Glyphs at one size ---

    // Glyph access at one pixel size (clamped to kMinPixelSize..kMaxPixelSize).
    // It holds the font's lock while it lives (other threads wait), so keep one
    // for a layout or a draw. The references it hands out stay valid as long as
    // the Font (a size from AtSize) or as long as the Sized and its
    // coverageOwner() (a size from ForDrawing).
    class Sized {
    public:
        int32_t pixelSize() const;
        const FontLineMetrics& lineMetrics() const;
        // A code point the font lacks is taken from the first installed font
        // that has it, in fontconfig's order for Japanese sans-serif text, as
        // desktop text does; with none, it gets the font's missing-glyph box.
        // A value above U+10FFFF is measured as U+FFFD.
        const GlyphMetrics& glyph(char32_t codePoint);
        // The same glyph's advance and index, as `glyph` gives them, without
        // loading its outline for the bitmap box (left, top, width, height may
        // still be 0 until `glyph` is asked): enough to break lines. The
        // reference stays valid, and `glyph` later fills in the same entry.
        const GlyphMetrics& advance(char32_t codePoint);
        const GlyphBitmap& bitmap(char32_t codePoint);
        // Keeps this size's metrics and bitmaps alive, for a draw list that
        // borrows them after the Sized has gone.
        std::shared_ptr<const void> coverageOwner() const { return cache_; }

    private:
        friend class Font;
        Sized(Font& font, std::shared_ptr<SizeCache> cache);
        std::unique_lock<std::recursive_mutex> lock_;
        Font* font_;
        std::shared_ptr<SizeCache> cache_;
    };
    // A size the layout uses: kept as long as the Font.
    Sized AtSize(int32_t pixelSize);
    // A size that only drawing uses (text shown larger or smaller than it is
    // laid out): cached as well, so a frame drawn again rasterises nothing,
    // but only the DrawingSizes sizes used last are kept, so that a window
    // resized through many sizes does not pile them up. A size AtSize also
    // asks for is kept for good.
    Sized ForDrawing(int32_t pixelSize);
    static constexpr size_t DrawingSizes = 8;

private:
    struct MetricsEntry {
        GlyphMetrics metrics;
        bool loaded = false; // the advance and the glyph index
        bool boxed = false;  // the bitmap box as well
    };
    // Where the entries of 256 code points are: 1 + their place in
    // SizeCache::entries, 0 for one not asked yet. A text touches a few
    // characters of each block it uses (the demo: 448 characters in 73
    // blocks), so the entries themselves are kept together, not a page of
    // 256 each.
    struct MetricsPage {
        std::array<uint32_t, 256> entry{};
    };
    struct SizeCache {
        int32_t pixelSize = 0;
        bool drawingOnly = false; // dropped when unused for DrawingSizes newer drawing sizes
        uint64_t lastUse = 0;
        FontLineMetrics line;
        std::array<std::unique_ptr<MetricsPage>, 256> bmp; // code points below U+10000
        std::deque<MetricsEntry> entries;                  // a deque: an entry never moves
        // The entry of `codePoint` (below U+10000), made empty on first ask.
        MetricsEntry& entryOf(char32_t codePoint);
        std::unordered_map<char32_t, GlyphMetrics> astral;
        std::unordered_map<char32_t, GlyphBitmap> bitmaps;
    };

    friend struct FontRegistry;

    Font() = default;
    // The installed font that draws `codePoint` for this one, or null. Call with mutex_ held.
    Font* fallbackFor(char32_t codePoint);
    // `what` names the font in an error.
    static Result<std::shared_ptr<Font>> load(const std::filesystem::path& file, int32_t faceIndex,
                                              const std::string& what);
    Sized sized(int32_t pixelSize, bool drawingOnly);
    bool selectSize(int32_t pixelSize);
    // `withBox` false leaves out the bitmap box (Sized::advance).
    GlyphMetrics loadMetrics(char32_t codePoint, int32_t pixelSize, bool drawingOnly,
                             bool withBox = true);
    GlyphBitmap renderBitmap(const GlyphMetrics& metrics, int32_t pixelSize);

    std::filesystem::path file_;
    int32_t faceIndex_ = 0;
    std::string familyName_;
    bool isFallback_ = false; // a face loaded to fill in for others; it never falls back itself
    std::unordered_map<char32_t, Font*> fallbacks_;
    void* library_ = nullptr; // FT_Library, kept out of this header
    void* face_ = nullptr;    // FT_Face
    int32_t selectedSize_ = 0;
    std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<SizeCache>> sizes_;
    uint64_t useCount_ = 0; // orders the uses of drawing sizes
};

} // namespace tsuzuri
