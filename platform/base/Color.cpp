/*
 * Turns float colour components into bytes, rounding before clamping: 0.5 gives 127.5, hence 128.
 */
#include "platform/base/Color.h"

#include <algorithm>
#include <cmath>

namespace tsuzuri {

static uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

Color32 Color::ToBytes() const {
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

} // namespace tsuzuri
