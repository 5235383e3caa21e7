// The header of a picture file, read from its bytes before any decoder sees
// them: the format by its signature (never by the file's name) and the size
// the file declares. A game folder is untrusted input, and a picture of a
// few hundred bytes can declare 65000x65000 pixels; the decoders allocate
// what the header says, so the size is checked here first.
//
// Only PNG and JPEG are read; any other content is refused with a reason,
// even where the image library could decode it.
//
// Errors: every failure is one reason without the file's name ("its JPEG
// header is cut short before its frame header"); the caller names the file.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tsuzuri {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    uint32_t width = 0, height = 0; // pixels, as declared
};

// The largest picture decoded: 8192 pixels a side (the largest frame drawn,
// `--size` included, is 8192 pixels a side; a background covers 540x400 of
// the canvas), so at most 64 M pixels, 256 MB as 32-bit pixels.
inline constexpr uint32_t MaxPictureSide = 8192;

// Reads the header of the picture whose bytes `in` gives from its current
// position: a PNG's signature and IHDR chunk, or a JPEG's start marker and
// the segments up to its first frame header (SOF0 to SOF15, not DHT, JPG or
// DAC), walked as the JPEG decoder walks them. Leaves `in` anywhere.
Result<PictureHeader> ReadPictureHeader(std::FILE* in);

// Why a picture of `header`'s size is not decoded ("it declares 30000x30000
// pixels, more than the 8192x8192 a picture may have"), or empty when it may be.
std::string PictureSizeRefusal(const PictureHeader& header, uint32_t maxSide = MaxPictureSide);

} // namespace tsuzuri
