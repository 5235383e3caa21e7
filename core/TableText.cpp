#include "core/TableText.h"

#include <charconv>
#include <cmath>

namespace tsuzuri {

std::vector<std::string_view> SplitTableRows(std::string_view text) {
    std::vector<std::string_view> rows;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        rows.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    // The piece after the last separator is not a row.
    return rows;
}

std::vector<std::string_view> SplitTableFields(std::string_view row) {
    std::vector<std::string_view> fields;
    ForEachTableField(row, [&](std::string_view field) { fields.push_back(field); });
    return fields;
}

std::optional<int32_t> ParseTableInt(std::string_view field) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+') ++begin;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

std::optional<float> ParseTableFloat(std::string_view field) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+') ++begin;
    float value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tsuzuri
