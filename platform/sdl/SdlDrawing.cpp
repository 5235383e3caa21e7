#include "platform/sdl/SdlDrawing.h"

#include "platform/sdl/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsuzuri {

namespace {

// The pixels of the software renderer's scratch texture drawn in one band.
constexpr int BandPixels = 1 << 16;

void freeTexture(const SdlLibrary& sdl, SDL_Texture* texture, SDL_Surface* pixels) {
    if (texture) sdl.SDL_DestroyTexture(texture);
    if (pixels) sdl.SDL_FreeSurface(pixels);
}

// The nearest whole number to a position or a size, within the range a
// rectangle of SDL's may take.
int nearest(float v) {
    return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f) + 0.5f));
}

} // namespace

SdlDrawing::SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, PictureCache& pictures)
    : sdl_(sdl), renderer_(renderer), pictures_(pictures), atlas_(sdl, renderer),
      generation_(pictures.generation()) {
    SDL_RendererInfo info{};
    software_ = sdl_.SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlDrawing::~SdlDrawing() {
    dropTextures();
    if (scratch_) sdl_.SDL_DestroyTexture(scratch_);
}

void SdlDrawing::dropTextures() {
    bool any = false;
    for (const std::vector<Texture>& kept : textures_)
        for (const Texture& t : kept) {
            freeTexture(sdl_, t.texture, t.pixels);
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
    scaled_ = sized && (list.width != outputWidth || list.height != outputHeight);
    if (scaled_) sdl_.SDL_RenderSetLogicalSize(renderer_, list.width, list.height);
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
    clip_ = clip;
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
    // A band as tall as a scaled list's picture is not kept.
    if (scratch_ && scratchWidth_ * scratchHeight_ > 2 * BandPixels) {
        sdl_.SDL_DestroyTexture(scratch_);
        scratch_ = nullptr;
        scratchWidth_ = scratchHeight_ = 0;
    }
}

// The sprite's view of its picture, kept from the view the cache made;
// while the cache is still making it, the view drawn last (the picture at
// its earlier size), or none.
const SdlDrawing::Texture* SdlDrawing::pictureTexture(const Sprite& sprite) {
    const PictureId picture = sprite.picture;
    const PictureView view = PictureView::Of(sprite, pictures_.Info(picture));
    if (textures_.size() < picture) textures_.resize(picture);
    std::vector<Texture>& kept = textures_[picture - 1];
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!(kept[i].view == view)) continue;
        std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
        return &kept.back();
    }
    if (SDL_Surface* made = pictures_.Take(picture, view)) {
        Texture texture{view, nullptr, nullptr};
        if (software_) {
            // Its pixels, drawn by drawPixels.
            texture.pixels = made;
        } else {
            texture.texture = sdl_.SDL_CreateTextureFromSurface(renderer_, made);
            sdl_.SDL_FreeSurface(made);
            if (texture.texture) {
                sdl_.SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
                // A view smaller than the sprite (a picture enlarged) is
                // blended up, not repeated pixel by pixel; one of its size is
                // copied.
                sdl_.SDL_SetTextureScaleMode(texture.texture, SDL_ScaleModeLinear);
            }
        }
        if (texture.texture || texture.pixels) {
            if (kept.size() >= PictureCache::ViewsKept) {
                freeTexture(sdl_, kept.front().texture, kept.front().pixels);
                kept.erase(kept.begin());
            }
            kept.push_back(texture);
        }
    }
    return kept.empty() ? nullptr : &kept.back();
}

// The scratch texture, at least `w` x `h`.
SDL_Texture* SdlDrawing::scratch(int w, int h) {
    if (scratch_ && scratchWidth_ >= w && scratchHeight_ >= h) return scratch_;
    if (scratch_) sdl_.SDL_DestroyTexture(scratch_);
    scratchWidth_ = std::max(w, scratchWidth_);
    scratchHeight_ = std::max(h, scratchHeight_);
    scratch_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, scratchWidth_, scratchHeight_);
    if (!scratch_) {
        scratchWidth_ = scratchHeight_ = 0;
        return nullptr;
    }
    sdl_.SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    return scratch_;
}

// A picture on the software renderer: the sprite on whole pixels (its top
// left at the nearest pixel, its size rounded as its view's is), and of that
// only what lies in the clip rectangle, each pixel made from the view for
// its place in the whole (copied, or blended up where the view is smaller)
// and copied one to one through the scratch texture, a band at a time.
void SdlDrawing::drawPixels(const Texture& kept, const Sprite& sprite) {
    SDL_Surface* source = kept.pixels;
    const SDL_Rect whole{nearest(sprite.x), nearest(sprite.y), std::max(nearest(sprite.width), 1),
                         std::max(nearest(sprite.height), 1)};
    const int x0 = std::max(whole.x, clip_.x), y0 = std::max(whole.y, clip_.y);
    const int x1 = std::min(whole.x + whole.w, clip_.x + clip_.w);
    const int y1 = std::min(whole.y + whole.h, clip_.y + clip_.h);
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0;
    // A list drawn scaled is drawn in one band: bands scaled apart could
    // leave a seam between them.
    const int band = scaled_ ? y1 - y0 : std::clamp(BandPixels / w, 1, y1 - y0);
    SDL_Texture* texture = scratch(w, band);
    if (!texture) return;
    sdl_.SDL_SetTextureColorMod(texture, byte(sprite.color.r), byte(sprite.color.g),
                                byte(sprite.color.b));
    sdl_.SDL_SetTextureAlphaMod(texture, byte(sprite.color.a));
    const bool copy = source->w == whole.w && source->h == whole.h;
    for (int y = y0; y < y1; y += band) {
        const int h = std::min(band, y1 - y);
        const SDL_Rect rows{0, 0, w, h};
        void* pixels = nullptr;
        int pitch = 0;
        // Locking waits for the band before to be drawn.
        if (sdl_.SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) return;
        const PictureRect window{x0 - whole.x, y - whole.y, w, h};
        if (copy) {
            for (int row = 0; row < h; ++row)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch,
                            static_cast<const uint8_t*>(source->pixels) +
                                static_cast<size_t>(window.y + row) * source->pitch +
                                static_cast<size_t>(window.x) * 4,
                            static_cast<size_t>(w) * 4);
        } else {
            BlendUpPixels(static_cast<const uint32_t*>(source->pixels), source->pitch, source->w,
                          source->h, whole.w, whole.h, window, static_cast<uint32_t*>(pixels),
                          pitch);
        }
        sdl_.SDL_UnlockTexture(texture);
        const SDL_Rect at{x0, y, w, h};
        sdl_.SDL_RenderCopy(renderer_, texture, &rows, &at);
    }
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
    const Texture* kept = pictureTexture(sprite);
    if (!kept) return;
    if (kept->pixels) {
        drawPixels(*kept, sprite);
        return;
    }
    SDL_Texture* texture = kept->texture;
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
