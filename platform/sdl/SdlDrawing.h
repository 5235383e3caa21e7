// The drawing code of every SDL back end: it draws a DrawList through an
// SDL_Renderer, whatever device that renderer draws to (a surface in memory
// headless, a window's accelerated renderer otherwise). It owns the pictures
// it has drawn, each the view of its picture that the picture cache made at
// the size it is shown at (a texture, or on the software renderer the view's
// pixels), and the glyph atlas.
#pragma once

#include "platform/sdl/GlyphAtlas.h"
#include "platform/sdl/PictureCache.h"

#include "platform/sdl/SdlLibrary.h"

#include <vector>

namespace tsuzuri {

class SdlDrawing {
public:
    SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, PictureCache& pictures);
    SdlDrawing(const SdlDrawing&) = delete;
    SdlDrawing& operator=(const SdlDrawing&) = delete;
    ~SdlDrawing();

    // Clears the target and draws `list`, one list pixel to one target pixel
    // when the list was built at the target's size (otherwise scaled to fit);
    // nothing is drawn outside the list's canvas. The caller presents (a
    // window) or reads the pixels (off-screen). With `region` (the list's
    // pixels), only that rectangle is cleared and drawn (items that cannot
    // reach it are skipped), and the rest of the target keeps what the last
    // frame drew there.
    //
    // On the software renderer a region's pixels are exactly those that
    // drawing all of the list gives there: a picture is drawn on whole
    // pixels, one to one from its view or blended up from it where it is
    // shown larger than it is (BlendUpPixels), only the pixels inside the
    // clip rectangle and each from its place in the whole. (SDL's own
    // scaled copy samples a clipped picture from other places than a whole.)
    void Draw(const DrawList& list, const SDL_Rect* region = nullptr);

    // True when drawing a region gives the pixels drawing all gives there.
    bool ExactRegions() const { return software_; }

private:
    // A view of a picture, as it is kept to be drawn: a texture on an
    // accelerated renderer, the view's own pixels on the software renderer.
    struct Texture {
        PictureView view;
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
    };

    const Texture* pictureTexture(const Sprite& sprite);
    void dropTextures();
    void drawSprite(const Sprite& sprite);
    void drawPixels(const Texture& kept, const Sprite& sprite);
    SDL_Texture* scratch(int w, int h);
    void drawGlyphs(const GlyphRun& run);

    const SdlLibrary& sdl_;
    SDL_Renderer* renderer_;
    PictureCache& pictures_;
    GlyphAtlas atlas_;
    // A picture's views drawn lately, at most as many as the cache keeps,
    // the last drawn last.
    std::vector<std::vector<Texture>> textures_; // by picture id - 1
    const SDL_Rect* region_ = nullptr;           // the rectangle of the `Draw` under way, if any
    SDL_Rect clip_{};     // what the `Draw` under way may draw on, in the list's pixels
    bool scaled_ = false; // the list is drawn scaled to the target's size
    uint64_t generation_ = 0;
    bool software_ = false;
    // The software renderer's texture that pictures' pixels pass through on
    // their way to the target, a band of rows at a time.
    SDL_Texture* scratch_ = nullptr;
    int scratchWidth_ = 0, scratchHeight_ = 0;
};

} // namespace tsuzuri
