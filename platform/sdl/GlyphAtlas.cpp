#include "platform/sdl/GlyphAtlas.h"

#include <algorithm>

namespace tsuzuri {

GlyphAtlas::~GlyphAtlas() {
    if (texture_) sdl_.SDL_DestroyTexture(texture_);
}

void GlyphAtlas::SelectFont(const GlyphRun& run) {
    fontKey_ = run.fontFile.string() + '#' + std::to_string(run.faceIndex) + '@' +
               std::to_string(run.pixelSize);
    auto [it, fresh] = fonts_.try_emplace(fontKey_, nextFont_);
    if (fresh) ++nextFont_;
    font_ = it->second;
}

bool GlyphAtlas::Find(const GlyphRun::Glyph& glyph, SDL_Rect& where) {
    if (glyph.image.width <= 0 || glyph.image.height <= 0 || !glyph.image.coverage) return false;
    uint64_t key = static_cast<uint64_t>(font_) << 32 | glyph.codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        where = it->second;
        return true;
    }
    while (!place(glyph.image, where)) {
        // Full: a taller texture, or at the greatest size an empty one; the
        // glyphs of the frames to come fill it again.
        if (!grow()) {
            reset();
            if (!place(glyph.image, where)) return false;
            break;
        }
    }
    glyphs_.emplace(key, where);
    return true;
}

bool GlyphAtlas::place(const GlyphImage& image, SDL_Rect& where) {
    if (!texture_) {
        texture_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, Size, height_);
        if (!texture_) return false;
        sdl_.SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    // One pixel between glyphs, so scaled drawing does not bleed a neighbour in.
    int32_t w = image.width + 1, h = image.height + 1;
    if (w > Size || h > Size) return false;
    if (shelfX_ + w > Size) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > height_) return false;
    where = {shelfX_, shelfY_, image.width, image.height};
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);

    upload_.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < upload_.size(); ++i)
        upload_[i] = static_cast<uint32_t>(image.coverage[i]) << 24 | 0x00FFFFFFu;
    sdl_.SDL_UpdateTexture(texture_, &where, upload_.data(), image.width * 4);
    return true;
}

// A texture of twice the height in place of the full one (SDL first draws
// what this frame already asked of the old one). False at the greatest size.
bool GlyphAtlas::grow() {
    if (height_ >= Size) return false;
    if (texture_) sdl_.SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    height_ = std::min(Size, height_ * 2);
    reset();
    return true;
}

// Empties the texture. The font numbers go with the glyphs (a window resized
// through many sizes would otherwise keep a number for each), but numbers
// are never given twice, so a glyph placed later in this frame under the
// selected font's number cannot be mistaken for another font's.
void GlyphAtlas::reset() {
    glyphs_.clear();
    fonts_.clear();
    if (!fontKey_.empty()) fonts_.emplace(fontKey_, font_);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

} // namespace tsuzuri
