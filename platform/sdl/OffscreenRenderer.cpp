/*
 * Draws into a 32-bit ARGB surface in memory and gives the result back as RGBA bytes. The first
 * draw makes the surface, a software renderer over it and the drawing that uses both. A failure
 * there is remembered, so later draws do nothing.
 */
#include "platform/sdl/OffscreenRenderer.h"

#include "platform/sdl/PngEncoder.h"
#include "platform/sdl/SdlDrawing.h"

#include "platform/sdl/SdlLibrary.h"

#include <algorithm>

namespace tsuzuri {

// A side below 1 becomes 1: 0 x -5 gives 1 x 1.
OffscreenRenderer::OffscreenRenderer(int32_t width, int32_t height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

OffscreenRenderer::~OffscreenRenderer() {
    // The drawing uses the renderer, and the renderer the surface, so they go in that order.
    drawing_.reset();
    // Only what was made needs the library, which made it.
    if (!renderer_ && !surface_) return;
    const SdlLibrary* sdl = *SdlLibrary::Get();
    if (renderer_) sdl->SDL_DestroyRenderer(renderer_);
    if (surface_) sdl->SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::OpenLibraries() {
    return static_cast<bool>(SdlLibrary::Get());
}

bool OffscreenRenderer::open() {
    if (drawing_) return true;
    if (failed_) return false;
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) {
        failed_ = true;
        return false;
    }
    const SdlLibrary* sdl = *library;
    surface_ =
        sdl->SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    // Without a surface the renderer stays null, so one test catches both failures.
    if (surface_) renderer_ = sdl->SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        failed_ = true;
        return false;
    }
    drawing_ = std::make_unique<SdlDrawing>(*sdl, renderer_, pictures_, surface_);
    return true;
}

void OffscreenRenderer::Draw(const DrawList& list) {
    if (open()) drawing_->Draw(list);
}

PixelImage OffscreenRenderer::ReadPixels() const {
    PixelImage image{width_, height_, {}};
    image.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    if (!surface_) {
        // With no surface the picture is opaque black: alpha is each pixel's fourth byte (3, 7,
        // ...).
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = 255;
        return image;
    }
    const SdlLibrary* sdl = *SdlLibrary::Get(); // it made the surface
    // Surface rows may be padded, hence its pitch; the result's are packed.
    sdl->SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_ARGB8888, surface_->pixels,
                           surface_->pitch, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width_ * 4);
    return image;
}

Result<std::vector<uint8_t>> OffscreenRenderer::EncodePng(const PixelImage& image) const {
    return EncodePngRgb(image);
}

} // namespace tsuzuri
