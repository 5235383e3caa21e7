// PNG encoding of a drawn frame into memory, 24-bit RGB (the alpha channel
// is dropped), through zlib. Shared by every back end's screenshots and by
// `sheet`, which writes one file a page.
//
// Rows go unfiltered into deflate at level 2: drawn frames are flat panels,
// text and dithered pictures, where filtering makes the data noisier and
// deflate's matches on the rows above do better on the bytes as they are.
// On the demo's pages that is about 7 ms a 540x960 frame, five times
// faster than libpng's defaults, and the files come out smaller. A
// photograph behind the text comes out larger than a filtered encoder
// would make it; the pixels are the same either way.
#pragma once

#include "platform/base/Result.h"
#include "platform/services/Renderer.h"

#include <cstdint>
#include <vector>

namespace tsuzuri {

Result<std::vector<uint8_t>> EncodePngRgb(const PixelImage& image);

} // namespace tsuzuri
