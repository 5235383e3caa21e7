// Where a prepared scenario text may break between lines. The basic rule
// keeps "。" and "、" from the start of the lines between the first and the
// last; the Japanese rule keeps closing brackets, full stops and commas,
// middle dots, colons, "！" and "？", the long vowel mark, iteration marks and
// small kana from the start of every line after the first, and opening
// brackets from the end of every line. The line-start pass of the text
// display applies the game's rule; the author tools name the lines that
// still begin with a character the Japanese rule keeps from a line's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tsuzuri {

enum class LineBreakRule : int32_t {
    Basic = 0,    // "。" and "、", second to last but one line; the default
    Japanese = 1, // the full rule on every line, the last included
};

// "basic" and "japanese", as game.json writes them.
const char* LineBreakRuleName(LineBreakRule rule);
std::optional<LineBreakRule> ParseLineBreakRule(std::string_view name);

// Characters the Japanese rule keeps from the start of a line.
bool IsLineStartProhibited(char16_t c);
// Characters it keeps from the end of a line (opening brackets).
bool IsLineEndProhibited(char16_t c);

// Whether the Japanese rule lets a line begin at code unit `at` of `text`
// (0 < at < size): not inside a surrogate pair, not before a character
// kept from a line's start, not after one kept from a line's end.
bool JapaneseBreakAllowed(std::u16string_view text, size_t at);

} // namespace tsuzuri
