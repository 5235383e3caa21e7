// The table text convention shared by every data table: rows split at each
// carriage return and each line feed (each one a separator, empty pieces
// kept), the piece after the last separator dropped, fields split at ","
// with no quoting. Numbers are decimal integers or decimal reals.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// The rows of a table text, as views into it.
std::vector<std::string_view> SplitTableRows(std::string_view text);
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

// A whole field as a 32-bit decimal integer: an optional sign, digits and
// nothing else. The failure says what is wrong with the field, to follow its
// quoted text: "is not a decimal integer" or "is out of range (...)".
Result<int32_t> ParseTableInt(std::string_view field);
// A whole field as a finite 32-bit decimal real ("2", "-0.5", "1e3", ".5");
// the failure reads "is not a decimal number" or "is out of range (...)".
Result<float> ParseTableFloat(std::string_view field);

// `field` in double quotes for a message, with what a reader could not see
// or tell apart escaped: control characters ("\t", "\x01"), bytes that are
// not UTF-8 ("\xff"), invisible and space-like characters ("\u{200B}",
// "\u{3000}"), and the quote and backslash themselves.
std::string QuoteTableField(std::string_view field);

} // namespace tsuzuri
