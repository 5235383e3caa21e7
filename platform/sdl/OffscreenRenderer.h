// A renderer that draws into memory with SDL's software renderer: no
// display, no video subsystem. Nothing of SDL is set up until the first
// picture is needed, so a run that never draws pays nothing for it.
#pragma once

#include "platform/sdl/PictureCache.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Surface;

namespace tsuzuri {

class SdlDrawing;

class OffscreenRenderer : public Renderer {
public:
    OffscreenRenderer(int32_t width, int32_t height);
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    ~OffscreenRenderer() override;

    // Opens SDL's libraries now rather than at the first picture, so that
    // the processes forked after it share them instead of each opening its
    // own (a few milliseconds each). False when they cannot be opened.
    static bool OpenLibraries();

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }

    WithWarning<PictureId> LoadPicture(const std::filesystem::path& file) override {
        return pictures_.Load(file);
    }
    PictureInfo Info(PictureId picture) const override { return pictures_.Info(picture); }
    // At once: a headless frame is a function of the scene's state.
    WithWarning<PictureState> PreparePicture(PictureId picture, const PictureView& view) override {
        return pictures_.Prepare(picture, view);
    }
    void ReleasePictures() override { pictures_.Clear(); }

    void Draw(const DrawList& list) override;
    PixelImage ReadPixels() const override;
    Result<std::vector<uint8_t>> EncodePng(const PixelImage& image) const override;

private:
    bool open();

    int32_t width_, height_;
    PictureCache pictures_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlDrawing> drawing_;
    bool failed_ = false;
};

} // namespace tsuzuri
