// The picture decoders behind their header check, on arbitrary bytes: the
// format is sniffed from the bytes, the declared size checked, then libpng
// or the JPEG loader decodes. The seeds are small PNGs and JPEGs, some of
// which declare 65000x65000 pixels in a few hundred bytes. A decoded picture
// has the size its header declared, within the limit; a refusal says why.
//
// The limit here is 1024 pixels a side rather than the player's 8192: the
// check is the same code, and a JPEG of a few bytes that declares 8192x8192
// is decoded in full (its missing data taken as zero), which takes longer
// than a unit may.
#include "fuzz/FuzzGame.h"
#include "platform/sdl/PictureCache.h"

#include <cstdio>

using namespace tsuzuri;

namespace {

constexpr uint32_t FuzzMaxSide = 1024;

// The input as a stream, as a file would be read.
struct Stream {
    Stream(const uint8_t* data, size_t size)
        : file(fmemopen(const_cast<uint8_t*>(data), size, "rb")) {}
    ~Stream() {
        if (file) std::fclose(file);
    }
    std::FILE* file;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0; // a stream of no bytes cannot be opened in memory
    Stream header(data, size), picture(data, size);
    if (!header.file || !picture.file) return 0;
    Result<PictureHeader> declared = ReadPictureHeader(header.file);
    if (!declared && declared.error().empty()) fuzz::Fail("a refused header gave no message");

    Result<PixelImage> decoded = PictureCache::Decode(picture.file, FuzzMaxSide);
    if (!decoded) {
        if (decoded.error().empty()) fuzz::Fail("a refused picture gave no message");
        return 0;
    }
    if (!declared) fuzz::Fail("a picture decoded whose header was refused");
    if (decoded->width != static_cast<int32_t>(declared->width) ||
        decoded->height != static_cast<int32_t>(declared->height))
        fuzz::Fail("a picture decoded at another size than its header declared");
    if (declared->width > FuzzMaxSide || declared->height > FuzzMaxSide)
        fuzz::Fail("a picture decoded over the limit");
    if (decoded->rgba.size() != static_cast<size_t>(decoded->width) * decoded->height * 4)
        fuzz::Fail("a picture whose pixels do not fill it");
    return 0;
}
