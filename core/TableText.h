// The table text convention shared by every data table: rows split at each
// carriage return and each line feed (each one a separator, empty pieces
// kept), the piece after the last separator dropped, fields split at ","
// with no quoting. Numbers are decimal integers or decimal reals.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tsuzuri {

// The rows of a table text, as views into it.
std::vector<std::string_view> SplitTableRows(std::string_view text);
// The fields of one row, empty fields kept.
std::vector<std::string_view> SplitTableFields(std::string_view row);
// Calls `f(field)` for each field of `row` in order, empty fields kept, without allocating.
template <typename F> void ForEachTableField(std::string_view row, F&& f) {
    size_t start = 0;
    while (true) {
        size_t comma = row.find(',', start);
        f(row.substr(start,
                     comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

// A whole field as a decimal integer (optional sign, digits, nothing else).
std::optional<int32_t> ParseTableInt(std::string_view field);
// A whole field as a decimal real ("2", "-0.5", "1e3", ".5").
std::optional<float> ParseTableFloat(std::string_view field);

} // namespace tsuzuri
