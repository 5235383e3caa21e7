// PNG encoding of a drawn frame into memory, 24-bit RGB, through the image
// library. Shared by every back end's screenshots.
#pragma once

#include "platform/base/Result.h"
#include "platform/services/Renderer.h"

#include <cstdint>
#include <vector>

namespace tsuzuri {

Result<std::vector<uint8_t>> EncodePngRgb(const PixelImage& image);

} // namespace tsuzuri
