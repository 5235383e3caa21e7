// Picture files made on the spot: PNGs whose pixels are all zero bytes (so
// a picture of any declared size compresses to little: a 30000x30000 RGB
// picture with every row present is 2.6 MB) and JPEGs of a few hundred bytes
// that declare any size, for tests of what the decoders are handed.
#pragma once

#include <cstdint>
#include <string>

namespace tsuzuri::testing {

enum class PngColor : uint8_t { Rgb = 2, Palette = 3 };

// A PNG of `width` x `height` with 8-bit samples whose first `rows` rows are
// present (every row when `rows` is at or past `height`), every byte zero:
// black in RGB, the palette's first colour (`paletteRgb`, 0xRRGGBB) otherwise.
std::string ZeroPng(uint32_t width, uint32_t height, uint32_t rows, PngColor color = PngColor::Rgb,
                    uint32_t paletteRgb = 0xFF0000);

// A three-component JPEG declaring `width` x `height`, baseline or
// progressive, with a few bytes of scan data and its end marker.
std::string TinyJpeg(uint32_t width, uint32_t height, bool progressive = false);

} // namespace tsuzuri::testing
