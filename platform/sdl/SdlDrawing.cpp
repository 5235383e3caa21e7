#include "platform/sdl/SdlDrawing.h"

#include "platform/sdl/FadeBlend.h"
#include "platform/sdl/GlyphBlend.h"
#include "platform/sdl/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsuzuri {

namespace {

// The pixels of the software renderer's scratch texture drawn in one band.
constexpr int BandPixels = 1 << 16;

// The nearest whole number to a position or a size, within the range a
// rectangle of SDL's may take.
int nearest(float v) {
    return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f) + 0.5f));
}

} // namespace

SdlDrawing::SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, PictureCache& pictures,
                       SDL_Surface* target)
    : sdl_(sdl), renderer_(renderer), pictures_(pictures), atlas_(sdl, renderer),
      generation_(pictures.generation()) {
    SDL_RendererInfo info{};
    software_ = sdl_.SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software_ && target && target->format && target->format->BytesPerPixel == 4 &&
        !SDL_MUSTLOCK(target))
        target_ = target;
}

SdlDrawing::~SdlDrawing() {
    dropTextures();
    if (scratch_) sdl_.SDL_DestroyTexture(scratch_);
}

void SdlDrawing::freeTexture(Texture& texture) {
    dropShown(texture.shown);
    if (texture.texture) sdl_.SDL_DestroyTexture(texture.texture);
    if (texture.pixels) sdl_.SDL_FreeSurface(texture.pixels);
    texture.texture = nullptr;
    texture.pixels = nullptr;
}

void SdlDrawing::dropTextures() {
    bool any = false;
    for (std::vector<Texture>& kept : textures_)
        for (Texture& t : kept) {
            freeTexture(t);
            any = true;
        }
    textures_.clear();
    // The views taken for them are gone with them.
    if (any) pictures_.ForgetTaken();
}

void SdlDrawing::dropShown(Shown& shown) {
    if (shown.texture) {
        sdl_.SDL_DestroyTexture(shown.texture);
        shownBytes_ -= static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height) * 4;
    }
    shown = Shown{};
}

void SdlDrawing::dropAllShown() {
    for (std::vector<Texture>& kept : textures_)
        for (Texture& t : kept)
            dropShown(t.shown);
}

void SdlDrawing::SetShownBudget(size_t bytes) {
    shownBudget_ = bytes;
    makeRoom(0, UINT64_MAX);
}

// Makes room for `bytes` more within the budget by dropping copies last
// drawn before the `Draw` numbered `before`, the least recently drawn first;
// drops none and returns false when that cannot make room enough.
bool SdlDrawing::makeRoom(size_t bytes, uint64_t before) {
    if (bytes > shownBudget_) return false;
    size_t stale = 0;
    for (const std::vector<Texture>& kept : textures_)
        for (const Texture& t : kept)
            if (t.shown.texture && t.shown.drawn < before)
                stale +=
                    static_cast<size_t>(t.shown.width) * static_cast<size_t>(t.shown.height) * 4;
    if (shownBytes_ - stale + bytes > shownBudget_) return false;
    while (shownBytes_ + bytes > shownBudget_) {
        Shown* oldest = nullptr;
        for (std::vector<Texture>& kept : textures_)
            for (Texture& t : kept)
                if (t.shown.texture && t.shown.drawn < before &&
                    (!oldest || t.shown.drawn < oldest->drawn))
                    oldest = &t.shown;
        dropShown(*oldest);
    }
    return true;
}

static Uint8 byte(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

bool SdlDrawing::SameColorBytes(const Color& a, const Color& b) {
    return byte(a.r) == byte(b.r) && byte(a.g) == byte(b.g) && byte(a.b) == byte(b.b) &&
           byte(a.a) == byte(b.a);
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
    // Pictures are shown at other sizes on a target of another size (the
    // window resized, moved to a screen of another density).
    if (outputWidth != outputWidth_ || outputHeight != outputHeight_) {
        dropAllShown();
        outputWidth_ = outputWidth;
        outputHeight_ = outputHeight;
    }
    ++draws_;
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
    if (region && clip.w > 0 && clip.h > 0 && !clearsDirectly(list.clear, clip)) {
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

// Clears `clip` of a list drawn unscaled on the target directly, with the
// pixel SDL's fill writes for the colour (SDL_MapRGBA, opaque). SDL's own
// fill of a rectangle writes past the cache, so the items blended onto the
// target after it would read every line of it back from memory.
bool SdlDrawing::clearsDirectly(const Color& colour, const SDL_Rect& clip) {
    if (!target_ || scaled_ || clip.x < 0 || clip.y < 0 || clip.x + clip.w > target_->w ||
        clip.y + clip.h > target_->h)
        return false;
    const uint32_t pixel =
        sdl_.SDL_MapRGBA(target_->format, byte(colour.r), byte(colour.g), byte(colour.b), 255);
    sdl_.SDL_RenderFlush(renderer_);
    for (int y = clip.y; y < clip.y + clip.h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                                static_cast<size_t>(y) * target_->pitch) +
                        clip.x,
                    clip.w, pixel);
    return true;
}

// The sprite's view of its picture, kept from the view the cache made;
// while the cache is still making it, the view drawn last (the picture at
// its earlier size), or none.
SdlDrawing::Texture* SdlDrawing::pictureTexture(const Sprite& sprite) {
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
        Texture texture;
        texture.view = view;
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
                freeTexture(kept.front());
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

// The shown-size copy of `kept` at `width` x `height`, made now (its rows
// still to be blended up) when the view was drawn at that size the time
// before and the copy fits the budget, copies not drawn lately dropped to
// make room; null where the view is blended up as it is drawn.
SdlDrawing::Shown* SdlDrawing::shownCopy(Texture& kept, int width, int height) {
    Shown& shown = kept.shown;
    if (shown.texture && shown.width == width && shown.height == height) {
        shown.drawn = draws_;
        return &shown;
    }
    dropShown(shown);
    const bool again = kept.blendedWidth == width && kept.blendedHeight == height;
    kept.blendedWidth = width;
    kept.blendedHeight = height;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Copies drawn lately keep their room: pictures that do not fit the
    // budget together would otherwise take it in turns, each made again.
    if (!again || !makeRoom(bytes, draws_ > StaleDraws ? draws_ - StaleDraws : 0)) return nullptr;
    shown.texture = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!shown.texture) return nullptr;
    sdl_.SDL_SetTextureBlendMode(shown.texture, SDL_BLENDMODE_BLEND);
    shown.width = width;
    shown.height = height;
    shown.made.assign(static_cast<size_t>(height), 0);
    shown.drawn = draws_;
    shownBytes_ += bytes;
    return &shown;
}

// Blends up the rows of `shown` from `top` to `bottom` (exclusive) that are
// not yet, from `source`, each run of them at once across the whole width.
bool SdlDrawing::blendRows(Shown& shown, const SDL_Surface* source, int top, int bottom) {
    for (int row = top; row < bottom;) {
        if (shown.made[static_cast<size_t>(row)]) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < bottom && !shown.made[static_cast<size_t>(end)])
            ++end;
        const SDL_Rect rows{0, row, shown.width, end - row};
        void* pixels = nullptr;
        int pitch = 0;
        // Locking waits for the draws queued from the copy to be done.
        if (sdl_.SDL_LockTexture(shown.texture, &rows, &pixels, &pitch) != 0) return false;
        BlendUpPixels(static_cast<const uint32_t*>(source->pixels), source->pitch, source->w,
                      source->h, shown.width, shown.height, {0, row, shown.width, end - row},
                      static_cast<uint32_t*>(pixels), pitch);
        shown.opaque = shown.opaque && AllOpaque(static_cast<const uint32_t*>(pixels), pitch,
                                                 shown.width, end - row);
        sdl_.SDL_UnlockTexture(shown.texture);
        std::fill(shown.made.begin() + row, shown.made.begin() + end, uint8_t{1});
        row = end;
    }
    return true;
}

// A picture on the software renderer: the sprite on whole pixels (its top
// left at the nearest pixel, its size rounded as its view's is), and of that
// only what lies in the clip rectangle, each pixel made from the view for
// its place in the whole (copied, or blended up where the view is smaller)
// and copied one to one through the scratch texture, a band at a time; or,
// where the view is smaller and its shown-size copy is kept, copied one to
// one from that.
void SdlDrawing::drawPixels(Texture& kept, const Sprite& sprite) {
    SDL_Surface* source = kept.pixels;
    const SDL_Rect whole{nearest(sprite.x), nearest(sprite.y), std::max(nearest(sprite.width), 1),
                         std::max(nearest(sprite.height), 1)};
    const int x0 = std::max(whole.x, clip_.x), y0 = std::max(whole.y, clip_.y);
    const int x1 = std::min(whole.x + whole.w, clip_.x + clip_.w);
    const int y1 = std::min(whole.y + whole.h, clip_.y + clip_.h);
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0;
    const bool copy = source->w == whole.w && source->h == whole.h;
    // A view shown larger is copied one to one from its shown-size copy, when
    // there is one. (Not on a list drawn scaled: a scaled copy of a part of
    // the copy could sample other places than one of the band.)
    if (!copy && !scaled_) {
        if (Shown* shown = shownCopy(kept, whole.w, whole.h)) {
            if (blendRows(*shown, source, y0 - whole.y, y1 - whole.y)) {
                const SDL_Rect part{x0 - whole.x, y0 - whole.y, w, y1 - y0};
                const SDL_Rect at{x0, y0, w, y1 - y0};
                void* pixels = nullptr;
                int pitch = 0;
                // The software renderer's lock gives the texture's own pixels.
                if (fadesDirectly(sprite, shown->opaque, at) &&
                    sdl_.SDL_LockTexture(shown->texture, &part, &pixels, &pitch) == 0) {
                    blendFaded(sprite, static_cast<const uint32_t*>(pixels), pitch, shown->opaque,
                               at);
                    sdl_.SDL_UnlockTexture(shown->texture);
                    return;
                }
                sdl_.SDL_SetTextureColorMod(shown->texture, byte(sprite.color.r),
                                            byte(sprite.color.g), byte(sprite.color.b));
                sdl_.SDL_SetTextureAlphaMod(shown->texture, byte(sprite.color.a));
                sdl_.SDL_RenderCopy(renderer_, shown->texture, &part, &at);
                return;
            }
            dropShown(*shown);
        }
    }
    // A view at its shown size at partial opacity is blended from its own
    // pixels, with no band between: where its opacity is checked for its
    // kind of pixels, or where what lies under it is a few colours, each
    // checked under all of the view's.
    if (copy && fadeable(sprite)) {
        const SDL_Rect at{x0, y0, w, y1 - y0};
        const bool opaque = viewOpaque(kept);
        if ((!opaque && !BlendsFaded(byte(sprite.color.a), true) && fadesOver(kept, sprite, at)) ||
            fadesDirectly(sprite, opaque, at)) {
            blendFaded(sprite,
                       reinterpret_cast<const uint32_t*>(
                           static_cast<const uint8_t*>(source->pixels) +
                           static_cast<size_t>(y0 - whole.y) * source->pitch) +
                           (x0 - whole.x),
                       source->pitch, opaque, at);
            return;
        }
    }
    // A list drawn scaled is drawn in one band: bands scaled apart could
    // leave a seam between them.
    const int band = scaled_ ? y1 - y0 : std::clamp(BandPixels / w, 1, y1 - y0);
    SDL_Texture* texture = scratch(w, band);
    if (!texture) return;
    sdl_.SDL_SetTextureColorMod(texture, byte(sprite.color.r), byte(sprite.color.g),
                                byte(sprite.color.b));
    sdl_.SDL_SetTextureAlphaMod(texture, byte(sprite.color.a));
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
        const SDL_Rect at{x0, y, w, h};
        // A band blended up at partial opacity is blended from the band
        // (the software renderer's lock gives the texture's own pixels).
        const bool faded = !copy && fadeable(sprite);
        const bool opaqueBand = faded && viewOpaque(kept) &&
                                AllOpaque(static_cast<const uint32_t*>(pixels), pitch, w, h);
        if (faded && fadesDirectly(sprite, opaqueBand, at)) {
            blendFaded(sprite, static_cast<const uint32_t*>(pixels), pitch, opaqueBand, at);
            sdl_.SDL_UnlockTexture(texture);
            continue;
        }
        sdl_.SDL_UnlockTexture(texture);
        sdl_.SDL_RenderCopy(renderer_, texture, &rows, &at);
    }
}

// True when `sprite` may be blended onto the target by the fade loop: a
// white picture on a list drawn unscaled (at full opacity only an opaque
// one, see fadesDirectly).
bool SdlDrawing::fadeable(const Sprite& sprite) const {
    const Uint8 alpha = byte(sprite.color.a);
    return target_ && !scaled_ && alpha != 0 && byte(sprite.color.r) == 255 &&
           byte(sprite.color.g) == 255 && byte(sprite.color.b) == 255;
}

// Whether every pixel of `kept` is opaque, found the first time a fade asks.
bool SdlDrawing::viewOpaque(Texture& kept) {
    if (kept.opaque < 0) {
        const SDL_Surface* made = kept.pixels;
        kept.opaque =
            made && made->format && made->format->format == SDL_PIXELFORMAT_ARGB8888 &&
            !SDL_MUSTLOCK(made) &&
            AllOpaque(static_cast<const uint32_t*>(made->pixels), made->pitch, made->w, made->h);
    }
    return kept.opaque > 0;
}

void SdlDrawing::SetFadeChecks(FadeLoop loop, bool atOnce) {
    fadeLoop_ = loop;
    fadeCheckAtOnce_ = atOnce;
    std::fill(std::begin(fadeChecks_), std::end(fadeChecks_), uint8_t{0});
    for (auto& kind : sdlFadePixels_)
        std::fill(std::begin(kind), std::end(kind), uint64_t{0});
}

// True when `sprite`, its pixels from an `opaque` source or not, is to be
// blended onto the target at `at` by our loop rather than drawn by SDL: a
// white picture at partial opacity on a list drawn unscaled, its opacity
// checked for that kind of source. An opacity not checked yet is checked
// once SDL would draw more pixels at it (those drawn before and these) than
// the check costs; until then SDL draws them.
bool SdlDrawing::fadesDirectly(const Sprite& sprite, bool opaque, const SDL_Rect& at) {
    if (!fadeable(sprite)) return false;
    const Uint8 alpha = byte(sprite.color.a);
    // At full opacity SDL blends a picture with alpha in an arithmetic of
    // its own; an opaque one is a copy of its pixels.
    if (alpha == 255 && !opaque) return false;
    if (at.w <= 0 || at.h <= 0 || at.x < 0 || at.y < 0 || at.x + at.w > target_->w ||
        at.y + at.h > target_->h)
        return false;
    const uint8_t ok = opaque ? FadeOpaqueOk : FadeAnyOk;
    const uint8_t failed = opaque ? FadeOpaqueFailed : FadeAnyFailed;
    if (fadeChecks_[alpha] & ok) return true;
    if (fadeChecks_[alpha] & failed) return false;
    uint64_t& drawn = sdlFadePixels_[opaque ? 0 : 1][alpha];
    drawn += static_cast<uint64_t>(at.w) * static_cast<uint64_t>(at.h);
    if (!fadeCheckAtOnce_ && drawn < FadeCheckPixels[opaque ? 0 : 1]) return false;
    fadeChecks_[alpha] |= fadeCheck(alpha, !opaque) ? ok : failed;
    return (fadeChecks_[alpha] & ok) != 0;
}

// Blends the `at.w` x `at.h` source pixels at `src` onto the target at `at`
// at the sprite's opacity, after what the renderer has queued.
void SdlDrawing::blendFaded(const Sprite& sprite, const uint32_t* src, int srcPitch, bool opaque,
                            const SDL_Rect& at) {
    sdl_.SDL_RenderFlush(renderer_);
    fadeLoop_(src, srcPitch, opaque, byte(sprite.color.a), at.w, at.h,
              reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                          static_cast<size_t>(at.y) * target_->pitch) +
                  at.x,
              target_->pitch, target_->format->Amask != 0);
}

// Whether the fade loop gives SDL's bytes at opacity `alpha` on the
// target's format: a texture drawn by SDL at that opacity over a target,
// and compared with the loop's bytes, all 32 bits. Every pair of a source
// byte and a destination byte is on one of its colour channels (three
// pairs to a pixel, one on each), every destination alpha on every 256th
// pixel; the texture is opaque or, with `alphaSources`, drawn again with
// every source alpha in turn.
bool SdlDrawing::fadeCheck(uint8_t alpha, bool alphaSources) {
    constexpr int N = FadeProbeWidth, Rows = FadeProbeRows, Pairs = 256 * 256;
    std::vector<uint32_t> source(N * Rows), under(N * Rows), ours(N * Rows);
    for (int i = 0; i < N * Rows; ++i) {
        uint32_t s = 0, d = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t pair = static_cast<uint32_t>(std::min(3 * i + c, Pairs - 1));
            s |= (pair >> 8) << (16 - 8 * c);
            d |= (pair & 0xFF) << (16 - 8 * c);
        }
        source[static_cast<size_t>(i)] = s;
        under[static_cast<size_t>(i)] = static_cast<uint32_t>(i % 256) << 24 | d;
    }
    SDL_Surface* probe =
        sdl_.SDL_CreateRGBSurfaceWithFormat(0, N, Rows, 32, target_->format->format);
    SDL_Renderer* renderer = probe ? sdl_.SDL_CreateSoftwareRenderer(probe) : nullptr;
    SDL_Texture* picture = renderer ? sdl_.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                             SDL_TEXTUREACCESS_STREAMING, N, Rows)
                                    : nullptr;
    bool same = picture && !SDL_MUSTLOCK(probe);
    if (same) {
        sdl_.SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetTextureColorMod(picture, 255, 255, 255);
        sdl_.SDL_SetTextureAlphaMod(picture, alpha);
    }
    const bool dstAlpha = probe && probe->format->Amask != 0;
    const SDL_Rect all{0, 0, N, Rows};
    for (int sourceAlpha = alphaSources ? 0 : 255; same && sourceAlpha < 256; ++sourceAlpha) {
        for (uint32_t& pixel : source)
            pixel = (pixel & 0xFFFFFFu) | static_cast<uint32_t>(sourceAlpha) << 24;
        same = sdl_.SDL_UpdateTexture(picture, nullptr, source.data(), N * 4) == 0;
        for (int y = 0; y < Rows; ++y)
            std::memcpy(static_cast<uint8_t*>(probe->pixels) +
                            static_cast<size_t>(y) * probe->pitch,
                        &under[static_cast<size_t>(y) * N], N * 4);
        sdl_.SDL_RenderCopy(renderer, picture, &all, &all);
        sdl_.SDL_RenderFlush(renderer);
        ours = under;
        fadeLoop_(source.data(), N * 4, !alphaSources, alpha, N, Rows, ours.data(), N * 4,
                  dstAlpha);
        for (int y = 0; y < Rows && same; ++y)
            same = std::memcmp(static_cast<const uint8_t*>(probe->pixels) +
                                   static_cast<size_t>(y) * probe->pitch,
                               &ours[static_cast<size_t>(y) * N], N * 4) == 0;
    }
    if (picture) sdl_.SDL_DestroyTexture(picture);
    if (renderer) sdl_.SDL_DestroyRenderer(renderer);
    if (probe) sdl_.SDL_FreeSurface(probe);
    return same;
}

bool SdlDrawing::BlendsFadedOver(PictureId picture, uint8_t alpha, uint32_t under) const {
    if (picture == 0 || picture > textures_.size()) return false;
    for (const Texture& t : textures_[picture - 1]) {
        auto it = t.over.find(static_cast<uint64_t>(alpha) << 32 | under);
        if (it != t.over.end() && it->second.state > 0) return true;
    }
    return false;
}

// True when `sprite`, a view with alpha at its shown size, may be blended
// onto the target at `at` by the fade loop because what lies there is at
// most a few pixel values, each checked under every colour of the view at
// the sprite's opacity. A pair not checked yet is checked once SDL would
// draw more pixels over it than the check costs; until then SDL draws.
bool SdlDrawing::fadesOver(Texture& kept, const Sprite& sprite, const SDL_Rect& at) {
    const SDL_Surface* made = kept.pixels;
    if (!made || !made->format || made->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_MUSTLOCK(made) || static_cast<int64_t>(made->w) * made->h > OverViewPixels)
        return false;
    if (at.w <= 0 || at.h <= 0 || at.x < 0 || at.y < 0 || at.x + at.w > target_->w ||
        at.y + at.h > target_->h)
        return false;
    // The target must hold what the renderer has queued before it is read.
    sdl_.SDL_RenderFlush(renderer_);
    uint32_t under[OverColours];
    int count = 0;
    for (int y = at.y; y < at.y + at.h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target_->pixels) +
                                              static_cast<size_t>(y) * target_->pitch) +
            at.x;
        for (int x = 0; x < at.w; ++x) {
            const uint32_t p = row[x];
            if (count > 0 && p == under[count - 1]) continue;
            if (std::find(under, under + count, p) != under + count) continue;
            if (count == OverColours) return false;
            under[count++] = p;
        }
    }
    if (!kept.coloursKnown) {
        kept.coloursKnown = true;
        kept.colours.clear();
        kept.colours.reserve(static_cast<size_t>(made->w) * static_cast<size_t>(made->h));
        for (int y = 0; y < made->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(made->pixels) + static_cast<size_t>(y) * made->pitch);
            kept.colours.insert(kept.colours.end(), row, row + made->w);
        }
        std::sort(kept.colours.begin(), kept.colours.end());
        kept.colours.erase(std::unique(kept.colours.begin(), kept.colours.end()),
                           kept.colours.end());
        kept.colours.shrink_to_fit();
    }
    if (kept.colours.empty()) return false;
    const Uint8 alpha = byte(sprite.color.a);
    const uint64_t cost = 2 * kept.colours.size() + OverCheckPixels;
    bool checked = true;
    for (int i = 0; i < count; ++i) {
        const uint64_t key = static_cast<uint64_t>(alpha) << 32 | under[i];
        auto it = kept.over.find(key);
        if (it == kept.over.end()) {
            if (kept.over.size() >= OverChecksKept) return false;
            it = kept.over.emplace(key, Check{}).first;
        }
        Check& check = it->second;
        if (check.state == 0) {
            check.drawn += static_cast<uint64_t>(at.w) * static_cast<uint64_t>(at.h);
            if (!fadeCheckAtOnce_ && check.drawn < cost) {
                checked = false;
                continue;
            }
            check.state = overCheck(kept.colours, alpha, under[i]) ? 1 : -1;
        }
        if (check.state < 0) return false;
    }
    return checked;
}

// Whether the fade loop gives SDL's bytes for every one of `colours` (ARGB)
// at opacity `alpha` over the target pixel `under`: a texture of those
// colours drawn by SDL over a probe of that pixel, compared with the loop's
// bytes, all 32 bits.
bool SdlDrawing::overCheck(const std::vector<uint32_t>& colours, uint8_t alpha, uint32_t under) {
    const int n = static_cast<int>(colours.size());
    const int w = std::min(n, 256), h = (n + 255) / 256;
    std::vector<uint32_t> source(static_cast<size_t>(w) * h, colours.back());
    std::copy(colours.begin(), colours.end(), source.begin());
    std::vector<uint32_t> ours(source.size(), under);
    SDL_Surface* probe = sdl_.SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, target_->format->format);
    SDL_Renderer* renderer = probe ? sdl_.SDL_CreateSoftwareRenderer(probe) : nullptr;
    SDL_Texture* picture = renderer ? sdl_.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                             SDL_TEXTUREACCESS_STREAMING, w, h)
                                    : nullptr;
    bool same = picture && !SDL_MUSTLOCK(probe) &&
                sdl_.SDL_UpdateTexture(picture, nullptr, source.data(), w * 4) == 0;
    if (same) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(probe->pixels) +
                            static_cast<size_t>(y) * probe->pitch,
                        &ours[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
        sdl_.SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetTextureColorMod(picture, 255, 255, 255);
        sdl_.SDL_SetTextureAlphaMod(picture, alpha);
        const SDL_Rect all{0, 0, w, h};
        sdl_.SDL_RenderCopy(renderer, picture, &all, &all);
        sdl_.SDL_RenderFlush(renderer);
        fadeLoop_(source.data(), w * 4, false, alpha, w, h, ours.data(), w * 4,
                  probe->format->Amask != 0);
        for (int y = 0; y < h && same; ++y)
            same = std::memcmp(static_cast<const uint8_t*>(probe->pixels) +
                                   static_cast<size_t>(y) * probe->pitch,
                               &ours[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4) == 0;
    }
    if (picture) sdl_.SDL_DestroyTexture(picture);
    if (renderer) sdl_.SDL_DestroyRenderer(renderer);
    if (probe) sdl_.SDL_FreeSurface(probe);
    return same;
}

void SdlDrawing::drawSprite(const Sprite& sprite) {
    Uint8 a = byte(sprite.color.a);
    if (a == 0 || sprite.width <= 0 || sprite.height <= 0) return;
    SDL_FRect dst{sprite.x, sprite.y, sprite.width, sprite.height};
    if (sprite.picture == 0) {
        if (fillsDirectly(sprite, dst)) return;
        sdl_.SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetRenderDrawColor(renderer_, byte(sprite.color.r), byte(sprite.color.g),
                                    byte(sprite.color.b), a);
        sdl_.SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    Texture* kept = pictureTexture(sprite);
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

// True when the rectangle `dst` of `sprite`'s colour was blended onto the
// target by our fill loop rather than left to SDL: a translucent (or opaque)
// fill of some size on a list drawn unscaled, at a place not left of or
// above the target, its colour checked against SDL's fill and its whole
// pixels those SDL fills for it.
bool SdlDrawing::fillsDirectly(const Sprite& sprite, const SDL_FRect& dst) {
    if (!target_ || scaled_ || !(dst.x >= 0 && dst.y >= 0 && dst.w > 0 && dst.h > 0) ||
        dst.x + dst.w > 1e6f || dst.y + dst.h > 1e6f || dst.w * dst.h < FillMinPixels)
        return false;
    const uint32_t rgb = static_cast<uint32_t>(byte(sprite.color.r)) << 16 |
                         static_cast<uint32_t>(byte(sprite.color.g)) << 8 | byte(sprite.color.b);
    const Uint8 alpha = byte(sprite.color.a);
    const uint32_t colour = rgb << 8 | alpha;
    auto checked = fillChecks_.find(colour);
    if (checked == fillChecks_.end()) {
        // Past a few dozen colours (a fill whose colour is animated), SDL's.
        if (fillChecks_.size() >= 64) return false;
        checked = fillChecks_.emplace(colour, fillCheck(rgb, alpha)).first;
    }
    if (!checked->second) return false;
    SDL_Rect place{};
    if (!fillPlace(dst, place)) return false;
    const int left = std::max({place.x, clip_.x, 0}), top = std::max({place.y, clip_.y, 0});
    const int right = std::min({place.x + place.w, clip_.x + clip_.w, target_->w});
    const int bottom = std::min({place.y + place.h, clip_.y + clip_.h, target_->h});
    if (right <= left || bottom <= top) return true;
    // What the renderer still has queued lands first.
    sdl_.SDL_RenderFlush(renderer_);
    fillLoop_(rgb, alpha, right - left, bottom - top,
              reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                          static_cast<size_t>(top) * target_->pitch) +
                  left,
              target_->pitch, target_->format->Amask != 0);
    return true;
}

// Whether the fill loop gives SDL's bytes for a fill of `rgb` at `alpha` on
// the target's format: a row of every byte value on every channel (alpha
// too) filled by SDL, and by the loop, compared.
bool SdlDrawing::fillCheck(uint32_t rgb, uint8_t alpha) {
    constexpr int N = 256;
    SDL_Surface* probe = sdl_.SDL_CreateRGBSurfaceWithFormat(0, N, 1, 32, target_->format->format);
    SDL_Renderer* renderer = probe ? sdl_.SDL_CreateSoftwareRenderer(probe) : nullptr;
    bool same = renderer && !SDL_MUSTLOCK(probe);
    if (same) {
        auto* row = static_cast<uint32_t*>(probe->pixels);
        std::vector<uint32_t> ours(N);
        for (int i = 0; i < N; ++i)
            row[i] = ours[static_cast<size_t>(i)] = static_cast<uint32_t>(i) * 0x01010101u;
        sdl_.SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetRenderDrawColor(renderer, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, alpha);
        const SDL_FRect all{0, 0, N, 1};
        sdl_.SDL_RenderFillRectF(renderer, &all);
        sdl_.SDL_RenderFlush(renderer);
        fillLoop_(rgb, alpha, N, 1, ours.data(), N * 4, probe->format->Amask != 0);
        same = std::memcmp(row, ours.data(), N * 4) == 0;
    }
    if (renderer) sdl_.SDL_DestroyRenderer(renderer);
    if (probe) sdl_.SDL_FreeSurface(probe);
    return same;
}

// The whole pixels SDL fills for the rectangle `dst` (not left of or above
// the target), found by having SDL fill it across a row and down a column
// of probes and kept for the rectangles filled lately; false where those
// pixels are not one span each way.
bool SdlDrawing::fillPlace(const SDL_FRect& dst, SDL_Rect& place) {
    for (const auto& [rect, found] : fillPlaces_)
        if (rect.x == dst.x && rect.y == dst.y && rect.w == dst.w && rect.h == dst.h) {
            place = found;
            return true;
        }
    // The span SDL fills from `at` for `size` along one axis of a probe
    // reaching past the target's edge; false when it is not one span.
    auto span = [&](bool across, float at, float size, int edge, int& from, int& to) {
        const int n = std::min(static_cast<int>(std::ceil(at + size)), edge) + 2;
        SDL_Surface* probe = sdl_.SDL_CreateRGBSurfaceWithFormat(0, across ? n : 1, across ? 1 : n,
                                                                 32, target_->format->format);
        SDL_Renderer* renderer = probe ? sdl_.SDL_CreateSoftwareRenderer(probe) : nullptr;
        bool one = renderer && !SDL_MUSTLOCK(probe);
        if (one) {
            auto at_ = [&](int i) -> uint32_t& {
                return *reinterpret_cast<uint32_t*>(
                    static_cast<uint8_t*>(probe->pixels) +
                    (across ? static_cast<size_t>(i) * 4 : static_cast<size_t>(i) * probe->pitch));
            };
            for (int i = 0; i < n; ++i)
                at_(i) = 0;
            sdl_.SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            sdl_.SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            const SDL_FRect line = across ? SDL_FRect{at, 0, size, 1} : SDL_FRect{0, at, 1, size};
            sdl_.SDL_RenderFillRectF(renderer, &line);
            sdl_.SDL_RenderFlush(renderer);
            from = 0;
            while (from < n && at_(from) == 0)
                ++from;
            to = from;
            while (to < n && at_(to) != 0)
                ++to;
            for (int i = to; i < n && one; ++i)
                one = at_(i) == 0;
            // A span cut by the probe's end, short of the target's, is not known.
            if (to == n && n < edge + 2) one = false;
        }
        if (renderer) sdl_.SDL_DestroyRenderer(renderer);
        if (probe) sdl_.SDL_FreeSurface(probe);
        return one;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!span(true, dst.x, dst.w, target_->w, x0, x1) ||
        !span(false, dst.y, dst.h, target_->h, y0, y1))
        return false;
    place = {x0, y0, x1 - x0, y1 - y0};
    if (fillPlaces_.size() >= 16) fillPlaces_.erase(fillPlaces_.begin());
    fillPlaces_.push_back({dst, place});
    return true;
}

void SdlDrawing::SetFillLoop(FillLoop loop) {
    fillLoop_ = loop;
    fillChecks_.clear();
}

// The rule that blends glyphs of `rgb` onto the target as SDL's software
// renderer draws them from the atlas, found the first time the colour is
// drawn: a glyph texture of every coverage (across) drawn by SDL over a
// target of every value on each of its four bytes (down), and compared with
// each rule's bytes, the one SDL is likeliest to take first; -1 when none
// gives them (or past a few dozen colours, which SDL draws).
int SdlDrawing::glyphRule(uint32_t rgb) {
    if (auto it = glyphRules_.find(rgb); it != glyphRules_.end()) return it->second;
    if (glyphRules_.size() >= 64) return -1;
    int found = -1;
    constexpr int N = 256;
    SDL_Surface* probe = sdl_.SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, target_->format->format);
    SDL_Renderer* renderer = probe ? sdl_.SDL_CreateSoftwareRenderer(probe) : nullptr;
    SDL_Texture* glyph = renderer ? sdl_.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                           SDL_TEXTUREACCESS_STATIC, N, N)
                                  : nullptr;
    auto row = [](SDL_Surface* surface, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                           static_cast<size_t>(y) * surface->pitch);
    };
    if (glyph && !SDL_MUSTLOCK(probe)) {
        uint8_t coverage[N];
        uint32_t line[N];
        for (int x = 0; x < N; ++x) {
            coverage[x] = static_cast<uint8_t>(x);
            line[x] = static_cast<uint32_t>(x) << 24 | 0xFFFFFFu;
        }
        for (int y = 0; y < N; ++y) {
            const SDL_Rect one{0, y, N, 1};
            sdl_.SDL_UpdateTexture(glyph, &one, line, N * 4);
            std::fill_n(row(probe, y), N, static_cast<uint32_t>(y) * 0x01010101u);
        }
        sdl_.SDL_SetTextureBlendMode(glyph, SDL_BLENDMODE_BLEND);
        sdl_.SDL_SetTextureColorMod(glyph, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        sdl_.SDL_SetTextureAlphaMod(glyph, 255);
        const SDL_Rect all{0, 0, N, N};
        sdl_.SDL_RenderCopy(renderer, glyph, &all, &all);
        sdl_.SDL_RenderFlush(renderer);
        const bool alpha = probe->format->Amask != 0;
        // SDL blends a white glyph with its per-pixel-alpha blitter.
        const GlyphBlendRule first =
            rgb == 0xFFFFFFu ? GlyphBlendRule::PixelAlpha : GlyphBlendRule::Generic;
        const GlyphBlendRule second =
            rgb == 0xFFFFFFu ? GlyphBlendRule::Generic : GlyphBlendRule::PixelAlpha;
        for (GlyphBlendRule rule : {first, second}) {
            bool same = true;
            for (int y = 0; y < N && same; ++y) {
                uint32_t ours[N];
                std::fill_n(ours, N, static_cast<uint32_t>(y) * 0x01010101u);
                BlendGlyph(rule, rgb, coverage, 0, N, 1, ours, N * 4, alpha);
                same = std::memcmp(row(probe, y), ours, sizeof ours) == 0;
            }
            if (same) {
                found = static_cast<int>(rule);
                break;
            }
        }
    }
    if (glyph) sdl_.SDL_DestroyTexture(glyph);
    if (renderer) sdl_.SDL_DestroyRenderer(renderer);
    if (probe) sdl_.SDL_FreeSurface(probe);
    glyphRules_.emplace(rgb, found);
    return found;
}

// Blends an opaque run's glyphs onto the target directly, when a rule gives
// SDL's bytes for its colour; false where SDL is to draw them. A colour is
// checked (glyphRule) once SDL would draw more of its glyphs' pixels (those
// drawn before and these) than the check costs, so a short run never pays
// for it.
bool SdlDrawing::blendGlyphs(const GlyphRun& run) {
    if (!target_ || scaled_ || run.color.a != 255) return false;
    const uint32_t rgb = static_cast<uint32_t>(run.color.r) << 16 |
                         static_cast<uint32_t>(run.color.g) << 8 | run.color.b;
    const int left = std::max(clip_.x, 0), top = std::max(clip_.y, 0);
    const int right = std::min(clip_.x + clip_.w, target_->w);
    const int bottom = std::min(clip_.y + clip_.h, target_->h);
    // The part of a glyph inside the clip rectangle, empty when none is.
    auto inside = [&](const GlyphRun::Glyph& glyph) {
        const GlyphImage& image = glyph.image;
        if (image.width <= 0 || image.height <= 0 || !image.coverage) return SDL_Rect{};
        const int x0 = std::max(glyph.x, left), y0 = std::max(glyph.y, top);
        const int x1 = std::min(glyph.x + image.width, right);
        const int y1 = std::min(glyph.y + image.height, bottom);
        return x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{};
    };
    int rule = -1;
    if (auto it = glyphRules_.find(rgb); it != glyphRules_.end()) {
        rule = it->second;
    } else {
        // Past a few hundred colours (text whose colour is animated), the
        // colours not seen yet are SDL's.
        if (sdlGlyphPixels_.size() >= 256 && !sdlGlyphPixels_.count(rgb)) return false;
        uint64_t& drawn = sdlGlyphPixels_[rgb];
        for (const GlyphRun::Glyph& glyph : run.glyphs) {
            const SDL_Rect part = inside(glyph);
            drawn += static_cast<uint64_t>(part.w) * static_cast<uint64_t>(part.h);
        }
        if (drawn < GlyphCheckPixels) return false;
        rule = glyphRule(rgb);
    }
    if (rule < 0) return false;
    const bool alpha = target_->format->Amask != 0;
    bool flushed = false;
    for (const GlyphRun::Glyph& glyph : run.glyphs) {
        const GlyphImage& image = glyph.image;
        const SDL_Rect part = inside(glyph);
        if (part.w <= 0) continue;
        const int x0 = part.x, y0 = part.y, x1 = part.x + part.w, y1 = part.y + part.h;
        // What the renderer still has queued lands first.
        if (!flushed) sdl_.SDL_RenderFlush(renderer_);
        flushed = true;
        BlendGlyph(static_cast<GlyphBlendRule>(rule), rgb,
                   image.coverage + static_cast<size_t>(y0 - glyph.y) * image.width +
                       (x0 - glyph.x),
                   image.width, x1 - x0, y1 - y0,
                   reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                               static_cast<size_t>(y0) * target_->pitch) +
                       x0,
                   target_->pitch, alpha);
    }
    return true;
}

void SdlDrawing::drawGlyphs(const GlyphRun& run) {
    if (run.color.a == 0 || run.glyphs.empty()) return;
    if (blendGlyphs(run)) return;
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
