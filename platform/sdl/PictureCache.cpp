#include "platform/sdl/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

namespace tsuzuri {

PictureCache::~PictureCache() {
    Clear();
}

PictureId PictureCache::Load(const std::filesystem::path& file, std::string& error) {
    auto [it, fresh] = byFile_.try_emplace(file.string(), 0);
    if (!fresh) return it->second;
    SDL_Surface* decoded = IMG_Load(file.c_str());
    if (!decoded) {
        error = "picture " + file.string() + " cannot be decoded (" + IMG_GetError() +
                "); it is not shown";
        return 0;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        error = "picture " + file.string() + " cannot be converted (" + SDL_GetError() +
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

void PictureCache::Clear() {
    for (SDL_Surface* s : surfaces_)
        SDL_FreeSurface(s);
    surfaces_.clear();
    byFile_.clear();
    ++generation_;
}

} // namespace tsuzuri
