// Decoded pictures, by file: PNG (through libpng) and JPEG (through the
// image library), each file decoded once and kept until `Clear`. A file's
// format comes from its bytes, and its header is read and its declared size
// checked (at most `MaxPictureSide` pixels a side, PictureHeader.h) before a
// decoder sees it. A file that cannot be decoded is remembered too, so its
// error is reported once, in one line that says why. No display is needed.
#pragma once

#include "platform/sdl/PictureHeader.h"
#include "platform/services/Renderer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace tsuzuri {

class PictureCache {
public:
    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache();

    // 0 when the file cannot be decoded; the warning names it on the first try only.
    WithWarning<PictureId> Load(const std::filesystem::path& file);
    // The picture in 32-bit ARGB, or null for 0 and unknown ids.
    SDL_Surface* surface(PictureId picture) const;
    PictureInfo Info(PictureId picture) const;
    // Forgets every picture; `generation` counts the clearings, so that
    // textures made from the old pictures can be dropped.
    void Clear();
    uint64_t generation() const { return generation_; }

    // Decodes a picture file into RGBA pixels, outside any cache (`check`,
    // tests). The failure reads "FILE cannot be decoded: why".
    static Result<PixelImage> Decode(const std::filesystem::path& file);
    // The same for the bytes `in` gives from its position; the failure is
    // the reason alone ("it declares 30000x30000 pixels, more than ..."). A
    // smaller `maxSide` refuses more (the fuzz target's, to keep runs short).
    static Result<PixelImage> Decode(std::FILE* in, uint32_t maxSide = MaxPictureSide);

private:
    std::unordered_map<std::string, PictureId> byFile_; // 0 for a file that failed
    std::vector<SDL_Surface*> surfaces_;                // id - 1
    uint64_t generation_ = 0;
};

} // namespace tsuzuri
