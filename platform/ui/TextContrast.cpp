/*
 * Measures how well text stands out by drawing the list without its ink glyphs, reading the
 * picture back and comparing each ink pixel's blended colour with the pixel behind it. Panels,
 * shadows and outlines stay in that picture, so they count as background. The lowest ratio and its
 * position are kept per run source, which merges a text's runs of different colours into one
 * result.
 */
#include "platform/ui/TextContrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tsuzuri {

namespace {

// The linear value of each 8-bit sRGB component.
const std::array<double, 256>& linearTable() {
    // Built on the first call and shared afterwards; the language makes this initialisation safe
    // across threads.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] =
                c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// What an ink pixel shows: the run's colour over the pixel behind, by the
// run's alpha, as the back ends blend it.
uint8_t over(uint8_t ink, uint8_t behind, uint8_t alpha) {
    // Adding 127 rounds to nearest: ink 255 over 0 at alpha 128 gives 32767 / 255, which is 128.
    return static_cast<uint8_t>((ink * alpha + behind * (255 - alpha) + 127) / 255);
}

} // namespace

double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b) {
    const std::array<double, 256>& linear = linearTable();
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
}

double ContrastRatio(double a, double b) {
    const double lighter = std::max(a, b), darker = std::min(a, b);
    // The 0.05 keeps the divisor above zero; white against black gives 1.05 / 0.05 = 21, equal
    // luminances give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

std::vector<TextContrast> MeasureTextContrast(Renderer& renderer, const DrawList& list) {
    DrawList behind;
    behind.width = list.width;
    behind.height = list.height;
    behind.canvas = list.canvas;
    behind.clear = list.clear;
    for (const DrawList::Item& item : list.items)
        if (item.kind != DrawList::Item::Kind::Glyphs || item.glyphs.role != GlyphRun::Role::Ink)
            behind.items.push_back(item);
    renderer.Draw(behind);
    const PixelImage pixels = renderer.ReadPixels();

    std::vector<TextContrast> results;
    // The reference lasts only until another result is added. Each run asks at most once and drops
    // its pointer before the next run, so growth of the vector can't leave it dangling.
    auto resultFor = [&](const void* source) -> TextContrast& {
        for (TextContrast& r : results)
            if (r.source == source) return r;
        results.push_back({source});
        return results.back();
    };
    // The list's pixels are the picture's when the list was built at its size.
    if (pixels.width != list.width || pixels.height != list.height) return results;
    const CanvasPlacement& canvas = list.canvas;
    // A canvas without width means the whole picture is measured; otherwise pixels outside the
    // canvas are left out.
    const int32_t left = canvas.width > 0 ? canvas.x : 0, top = canvas.width > 0 ? canvas.y : 0;
    const int32_t right = canvas.width > 0 ? canvas.x + canvas.width : pixels.width;
    const int32_t bottom = canvas.width > 0 ? canvas.y + canvas.height : pixels.height;
    for (const DrawList::Item& item : list.items) {
        if (item.kind != DrawList::Item::Kind::Glyphs) continue;
        const GlyphRun& run = item.glyphs;
        if (run.role != GlyphRun::Role::Ink || run.color.a == 0) continue;
        TextContrast* result = nullptr;
        for (const GlyphRun::Glyph& glyph : run.glyphs) {
            const GlyphImage& image = glyph.image;
            if (!image.coverage) continue;
            for (int32_t row = 0; row < image.height; ++row) {
                const int32_t py = glyph.y + row;
                if (py < top || py >= bottom) continue;
                for (int32_t col = 0; col < image.width; ++col) {
                    const int32_t px = glyph.x + col;
                    if (px < left || px >= right) continue;
                    const uint8_t coverage =
                        image.coverage[static_cast<size_t>(row) * static_cast<size_t>(image.width) +
                                       static_cast<size_t>(col)];
                    // Pixels less than about half covered are skipped, so soft glyph edges don't
                    // lower the ratio. The rest are judged at the run's full colour, whatever
                    // their coverage.
                    if (coverage < 128) continue;
                    const uint8_t* p =
                        &pixels.rgba[(static_cast<size_t>(py) * static_cast<size_t>(pixels.width) +
                                      static_cast<size_t>(px)) *
                                     4];
                    const double back = RelativeLuminance(p[0], p[1], p[2]);
                    const double ink = RelativeLuminance(over(run.color.r, p[0], run.color.a),
                                                         over(run.color.g, p[1], run.color.a),
                                                         over(run.color.b, p[2], run.color.a));
                    const double ratio = ContrastRatio(ink, back);
                    // Looked up at the first counted pixel, so a text with none gets no entry.
                    if (!result) result = &resultFor(run.source);
                    ++result->inkPixels;
                    // The first pixel sets the lowest ratio whatever the field held before; on a
                    // tie the earlier position stays.
                    if (result->inkPixels == 1 || ratio < result->lowest) {
                        result->lowest = ratio;
                        result->x = px;
                        result->y = py;
                    }
                }
            }
        }
    }
    return results;
}

} // namespace tsuzuri
