// The drawing code of every SDL back end: it draws a DrawList through an
// SDL_Renderer, whatever device that renderer draws to (a surface in memory
// headless, a window's accelerated renderer otherwise). It owns the textures
// of the pictures it has drawn, each made once from the view of its picture
// that the picture cache made at the size it is shown at, and the glyph atlas.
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
    void Draw(const DrawList& list, const SDL_Rect* region = nullptr);

private:
    SDL_Texture* pictureTexture(const Sprite& sprite);
    void dropTextures();
    void drawSprite(const Sprite& sprite);
    void drawGlyphs(const GlyphRun& run);

    const SdlLibrary& sdl_;
    SDL_Renderer* renderer_;
    PictureCache& pictures_;
    GlyphAtlas atlas_;
    // A picture's textures: the views of it drawn lately, at most as many as
    // the cache keeps, the last drawn last.
    struct Texture {
        PictureView view;
        SDL_Texture* texture = nullptr;
    };
    std::vector<std::vector<Texture>> textures_; // by picture id - 1
    const SDL_Rect* region_ = nullptr;           // the rectangle of the `Draw` under way, if any
    uint64_t generation_ = 0;
};

} // namespace tsuzuri
