// Colours shared by widgets, the layout and the trace.
#pragma once

#include <cstdint>

namespace tsuzuri {

// An 8-bit colour, as tables and the trace write it.
struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// A widget colour: four components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;

    static Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Rounds to the nearest byte, clamped to 0..255.
    Color32 ToBytes() const;
};

} // namespace tsuzuri
