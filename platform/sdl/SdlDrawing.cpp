#include "platform/sdl/SdlDrawing.h"

#include <algorithm>

namespace tsuzuri {

SdlDrawing::SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, PictureCache& pictures)
    : sdl_(sdl), renderer_(renderer), pictures_(pictures), atlas_(sdl, renderer),
      generation_(pictures.generation()) {}

SdlDrawing::~SdlDrawing() {
    dropTextures();
}

void SdlDrawing::dropTextures() {
    bool any = false;
    for (const std::vector<Texture>& kept : textures_)
        for (const Texture& t : kept) {
            sdl_.SDL_DestroyTexture(t.texture);
            any = true;
        }
    textures_.clear();
    // The views taken for them are gone with them.
    if (any) pictures_.ForgetTaken();
}

static Uint8 byte(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

// True when a rectangle (canvas pixels) may put a pixel inside `region`; a
// pixel's margin on every side covers the rounding of fractional positions.
static bool touches(const SDL_Rect* region, float x, float y, float w, float h) {
    if (!region) return true;
    return x - 1 < static_cast<float>(region->x + region->w) &&
           x + w + 1 > static_cast<float>(region->x) &&
           y - 1 < static_cast<float>(region->y + region->h) &&
           y + h + 1 > static_cast<float>(region->y);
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
    // A list built for another size is scaled uniformly and centred; the
    // bands keep the clear colour.
    int outputWidth = 0, outputHeight = 0;
    sdl_.SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const bool sized = list.width > 0 && list.height > 0;
    if (sized && (list.width != outputWidth || list.height != outputHeight))
        sdl_.SDL_RenderSetLogicalSize(renderer_, list.width, list.height);
    // Nothing is drawn outside the canvas, nor outside `region`.
    SDL_Rect clip{0, 0, sized ? list.width : outputWidth, sized ? list.height : outputHeight};
    const CanvasPlacement& canvas = list.canvas;
    const bool clipped =
        canvas.width > 0 && canvas.height > 0 &&
        !(canvas.x == 0 && canvas.y == 0 && canvas.width == clip.w && canvas.height == clip.h);
    if (clipped) clip = {canvas.x, canvas.y, canvas.width, canvas.height};
    if (region) {
        const int left = std::max(clip.x, region->x), top = std::max(clip.y, region->y);
        const int right = std::min(clip.x + clip.w, region->x + region->w);
        const int bottom = std::min(clip.y + clip.h, region->y + region->h);
        clip = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    if (clipped || region) sdl_.SDL_RenderSetClipRect(renderer_, &clip);
    if (region && clip.w > 0 && clip.h > 0) {
        // The fill reaches past the clip rectangle, so that every pixel the
        // items are drawn on again is cleared first, however the scale rounds.
        SDL_FRect fill{static_cast<float>(clip.x - 2), static_cast<float>(clip.y - 2),
                       static_cast<float>(clip.w + 4), static_cast<float>(clip.h + 4)};
        sdl_.SDL_RenderFillRectF(renderer_, &fill);
    }
    // Items that cannot reach `region` are left out: clipped away, they
    // would cost their queueing and clipping and draw no pixel.
    region_ = region ? &clip : nullptr;
    if (!region || (clip.w > 0 && clip.h > 0))
        for (const DrawList::Item& item : list.items) {
            if (item.kind == DrawList::Item::Kind::Sprite) {
                const Sprite& s = item.sprite;
                if (touches(region_, s.x, s.y, s.width, s.height)) drawSprite(s);
            } else {
                drawGlyphs(item.glyphs);
            }
        }
    region_ = nullptr;
    if (clipped || region) sdl_.SDL_RenderSetClipRect(renderer_, nullptr);
    sdl_.SDL_RenderFlush(renderer_);
}

// The texture of the sprite's view of its picture, made from the view the
// cache made; while the cache is still making it, the texture of the view
// drawn last (the picture at its earlier size), or none.
SDL_Texture* SdlDrawing::pictureTexture(const Sprite& sprite) {
    const PictureId picture = sprite.picture;
    const PictureView view = PictureView::Of(sprite, pictures_.Info(picture));
    if (textures_.size() < picture) textures_.resize(picture);
    std::vector<Texture>& kept = textures_[picture - 1];
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!(kept[i].view == view)) continue;
        std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
        return kept.back().texture;
    }
    if (SDL_Surface* made = pictures_.Take(picture, view)) {
        SDL_Texture* texture = sdl_.SDL_CreateTextureFromSurface(renderer_, made);
        sdl_.SDL_FreeSurface(made);
        if (texture) {
            sdl_.SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            // A view smaller than the sprite (a picture enlarged) is blended
            // up, not repeated pixel by pixel; one of its size is copied.
            sdl_.SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            if (kept.size() >= PictureCache::ViewsKept) {
                sdl_.SDL_DestroyTexture(kept.front().texture);
                kept.erase(kept.begin());
            }
            kept.push_back({view, texture});
        }
    }
    return kept.empty() ? nullptr : kept.back().texture;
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
    SDL_Texture* texture = pictureTexture(sprite);
    if (!texture) return;
    sdl_.SDL_SetTextureColorMod(texture, byte(sprite.color.r), byte(sprite.color.g),
                                byte(sprite.color.b));
    sdl_.SDL_SetTextureAlphaMod(texture, a);
    sdl_.SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

void SdlDrawing::drawGlyphs(const GlyphRun& run) {
    if (run.color.a == 0 || run.glyphs.empty()) return;
    bool selected = false;
    for (const GlyphRun::Glyph& glyph : run.glyphs) {
        if (!touches(region_, static_cast<float>(glyph.x), static_cast<float>(glyph.y),
                     static_cast<float>(glyph.image.width), static_cast<float>(glyph.image.height)))
            continue;
        if (!selected) atlas_.SelectFont(run);
        selected = true;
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
