// The answer letters of a choice page: the fullwidth "Ａ" to "Ｅ", each
// introducing one answer, counted in the order they appear (a sixth letter is
// text). The display reads them as it types a choice; the author tools read
// the answers' texts from a page with the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

inline constexpr int32_t AnswerLetterCount = 5;

// The slot of answer letter `c`: 0 for "Ａ" to 4 for "Ｅ"; -1 when `c` is no answer letter.
constexpr int32_t AnswerLetterSlot(char16_t c) {
    return c >= u'Ａ' && c < u'Ａ' + AnswerLetterCount ? static_cast<int32_t>(c - u'Ａ') : -1;
}
// The letter of slot `slot` (0 to 4).
constexpr char16_t AnswerLetter(int32_t slot) {
    return static_cast<char16_t>(u'Ａ' + slot);
}

// The answer texts (UTF-8) of a choice page's text, in order: what follows
// each letter up to the next, line breaks as spaces, without the layout's
// lead ("．", an ideographic space, "：") or trailing ASCII spaces.
std::vector<std::string> ChoiceAnswers(std::u16string_view pageText);

} // namespace tsuzuri
