/*
 * Cuts the story source into lines and words and table text into rows and fields, and tests names
 * and numbers. The cutting functions return views into the text they are given, so that text must
 * outlive the result. The two line splitters treat an unfinished last piece differently:
 * SourceLines keeps it, while TableRows drops it and reports that through complete.
 * NearestCommandName compares a misspelt word with the command table and answers with a name from
 * there.
 */
#include "author/SourceText.h"

#include "author/CommandTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tsuzuri {

std::vector<std::string_view> SourceLines(std::string_view source) {
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!source.empty()) {
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // A last line without a line feed is kept, but a line feed at the very end adds no empty
        // line after it.
        if (end == std::string_view::npos) break;
        source.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view TrimSpace(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::vector<std::string_view> SourceWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t", at);
        // Only a "#" at a word's start opens a comment: "a#b" is one word.
        if (at == std::string_view::npos || text[at] == '#') break;
        size_t end = text.find_first_of(" \t", at);
        words.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) break;
        at = end;
    }
    return words;
}

bool LooksLikeNumber(std::string_view word) {
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' ||
                             word[0] == '-' || word[0] == '.');
}

bool IsSourceName(std::string_view name) {
    return !name.empty() && !LooksLikeNumber(name) && name[0] != '#' &&
           name.find_first_of(" \t=,*") == std::string_view::npos;
}

std::optional<int32_t> ParseSourceInt(std::string_view word) {
    std::string_view digits = word;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Stops long before 64 bits could overflow. 2147483648 passes here, as it is valid after a
        // minus sign; the range test below refuses it otherwise.
        if (value > (int64_t{1} << 31)) return std::nullopt;
    }
    if (word[0] == '-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool IsSourceReal(std::string_view word) {
    if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return false;
    // strtof needs a closing null, which a view may lack. The characters allowed above keep out
    // "inf" and "nan", the end test refuses "1-2", and "1e99" becomes infinite and is refused.
    std::string text(word);
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

const char* NearestCommandName(std::string_view word) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string a = lower(word);
    const char* best = nullptr;
    // Starts one above the limit, so a name must be within 2 edits, or within a quarter of the
    // word's length from 12 letters on. On a tie the earlier command stays.
    size_t bestDistance = std::max<size_t>(2, a.size() / 4) + 1;
    for (const CommandInfo& command : Commands()) {
        const std::string b = lower(command.name);
        // Levenshtein distance, one row at a time.
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                // Kept because row[j] is overwritten in place, and the next column needs the old
                // value as its diagonal.
                size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
                diagonal = above;
            }
        }
        if (row[b.size()] < bestDistance) {
            bestDistance = row[b.size()];
            best = command.name;
        }
    }
    return best;
}

std::vector<std::string_view> TableRows(std::string_view text, bool* complete) {
    std::vector<std::string_view> rows;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n') {
            // Either character ends a row, so a carriage return with a line feed after it leaves
            // an empty row between.
            rows.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (complete) *complete = start == text.size();
    return rows;
}

std::vector<std::string_view> TableFields(std::string_view row) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t comma = row.find(',', start);
        // An empty row still gives one empty field, and quotes have no special meaning.
        fields.push_back(
            row.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

} // namespace tsuzuri
