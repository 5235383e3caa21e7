#include "platform/sdl/PngEncoder.h"

#include "platform/sdl/SdlLibrary.h"

namespace tsuzuri {

namespace {

// A write-only stream that appends to the byte vector in its data1.
size_t sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size * count);
    return count;
}

Sint64 sinkSize(SDL_RWops* rw) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}

Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only "where am I" is answered: the stream is always at its end.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return sinkSize(rw);
    return -1;
}

size_t sinkRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

int sinkClose(SDL_RWops* rw) {
    if (Result<const SdlLibrary*> sdl = SdlLibrary::Get()) (*sdl)->SDL_FreeRW(rw);
    return 0;
}

} // namespace

Result<std::vector<uint8_t>> EncodePngRgb(const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return Fail("no picture to encode");
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) return Fail("PNG encoding failed: " + library.error());
    const SdlLibrary* sdl = *library;
    SDL_Surface* rgba = sdl->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return Fail(std::string("PNG encoding failed: ") + sdl->SDL_GetError());
    SDL_Surface* rgb = sdl->SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_RGB24, 0);
    sdl->SDL_FreeSurface(rgba);
    if (!rgb) return Fail(std::string("PNG encoding failed: ") + sdl->SDL_GetError());

    std::vector<uint8_t> bytes;
    SDL_RWops* sink = sdl->SDL_AllocRW();
    if (!sink) {
        sdl->SDL_FreeSurface(rgb);
        return Fail(std::string("PNG encoding failed: ") + sdl->SDL_GetError());
    }
    sink->size = sinkSize;
    sink->seek = sinkSeek;
    sink->read = sinkRead;
    sink->write = sinkWrite;
    sink->close = sinkClose;
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &bytes;
    int saved = sdl->IMG_SavePNG_RW(rgb, sink, 1);
    sdl->SDL_FreeSurface(rgb);
    if (saved != 0 || bytes.empty())
        return Fail(std::string("PNG encoding failed: ") + sdl->SDL_GetError());
    return bytes;
}

} // namespace tsuzuri
