// The picture decoders behind their header check, on arbitrary bytes: the
// format is sniffed from the bytes, the declared size checked, then libpng
// or the JPEG loader decodes. The seeds are small PNGs and JPEGs, some of
// which declare 65000x65000 pixels in a few hundred bytes. A decoded picture
// has the size its header declared, within the limit; a refusal says why.
// It is then scaled as a sprite would show it: the part and the size come
// from the input's last bytes, and a part shown at its own size must come
// out unchanged.
//
// The limit here is 1024 pixels a side rather than the player's 8192: the
// check is the same code, and a JPEG of a few bytes that declares 8192x8192
// is decoded in full (its missing data taken as zero), which takes longer
// than a unit may.
#include "fuzz/FuzzGame.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PictureScale.h"

#include <cstdio>
#include <cstring>
#include <vector>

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

    // A part inside the picture and a size of 1 to 64 pixels a side.
    auto byte = [&](size_t back) { return size > back ? data[size - 1 - back] : uint8_t{0}; };
    const int32_t w = decoded->width, h = decoded->height;
    PictureRect part;
    part.x = byte(0) % w;
    part.y = byte(1) % h;
    part.width = 1 + byte(2) % (w - part.x);
    part.height = 1 + byte(3) % (h - part.y);
    const bool same = byte(4) & 1;
    const int32_t shownWidth = same ? part.width : 1 + byte(5) % 64;
    const int32_t shownHeight = same ? part.height : 1 + byte(6) % 64;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h), shown;
    std::memcpy(pixels.data(), decoded->rgba.data(), decoded->rgba.size());
    shown.resize(static_cast<size_t>(shownWidth) * shownHeight);
    ScalePixels(pixels.data(), w * 4, part, shown.data(), shownWidth * 4, shownWidth, shownHeight);
    if (same)
        for (int32_t y = 0; y < part.height; ++y)
            if (std::memcmp(&shown[static_cast<size_t>(y) * shownWidth],
                            &pixels[static_cast<size_t>(part.y + y) * w + part.x],
                            static_cast<size_t>(part.width) * 4) != 0)
                fuzz::Fail("a part shown at its own size changed");
    return 0;
}
