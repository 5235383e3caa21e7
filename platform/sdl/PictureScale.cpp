#include "platform/sdl/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tsuzuri {

namespace {

// The source pixels one shown pixel of an axis takes, and their weights
// (summing to 1).
struct Taps {
    std::vector<int32_t> first; // by shown pixel: its first source pixel
    std::vector<int32_t> count; // how many follow from there
    std::vector<float> weights; // count[i] weights for shown pixel i, one after another
    std::vector<size_t> start;  // where shown pixel i's weights begin
};

Taps tapsFor(int32_t sourceSize, int32_t shownSize) {
    Taps taps;
    taps.first.resize(static_cast<size_t>(shownSize));
    taps.count.resize(static_cast<size_t>(shownSize));
    taps.start.resize(static_cast<size_t>(shownSize));
    const double step = static_cast<double>(sourceSize) / shownSize; // source pixels a shown pixel
    for (int32_t i = 0; i < shownSize; ++i) {
        const size_t at = static_cast<size_t>(i);
        taps.start[at] = taps.weights.size();
        if (step >= 1) {
            // The source span [begin, end) the shown pixel covers.
            const double begin = i * step, end = std::min((i + 1) * step, double(sourceSize));
            const int32_t from = static_cast<int32_t>(std::floor(begin));
            const int32_t to = std::min(static_cast<int32_t>(std::ceil(end)), sourceSize);
            taps.first[at] = from;
            for (int32_t j = from; j < to; ++j) {
                const double covered = std::min<double>(j + 1, end) - std::max<double>(j, begin);
                taps.weights.push_back(static_cast<float>(std::max(covered, 0.0) / step));
            }
        } else {
            // The shown pixel's centre in source pixels, between two of them.
            const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, sourceSize - 1.0);
            const int32_t left = static_cast<int32_t>(std::floor(centre));
            const float right = static_cast<float>(centre - left);
            taps.first[at] = left;
            taps.weights.push_back(1 - right);
            if (left + 1 < sourceSize) taps.weights.push_back(right);
        }
        taps.count[at] = static_cast<int32_t>(taps.weights.size() - taps.start[at]);
    }
    return taps;
}

} // namespace

void ScalePixels(const uint32_t* source, int32_t sourcePitch, const PictureRect& part,
                 uint32_t* out, int32_t outPitch, int32_t width, int32_t height) {
    auto outRow = [&](int32_t y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                           static_cast<size_t>(y) * static_cast<size_t>(outPitch));
    };
    auto sourceRow = [&](int32_t y) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source) +
                                                 static_cast<size_t>(part.y + y) *
                                                     static_cast<size_t>(sourcePitch)) +
               part.x;
    };
    if (width == part.width && height == part.height) {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(outRow(y), sourceRow(y), static_cast<size_t>(width) * 4);
        return;
    }
    const Taps across = tapsFor(part.width, width);
    const Taps down = tapsFor(part.height, height);
    // Across first, into alpha-weighted sums (b, g, r times alpha, and
    // alpha, all in 0 to 255): one row of them for each source row.
    std::vector<float> rows(static_cast<size_t>(width) * static_cast<size_t>(part.height) * 4);
    for (int32_t y = 0; y < part.height; ++y) {
        const uint32_t* in = sourceRow(y);
        float* row = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t i = 0; i < width; ++i) {
            const size_t at = static_cast<size_t>(i);
            const float* w = across.weights.data() + across.start[at];
            const uint32_t* p = in + across.first[at];
            float b = 0, g = 0, r = 0, a = 0;
            for (int32_t k = 0; k < across.count[at]; ++k) {
                const uint32_t pixel = p[k];
                const float alpha = static_cast<float>(pixel >> 24) * w[k];
                b += alpha * static_cast<float>(pixel & 0xFF);
                g += alpha * static_cast<float>((pixel >> 8) & 0xFF);
                r += alpha * static_cast<float>((pixel >> 16) & 0xFF);
                a += alpha;
            }
            float* o = row + at * 4;
            o[0] = b;
            o[1] = g;
            o[2] = r;
            o[3] = a;
        }
    }
    // Then down, back to 8-bit colours divided by their alpha.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    std::vector<float> sum(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        const size_t at = static_cast<size_t>(y);
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* w = down.weights.data() + down.start[at];
        for (int32_t k = 0; k < down.count[at]; ++k) {
            const float* row = rows.data() + static_cast<size_t>(down.first[at] + k) *
                                                 static_cast<size_t>(width) * 4;
            for (size_t c = 0; c < sum.size(); ++c)
                sum[c] += w[k] * row[c];
        }
        uint32_t* o = outRow(y);
        for (int32_t i = 0; i < width; ++i) {
            const float* s = sum.data() + static_cast<size_t>(i) * 4;
            const float a = s[3];
            if (a <= 0) {
                o[i] = 0;
                continue;
            }
            o[i] = byte(s[0] / a) | byte(s[1] / a) << 8 | byte(s[2] / a) << 16 | byte(a) << 24;
        }
    }
}

namespace {

// One axis of a blend up: for each shown pixel of a window, the source pixel
// on its left (or above) and the weight of the one after it, in 128ths.
struct BlendTaps {
    std::vector<int32_t> first;
    std::vector<uint32_t> after;
};

BlendTaps blendTapsFor(int32_t sourceSize, int32_t shownSize, int32_t from, int32_t count) {
    BlendTaps taps;
    taps.first.resize(static_cast<size_t>(count));
    taps.after.resize(static_cast<size_t>(count));
    const double step = static_cast<double>(sourceSize) / shownSize;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        // The shown pixel's centre in source pixels, between two of them.
        const double centre = std::clamp((from + i + 0.5) * step - 0.5, 0.0, sourceSize - 1.0);
        const int32_t left = static_cast<int32_t>(std::floor(centre));
        uint32_t after = static_cast<uint32_t>(std::lround((centre - left) * 128));
        // The last pixel has none after it; a weight of a whole is the next pixel.
        if (left + 1 >= sourceSize) after = 0;
        taps.first[at] = after == 128 ? left + 1 : left;
        taps.after[at] = after == 128 ? 0 : after;
    }
    return taps;
}

} // namespace

// The exact blend of four pixels by weights summing to 16384, their colours
// weighted by their alpha, so a transparent pixel's never shows: at most
// 16384 x 255 x 255, within 32 bits.
static uint32_t blendWeighted(const uint32_t (&p)[4], const uint32_t (&w)[4]) {
    uint32_t alpha = 0, sums[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const uint32_t a = w[k] * (p[k] >> 24);
        alpha += a;
        for (int c = 0; c < 3; ++c)
            sums[c] += a * ((p[k] >> (8 * c)) & 0xFF);
    }
    if (alpha == 0) return 0;
    uint32_t pixel = ((alpha + 8192) >> 14) << 24;
    for (int c = 0; c < 3; ++c)
        pixel |= std::min<uint32_t>((sums[c] + alpha / 2) / alpha, 255) << (8 * c);
    return pixel;
}

// The blend of two opaque pixels by 128ths, two channels to a multiply
// (each channel's product fits in 16 bits).
static uint32_t blendOpaque(uint32_t a, uint32_t b, uint32_t after) {
    const uint32_t before = 128 - after;
    const uint32_t rb =
        (((a & 0x00FF00FF) * before + (b & 0x00FF00FF) * after + 0x00400040) >> 7) & 0x00FF00FF;
    const uint32_t g =
        ((((a >> 8) & 0xFF) * before + ((b >> 8) & 0xFF) * after + 0x40) >> 7) & 0xFF;
    return 0xFF000000u | rb | g << 8;
}

void BlendUpPixels(const uint32_t* source, int32_t sourcePitch, int32_t sourceWidth,
                   int32_t sourceHeight, int32_t width, int32_t height, const PictureRect& window,
                   uint32_t* out, int32_t outPitch) {
    if (window.width < 1 || window.height < 1) return;
    const BlendTaps across = blendTapsFor(sourceWidth, width, window.x, window.width);
    const BlendTaps down = blendTapsFor(sourceHeight, height, window.y, window.height);
    auto sourceRow = [&](int32_t y) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source) +
                                                 static_cast<size_t>(y) *
                                                     static_cast<size_t>(sourcePitch));
    };
    // The source columns the window reads.
    const int32_t from = across.first.front();
    const int32_t to = std::min(across.first.back() + 2, sourceWidth);
    // Each row's vertical blend of those columns where both pixels are
    // opaque, then across: a pixel whose four source pixels are all opaque
    // is blended so, two steps of two; any other by blendWeighted. Which one
    // depends on the pixel's own sources only, never on the window.
    std::vector<uint32_t> blended(static_cast<size_t>(to - from));
    std::vector<uint8_t> opaque(static_cast<size_t>(to - from));
    for (int32_t y = 0; y < window.height; ++y) {
        const size_t row = static_cast<size_t>(y);
        const uint32_t wy1 = down.after[row], wy0 = 128 - wy1;
        const uint32_t* top = sourceRow(down.first[row]);
        const uint32_t* bottom = wy1 ? sourceRow(down.first[row] + 1) : top;
        for (int32_t c = from; c < to; ++c) {
            const size_t at = static_cast<size_t>(c - from);
            const bool both = (top[c] & bottom[c]) >> 24 == 0xFF;
            opaque[at] = both;
            if (both) blended[at] = blendOpaque(top[c], bottom[c], wy1);
        }
        uint32_t* o = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                  row * static_cast<size_t>(outPitch));
        for (int32_t x = 0; x < window.width; ++x) {
            const size_t at = static_cast<size_t>(x);
            const int32_t left = across.first[at];
            const uint32_t wx1 = across.after[at], wx0 = 128 - wx1;
            const int32_t right = wx1 ? left + 1 : left;
            const size_t l = static_cast<size_t>(left - from),
                         r = static_cast<size_t>(right - from);
            if (opaque[l] && opaque[r]) {
                o[at] = blendOpaque(blended[l], blended[r], wx1);
                continue;
            }
            const uint32_t p[4] = {top[left], top[right], bottom[left], bottom[right]};
            const uint32_t w[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
            o[at] = blendWeighted(p, w);
        }
    }
}

} // namespace tsuzuri
