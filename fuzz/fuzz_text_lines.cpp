// The line-by-line layout of the line-start pass against a whole layout.
// The first six bytes pick the settings as the text layout target does; the
// seventh gives up to three line feeds to insert, each placed by the next
// two bytes (the line to lay out to, then where in the edited text). After
// the pass, its line starts must be those of a fresh layout of the text it
// returns, and that text must be the input with line feeds added, nothing
// else.
#include "fuzz/FuzzGame.h"
#include "platform/base/Unicode.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace tsuzuri;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

constexpr int sizes[] = {24, 30, 1, 8, 48, 0, -1, 1024, 1025, 200};
constexpr float widths[] = {470, 0, 1, 24, 100, 1000, -5, 1e30f, inf, nan, 3.4e38f, 1e-30f};
constexpr float spacings[] = {1, 0, 0.5f, 2, -1, 1e30f, inf, nan};
constexpr float ppus[] = {1, 2, 0.5f, 0, -1, 1e-30f, inf, nan};

template <typename T, size_t N> T pick(const T (&table)[N], uint8_t byte) {
    return table[byte % N];
}

std::vector<int32_t> starts(const TextGenerator& generator) {
    std::vector<int32_t> result;
    for (const TextLineInfo& line : generator.lines())
        result.push_back(line.startCharIdx);
    return result;
}

std::u16string withoutLineFeeds(std::u16string text) {
    std::erase(text, u'\n');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Font> font = [] {
        Result<std::shared_ptr<Font>> found = Font::ResolveInstalled("");
        if (!found) fuzz::Fail(("no font: " + found.error()).c_str());
        return *found;
    }();
    static TextGenerator pass, whole; // reused, as the display reuses its own
    if (size < 7) return 0;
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
    const size_t insertions = std::min<size_t>(data[6] % 4, (size - 7) / 2);
    const uint8_t* places = data + 7;
    data += 7 + insertions * 2;
    size -= 7 + insertions * 2;

    std::u16string text;
    if (rawUnits) {
        text.resize(size / 2);
        std::memcpy(text.data(), data, text.size() * 2);
    } else {
        text = Utf8ToUtf16(fuzz::AsText(data, size));
    }

    const bool laidOut = pass.BeginLines(text, settings);
    for (size_t k = 0; k < insertions; ++k) {
        pass.LayOutToLine(places[2 * k] % 16);
        const size_t edited = pass.editedText().size();
        pass.InsertLineFeed(places[2 * k + 1] * (edited + 1) / 256);
    }
    for (size_t line = 0; pass.LayOutToLine(line);)
        ++line;
    const std::vector<int32_t> passStarts = starts(pass);
    const std::u16string result = pass.EndLines();

    if (result.size() != text.size() + insertions)
        fuzz::Fail("the pass lost or added more than its line feeds");
    if (withoutLineFeeds(result) != withoutLineFeeds(text))
        fuzz::Fail("the pass changed the text beyond its line feeds");
    const bool wholeLaidOut = whole.Populate(result, settings, Color32{255, 255, 255, 255});
    if (laidOut && wholeLaidOut && passStarts != starts(whole))
        fuzz::Fail("the line-by-line starts differ from a whole layout's");
    return 0;
}
