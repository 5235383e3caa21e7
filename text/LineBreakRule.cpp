#include "text/LineBreakRule.h"

#include "platform/base/Unicode.h"

namespace tsuzuri {

// Closing brackets and quotes; full stops, commas and middle dots;
// colons, semicolons and marks of exclamation and question; the long vowel
// mark; iteration marks; small kana, hiragana and katakana.
static constexpr std::u16string_view LineStartProhibited =
    u"」』）］】〉》〕｝〙〗〟’”»"
    u"。、，．・："
    u"；！？‼⁇⁈⁉"
    u"ー"
    u"ゝゞヽヾ々〻"
    u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    u"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ";

// Opening brackets and quotes.
static constexpr std::u16string_view LineEndProhibited = u"「『（［【〈《〔｛〘〖〝‘“«";

const char* LineBreakRuleName(LineBreakRule rule) {
    return rule == LineBreakRule::Japanese ? "japanese" : "basic";
}

std::optional<LineBreakRule> ParseLineBreakRule(std::string_view name) {
    if (name == "basic") return LineBreakRule::Basic;
    if (name == "japanese") return LineBreakRule::Japanese;
    return std::nullopt;
}

bool IsLineStartProhibited(char16_t c) {
    return LineStartProhibited.find(c) != std::u16string_view::npos;
}

bool IsLineEndProhibited(char16_t c) {
    return LineEndProhibited.find(c) != std::u16string_view::npos;
}

bool JapaneseBreakAllowed(std::u16string_view text, size_t at) {
    if (at == 0 || at >= text.size()) return false;
    if (IsLowSurrogate(text[at])) return false;
    return !IsLineStartProhibited(text[at]) && !IsLineEndProhibited(text[at - 1]);
}

} // namespace tsuzuri
