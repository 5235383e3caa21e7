#include "platform/sdl/PictureCache.h"

#include "platform/sdl/PictureHeader.h"
#include "platform/sdl/SdlLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tsuzuri {

namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A PNG through libpng's simplified reader, straight into 32-bit pixels.
// The size libpng read is checked again before the pixels are allocated.
Result<SDL_Surface*> decodePng(const SdlLibrary& sdl, std::FILE* in, uint32_t maxSide) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto failure = [&](const char* what) {
        std::string why = std::string(what) + " (" + image.message + ")";
        sdl.png_image_free(&image);
        return Fail(why);
    };
    if (!sdl.png_image_begin_read_from_stdio(&image, in))
        return failure("its PNG header cannot be read");
    std::string refusal =
        PictureSizeRefusal({PictureFormat::Png, image.width, image.height}, maxSide);
    if (!refusal.empty()) {
        sdl.png_image_free(&image);
        return Fail(refusal);
    }
    // Bytes B, G, R, A in memory are SDL's ARGB8888 on a little-endian machine.
    image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // 16-bit samples are taken as sRGB, as 8-bit ones are, not as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    SDL_Surface* argb = sdl.SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                           static_cast<int>(image.height), 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!argb) {
        std::string why = std::string("no memory for its pixels (") + sdl.SDL_GetError() + ")";
        sdl.png_image_free(&image);
        return Fail(why);
    }
    if (!sdl.png_image_finish_read(&image, nullptr, argb->pixels, argb->pitch, nullptr)) {
        sdl.SDL_FreeSurface(argb);
        return failure("its PNG data cannot be read");
    }
    sdl.png_image_free(&image);
    return argb;
}

// A JPEG through SDL_image, whose JPEG loader reports through SDL's error
// and prints nothing; then into 32-bit pixels.
Result<SDL_Surface*> decodeJpeg(const SdlLibrary& sdl, std::FILE* in, const PictureHeader& header) {
    SDL_RWops* source = sdl.SDL_RWFromFP(in, SDL_FALSE);
    if (!source) return Fail(std::string("it cannot be read (") + sdl.SDL_GetError() + ")");
    SDL_Surface* decoded = sdl.IMG_LoadJPG_RW(source);
    sdl.SDL_RWclose(source);
    if (!decoded)
        return Fail(std::string("its JPEG data cannot be read (") + sdl.SDL_GetError() + ")");
    // The decoder reads the frame header that was checked; a file that
    // changed in between is not shown.
    if (decoded->w != static_cast<int>(header.width) ||
        decoded->h != static_cast<int>(header.height)) {
        sdl.SDL_FreeSurface(decoded);
        return Fail("its JPEG data changed while it was read");
    }
    SDL_Surface* argb = sdl.SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    sdl.SDL_FreeSurface(decoded);
    if (!argb) return Fail(std::string("it cannot be converted (") + sdl.SDL_GetError() + ")");
    return argb;
}

// The picture `in` gives, as a 32-bit ARGB surface the caller frees.
Result<SDL_Surface*> decodeArgb(std::FILE* in, uint32_t maxSide) {
    // The header first: no decoder is handed a size that was not checked.
    const long start = std::ftell(in);
    const PictureHeader header = TRY(ReadPictureHeader(in));
    std::string refusal = PictureSizeRefusal(header, maxSide);
    if (!refusal.empty()) return Fail(refusal);
    if (start < 0 || std::fseek(in, start, SEEK_SET) != 0)
        return Fail(std::string("it cannot be read again (") + std::strerror(errno) + ")");
    const SdlLibrary* sdl = TRY(SdlLibrary::Get());
    return header.format == PictureFormat::Png ? decodePng(*sdl, in, maxSide)
                                               : decodeJpeg(*sdl, in, header);
}

Result<SDL_Surface*> decodeArgb(const std::filesystem::path& file) {
    FileHandle in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) return Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    return decodeArgb(in.get(), MaxPictureSide);
}

} // namespace

PictureCache::~PictureCache() {
    Clear();
}

WithWarning<PictureId> PictureCache::Load(const std::filesystem::path& file) {
    // Looked up by the path's own string first: a sprite asks every frame it
    // is drawn, and a copy of the name would cost an allocation each time.
    if (auto known = byFile_.find(file.native()); known != byFile_.end())
        return {known->second, {}};
    auto [it, fresh] = byFile_.try_emplace(file.string(), 0);
    if (!fresh) return {it->second, {}};
    Result<SDL_Surface*> argb = decodeArgb(file);
    if (!argb)
        return {0, "picture " + file.string() + " cannot be decoded (" + argb.error() +
                       "); it is not shown"};
    surfaces_.push_back(*argb);
    it->second = static_cast<PictureId>(surfaces_.size());
    return {it->second, {}};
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
    FileHandle in(std::fopen(file.c_str(), "rb"), std::fclose);
    Result<PixelImage> image =
        in ? Decode(in.get())
           : Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (!image) return Fail(file.string() + " cannot be decoded: " + image.error());
    return image;
}

Result<PixelImage> PictureCache::Decode(std::FILE* in, uint32_t maxSide) {
    SDL_Surface* s = TRY(decodeArgb(in, maxSide));
    const SdlLibrary* sdl = *SdlLibrary::Get(); // it decoded the picture
    PixelImage image{s->w, s->h, {}};
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    const int converted =
        sdl->SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch,
                               SDL_PIXELFORMAT_RGBA32, image.rgba.data(), s->w * 4);
    sdl->SDL_FreeSurface(s);
    if (converted != 0)
        return Fail(std::string("it cannot be converted (") + sdl->SDL_GetError() + ")");
    return image;
}

void PictureCache::Clear() {
    // Pictures exist only once the library has been opened.
    if (!surfaces_.empty()) {
        const SdlLibrary* sdl = *SdlLibrary::Get();
        for (SDL_Surface* s : surfaces_)
            sdl->SDL_FreeSurface(s);
    }
    surfaces_.clear();
    byFile_.clear();
    ++generation_;
}

} // namespace tsuzuri
