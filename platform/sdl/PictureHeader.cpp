#include "platform/sdl/PictureHeader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tsuzuri {

namespace {

uint32_t bigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// After the signature: the first chunk, which the decoder requires to be
// IHDR, holds the width and the height as 32-bit numbers.
Result<PictureHeader> readPng(std::FILE* in) {
    std::array<uint8_t, 16> chunk{}; // length, type, width, height
    if (std::fread(chunk.data(), 1, chunk.size(), in) != chunk.size())
        return Fail("its PNG header is cut short");
    if (std::string_view(reinterpret_cast<const char*>(chunk.data() + 4), 4) != "IHDR")
        return Fail("its PNG header does not begin with an IHDR chunk");
    return PictureHeader{PictureFormat::Png, bigEndian(chunk.data() + 8, 4),
                         bigEndian(chunk.data() + 12, 4)};
}

// After the start marker: markers and their segments up to the first frame
// header, found as the decoder finds them. Bytes before a marker are
// skipped, as are fill bytes (0xFF) and a stuffed 0xFF 0x00; a segment's
// length skips its contents; a restart marker has no length.
Result<PictureHeader> readJpeg(std::FILE* in) {
    const char* cut = "its JPEG header is cut short before its frame header";
    while (true) {
        int marker = 0;
        do {
            int c = std::getc(in);
            while (c != EOF && c != 0xFF)
                c = std::getc(in);
            while (c == 0xFF)
                c = std::getc(in);
            if (c == EOF) return Fail(cut);
            marker = c;
        } while (marker == 0);

        if (marker == 0xD8) return Fail("its JPEG data has a second start marker");
        if (marker == 0xD9) return Fail("its JPEG data ends before its frame header");
        if (marker == 0xDA) return Fail("its JPEG data has a scan before its frame header");
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue; // no length
        std::array<uint8_t, 2> length{};
        if (std::fread(length.data(), 1, 2, in) != 2) return Fail(cut);
        const uint32_t size = bigEndian(length.data(), 2);
        if (size < 2) return Fail("its JPEG data has a segment shorter than its length field");
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            std::array<uint8_t, 5> sof{}; // precision, height, width
            if (std::fread(sof.data(), 1, sof.size(), in) != sof.size()) return Fail(cut);
            const uint32_t height = bigEndian(sof.data() + 1, 2);
            const uint32_t width = bigEndian(sof.data() + 3, 2);
            // A height of 0 is given later (by a DNL marker), which the decoder does not read.
            if (height == 0) return Fail("its JPEG frame header declares no height");
            return PictureHeader{PictureFormat::Jpeg, width, height};
        }
        if (std::fseek(in, static_cast<long>(size) - 2, SEEK_CUR) != 0) return Fail(cut);
    }
}

} // namespace

Result<PictureHeader> ReadPictureHeader(std::FILE* in) {
    std::array<uint8_t, 8> signature{};
    const size_t count = std::fread(signature.data(), 1, signature.size(), in);
    if (count == 0) return Fail("the file is empty");
    static constexpr std::array<uint8_t, 8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (count == signature.size() && signature == png) return readPng(in);
    if (count >= 2 && signature[0] == 0xFF && signature[1] == 0xD8) {
        // The marker walk goes on from the third byte.
        if (std::fseek(in, static_cast<long>(2) - static_cast<long>(count), SEEK_CUR) != 0)
            return Fail("its JPEG header cannot be read");
        return readJpeg(in);
    }
    if (count < signature.size() &&
        std::equal(signature.begin(), signature.begin() + count, png.begin()))
        return Fail("its PNG header is cut short");
    return Fail("it is neither a PNG nor a JPEG picture");
}

std::string PictureSizeRefusal(const PictureHeader& header, uint32_t maxSide) {
    const std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (header.width == 0 || header.height == 0) return "it declares " + size + " pixels, none";
    if (header.width <= maxSide && header.height <= maxSide) return {};
    const std::string limit = std::to_string(maxSide);
    return "it declares " + size + " pixels, more than the " + limit + "x" + limit +
           " a picture may have";
}

} // namespace tsuzuri
