#include "app/GameFont.h"

#include "platform/base/Unicode.h"
#include "platform/services/Log.h"
#include "platform/services/Resources.h"
#include "text/ScenarioManager.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace tsuzuri {

namespace {

std::string codePointName(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

// The first character of the scenario table's text that `font` itself has
// no glyph for; control characters and halves of broken pairs are not drawn.
struct Missing {
    char32_t code;
    std::string text; // UTF-8
};
// Only the rows the table keeps count: past its cap, a long table's rows
// are never shown, and checking them cost most of a large game's start-up.
std::optional<Missing> firstMissingCharacter(Font& font, const Resources& resources) {
    // A quiet copy: a table that cannot be read is the text display's to report.
    Resources quiet(resources.gameDir());
    quiet.SetTableEncoding(resources.tableEncoding());
    // Each character is asked of the font once: a text repeats most of its characters.
    std::vector<bool> asked(0x10000);
    for (const std::string& cell : ScenarioManager::KeptTexts(quiet)) {
        const std::u16string text = Utf8ToUtf16(cell);
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            const char32_t c = DecodeUtf16(text, i);
            if (c < 0x10000) {
                if (asked[c]) continue;
                asked[c] = true;
            }
            if (c >= 0x20 && c != 0x7F && !font.HasGlyph(c))
                return Missing{c, Utf16ToUtf8(std::u16string_view(text).substr(start, i - start))};
        }
    }
    return std::nullopt;
}

} // namespace

Result<std::shared_ptr<Font>> ResolveGameFont(const std::string& fontSetting,
                                              const Resources& resources, Log& log) {
    Result<std::shared_ptr<Font>> font = Font::Resolve(fontSetting, resources);
    bool asked = !fontSetting.empty();
    if (!font) {
        if (!asked) return Fail("no usable font: " + font.error());
        Result<std::shared_ptr<Font>> fallback = Font::ResolveInstalled("");
        if (!fallback) return Fail("no usable font: " + font.error() + ", and " + fallback.error());
        log.Warning(font.error() + "; the system's Japanese sans-serif font is used instead");
        font = std::move(fallback);
        asked = false;
    }
    Font& served = **font;
    std::string where =
        "texts are drawn with '" + served.familyName() + "' from '" + served.file().string() + "'";
    if (served.faceIndex() != 0) where += " (face " + std::to_string(served.faceIndex()) + ")";
    log.WriteUntraced(LogLevel::Info, where);

    if (std::optional<Missing> missing = firstMissingCharacter(served, resources)) {
        std::string name = asked ? "font '" + fontSetting + "'"
                                 : "the Japanese sans-serif font '" + served.familyName() + "'";
        if (asked && served.familyName() != fontSetting) name += " ('" + served.familyName() + "')";
        log.Warning(name + " has no glyph for \"" + missing->text + "\" (" +
                    codePointName(missing->code) +
                    "), the first such character of the scenario table; characters it lacks are "
                    "drawn with other installed fonts");
    }
    return font;
}

} // namespace tsuzuri
