#include "platform/sdl/SdlDrawing.h"

namespace tsuzuri {

SdlDrawing::SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, const PictureCache& pictures)
    : sdl_(sdl), renderer_(renderer), pictures_(pictures), atlas_(sdl, renderer),
      generation_(pictures.generation()) {}

SdlDrawing::~SdlDrawing() {
    dropTextures();
}

void SdlDrawing::dropTextures() {
    for (SDL_Texture* t : textures_)
        if (t) sdl_.SDL_DestroyTexture(t);
    textures_.clear();
}

static Uint8 byte(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

void SdlDrawing::Draw(const DrawList& list, const SDL_Rect* region) {
    if (pictures_.generation() != generation_) {
        dropTextures();
        generation_ = pictures_.generation();
    }
    sdl_.SDL_RenderSetLogicalSize(renderer_, 0, 0);
    sdl_.SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    sdl_.SDL_SetRenderDrawColor(renderer_, byte(list.clear.r), byte(list.clear.g),
                                byte(list.clear.b), 255);
    if (!region) sdl_.SDL_RenderClear(renderer_);
    // The canvas, scaled uniformly and centred; the bands keep the clear colour.
    if (list.width > 0 && list.height > 0)
        sdl_.SDL_RenderSetLogicalSize(renderer_, list.width, list.height);
    if (region) {
        // The fill reaches past the clip rectangle, so that every pixel the
        // items are drawn on again is cleared first, however the scale rounds.
        sdl_.SDL_RenderSetClipRect(renderer_, region);
        SDL_FRect fill{static_cast<float>(region->x - 2), static_cast<float>(region->y - 2),
                       static_cast<float>(region->w + 4), static_cast<float>(region->h + 4)};
        sdl_.SDL_RenderFillRectF(renderer_, &fill);
    }
    for (const DrawList::Item& item : list.items) {
        if (item.kind == DrawList::Item::Kind::Sprite)
            drawSprite(item.sprite);
        else
            drawGlyphs(item.glyphs);
    }
    if (region) sdl_.SDL_RenderSetClipRect(renderer_, nullptr);
    sdl_.SDL_RenderFlush(renderer_);
}

SDL_Texture* SdlDrawing::pictureTexture(PictureId picture) {
    SDL_Surface* surface = pictures_.surface(picture);
    if (!surface) return nullptr;
    if (textures_.size() < picture) textures_.resize(picture, nullptr);
    SDL_Texture*& texture = textures_[picture - 1];
    if (!texture) {
        texture = sdl_.SDL_CreateTextureFromSurface(renderer_, surface);
        if (texture) sdl_.SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

void SdlDrawing::drawSprite(const Sprite& sprite) {
    Uint8 a = byte(sprite.color.a);
    if (a == 0 || sprite.width <= 0 || sprite.height <= 0) return;
    SDL_FRect dst{sprite.x, sprite.y, sprite.width, sprite.height};
    if (sprite.picture == 0) {
        sdl_.SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetRenderDrawColor(renderer_, byte(sprite.color.r), byte(sprite.color.g),
                                    byte(sprite.color.b), a);
        sdl_.SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    SDL_Texture* texture = pictureTexture(sprite.picture);
    if (!texture) return;
    sdl_.SDL_SetTextureColorMod(texture, byte(sprite.color.r), byte(sprite.color.g),
                                byte(sprite.color.b));
    sdl_.SDL_SetTextureAlphaMod(texture, a);
    sdl_.SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

void SdlDrawing::drawGlyphs(const GlyphRun& run) {
    if (run.color.a == 0 || run.glyphs.empty()) return;
    atlas_.SelectFont(run);
    for (const GlyphRun::Glyph& glyph : run.glyphs) {
        SDL_Rect src;
        if (!atlas_.Find(glyph, src)) continue;
        SDL_Texture* texture = atlas_.texture();
        sdl_.SDL_SetTextureColorMod(texture, run.color.r, run.color.g, run.color.b);
        sdl_.SDL_SetTextureAlphaMod(texture, run.color.a);
        SDL_Rect dst{glyph.x, glyph.y, src.w, src.h};
        sdl_.SDL_RenderCopy(renderer_, texture, &src, &dst);
    }
}

} // namespace tsuzuri
