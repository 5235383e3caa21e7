/*
 * Splits a choice page into its answers' texts in one pass over the UTF-16 units, then trims the
 * layout from each answer in UTF-8.
 */
#include "text/AnswerLetters.h"

#include "platform/base/Unicode.h"

namespace tsuzuri {

std::vector<std::string> ChoiceAnswers(std::u16string_view pageText) {
    std::vector<std::string> answers;
    std::u16string current;
    bool inAnswer = false;
    for (char16_t c : pageText) {
        // The answer still open counts too, so a sixth letter falls through and is kept as text.
        if (AnswerLetterSlot(c) >= 0 &&
            answers.size() + (inAnswer ? 1 : 0) < static_cast<size_t>(AnswerLetterCount)) {
            if (inAnswer) answers.push_back(Utf16ToUtf8(current));
            current.clear();
            inAnswer = true;
            continue;
        }
        // Text before the first letter belongs to no answer.
        if (!inAnswer) continue;
        if (c == u'\n' || c == u'\r') {
            if (!current.empty()) current += u' ';
            continue;
        }
        current += c;
    }
    if (inAnswer) answers.push_back(Utf16ToUtf8(current));
    // Each lead is tried once, in the listed order, so "．" followed by an ideographic space loses
    // both.
    for (std::string& answer : answers) {
        while (!answer.empty() && (answer.back() == ' '))
            answer.pop_back();
        // A leading "．" or ideographic space after the letter is layout, not text.
        for (std::string_view lead : {"．", "\u3000", " ", "：", "."})
            if (answer.starts_with(lead)) answer.erase(0, lead.size());
    }
    return answers;
}

} // namespace tsuzuri
