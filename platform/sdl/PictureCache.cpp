#include "platform/sdl/PictureCache.h"

#include "platform/sdl/SdlLibrary.h"

#include <algorithm>

namespace tsuzuri {

PictureCache::~PictureCache() {
    Clear();
}

PictureId PictureCache::Load(const std::filesystem::path& file, std::string& error) {
    // Looked up by the path's own string first: a sprite asks every frame it
    // is drawn, and a copy of the name would cost an allocation each time.
    if (auto known = byFile_.find(file.native()); known != byFile_.end()) return known->second;
    auto [it, fresh] = byFile_.try_emplace(file.string(), 0);
    if (!fresh) return it->second;
    std::string why;
    const SdlLibrary* sdl = SdlLibrary::Get(why);
    if (!sdl) {
        error = "picture " + file.string() + " cannot be decoded (" + why + "); it is not shown";
        return 0;
    }
    SDL_Surface* decoded = sdl->IMG_Load(file.c_str());
    if (!decoded) {
        error = "picture " + file.string() + " cannot be decoded (" + sdl->SDL_GetError() +
                "); it is not shown";
        return 0;
    }
    SDL_Surface* argb = sdl->SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    sdl->SDL_FreeSurface(decoded);
    if (!argb) {
        error = "picture " + file.string() + " cannot be converted (" + sdl->SDL_GetError() +
                "); it is not shown";
        return 0;
    }
    surfaces_.push_back(argb);
    it->second = static_cast<PictureId>(surfaces_.size());
    return it->second;
}

SDL_Surface* PictureCache::surface(PictureId picture) const {
    if (picture == 0 || picture > surfaces_.size()) return nullptr;
    return surfaces_[picture - 1];
}

PictureInfo PictureCache::Info(PictureId picture) const {
    SDL_Surface* s = surface(picture);
    return s ? PictureInfo{s->w, s->h} : PictureInfo{};
}

Result<PixelImage> PictureCache::Decode(const std::filesystem::path& file) {
    std::string why;
    const SdlLibrary* sdl = SdlLibrary::Get(why);
    if (!sdl) return Fail(why);
    SDL_Surface* decoded = sdl->IMG_Load(file.c_str());
    if (!decoded) return Fail(file.string() + " cannot be decoded: " + sdl->SDL_GetError());
    // Through a surface conversion, which also takes paletted and grey
    // pictures (a plain pixel conversion does not).
    SDL_Surface* rgba = sdl->SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    sdl->SDL_FreeSurface(decoded);
    if (!rgba) return Fail(file.string() + " cannot be converted: " + sdl->SDL_GetError());
    PixelImage image{rgba->w, rgba->h, {}};
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(image.width) * 4,
                    image.rgba.begin() + static_cast<ptrdiff_t>(y) * image.width * 4);
    sdl->SDL_FreeSurface(rgba);
    return image;
}

void PictureCache::Clear() {
    std::string why;
    // Pictures exist only once the library has been opened.
    if (const SdlLibrary* sdl = surfaces_.empty() ? nullptr : SdlLibrary::Get(why))
        for (SDL_Surface* s : surfaces_)
            sdl->SDL_FreeSurface(s);
    surfaces_.clear();
    byFile_.clear();
    ++generation_;
}

} // namespace tsuzuri
