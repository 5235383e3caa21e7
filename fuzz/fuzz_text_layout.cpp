// The text layout on arbitrary text and settings. The first six bytes pick
// the settings from tables of ordinary and extreme values; the rest is the
// text, as UTF-8 or as raw UTF-16 code units (lone surrogates included).
// Whatever the input, there are four vertices per code unit and at least one
// line, and lines start in order inside the text.
#include "fuzz/FuzzGame.h"
#include "platform/base/Unicode.h"
#include "platform/ui/TextLayout.h"

#include <cstring>
#include <limits>

using namespace tsuzuri;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

constexpr int sizes[] = {24, 30, 1, 8, 48, 0, -1, 1024, 1025, 200};
constexpr float widths[] = {480, 0, 1, 24, 100, 1000, -5, 1e30f, inf, nan, 3.4e38f, 1e-30f};
constexpr float spacings[] = {1, 0, 0.5f, 2, -1, 1e30f, inf, nan};
constexpr float ppus[] = {1, 2, 0.5f, 0, -1, 1e-30f, inf, nan};

template <typename T, size_t N> T pick(const T (&table)[N], uint8_t byte) {
    return table[byte % N];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Font> font = [] {
        Result<std::shared_ptr<Font>> found = Font::ResolveInstalled("");
        if (!found) fuzz::Fail(("no font: " + found.error()).c_str());
        return *found;
    }();
    static TextGenerator generator; // reused, as a widget reuses its own
    if (size < 6) return 0;
    TextSettings settings;
    settings.font = font;
    settings.fontSize = pick(sizes, data[0]);
    settings.alignment = data[1] & 1 ? TextAnchor::MiddleLeft : TextAnchor::UpperLeft;
    settings.horizontalWrap = (data[1] & 2) == 0;
    settings.richText = (data[1] & 4) == 0;
    const bool rawUnits = (data[1] & 8) != 0;
    settings.width = pick(widths, data[2]);
    settings.height = pick(widths, data[3]);
    settings.lineSpacing = pick(spacings, data[4]);
    settings.pixelsPerUnit = pick(ppus, data[5]);
    data += 6;
    size -= 6;

    std::u16string text;
    if (rawUnits) {
        text.resize(size / 2);
        std::memcpy(text.data(), data, text.size() * 2);
    } else {
        text = Utf8ToUtf16(fuzz::AsText(data, size));
    }
    const bool laidOut = generator.Populate(text, settings, Color32{255, 255, 255, 255});

    const auto& lines = generator.lines();
    if (lines.empty()) fuzz::Fail("a layout without a line");
    if (laidOut && generator.verts().size() != text.size() * 4)
        fuzz::Fail("not four vertices per code unit");
    int32_t previous = 0;
    for (const TextLineInfo& line : lines) {
        if (line.startCharIdx < previous || line.startCharIdx > static_cast<int32_t>(text.size()))
            fuzz::Fail("a line starts out of order or outside the text");
        previous = line.startCharIdx;
    }
    return 0;
}
