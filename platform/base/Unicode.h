// Conversion between the UTF-8 of files and the UTF-16 that text widgets
// index by, and the surrogate tests the layout needs. Bad input never throws:
// it becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tsuzuri {

// UTF-8 to UTF-16. Each invalid or truncated sequence (overlong form,
// surrogate, above U+10FFFF, stray continuation byte) becomes one U+FFFD per
// maximal invalid part, so the text after it survives.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The character that starts at `pos` of `utf8`; moves `pos` past it. An
// invalid or truncated sequence gives U+FFFD and moves past its maximal
// invalid part, as `Utf8ToUtf16` does. `pos` must be before the end.
char32_t DecodeUtf8(std::string_view utf8, size_t& pos);
// Appends `cp` (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// A control character (U+0000 to U+001F, U+007F to U+009F): written into a
// log line or a terminal as it is, it cuts the line or commands the terminal.
constexpr bool IsControlCharacter(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Surrogate halves of a character outside the Basic Multilingual Plane.
constexpr bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

// The character that starts at `pos` of `utf16`; moves `pos` past it, two
// units for a surrogate pair. A lone surrogate gives U+FFFD and moves one
// unit, as everywhere a text is read. `pos` must be before the end.
constexpr char32_t DecodeUtf16(std::u16string_view utf16, size_t& pos) {
    const char16_t unit = utf16[pos++];
    if (IsHighSurrogate(unit) && pos < utf16.size() && IsLowSurrogate(utf16[pos]))
        return CombineSurrogates(unit, utf16[pos++]);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return 0xFFFD;
    return unit;
}

} // namespace tsuzuri
