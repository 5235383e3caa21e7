// The glyph cache of a renderer: glyph bitmaps copied once into one texture
// (white, the coverage as alpha), packed in shelves. A glyph is found by its
// font file, face, pixel size and code point. The texture starts a few
// shelves tall and doubles its height when full, up to a square; full at
// that size, it is emptied and filled again from the glyphs drawn next
// (glyphs of sizes no longer drawn, after a resize, go the same way).
#pragma once

#include "platform/services/Renderer.h"

#include "platform/sdl/SdlLibrary.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsuzuri {

class GlyphAtlas {
public:
    static constexpr int32_t Size = 1024;         // the texture's width and greatest height
    static constexpr int32_t InitialHeight = 128; // a page's glyphs at reading sizes

    GlyphAtlas(const SdlLibrary& sdl, SDL_Renderer* renderer) : sdl_(sdl), renderer_(renderer) {}
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    // Selects the font of the glyphs looked up next (once per run).
    void SelectFont(const GlyphRun& run);
    // Where the glyph stands in the texture; false for an empty glyph or one
    // that cannot be placed.
    bool Find(const GlyphRun::Glyph& glyph, SDL_Rect& where);
    SDL_Texture* texture() const { return texture_; }

private:
    bool place(const GlyphImage& image, SDL_Rect& where);
    void reset();
    bool grow();

    const SdlLibrary& sdl_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    std::unordered_map<std::string, uint32_t> fonts_; // file, face and size -> font number
    std::unordered_map<uint64_t, SDL_Rect> glyphs_;   // font number << 32 | code point
    uint32_t font_ = 0;
    uint32_t nextFont_ = 0;
    std::string fontKey_; // the selected font's
    int32_t height_ = InitialHeight;
    int32_t shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::vector<uint32_t> upload_;
};

} // namespace tsuzuri
