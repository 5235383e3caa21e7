// The table text convention shared by every data table: rows split at each
// line end, a line feed, a carriage return or the pair of the two (empty
// pieces kept), the piece after the last line end dropped, fields split at ","
// with no quoting. Numbers are decimal integers or decimal reals.
#pragma once

#include "platform/base/Result.h"
#include "platform/services/Resources.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// The rows of a table text, as views into it.
std::vector<std::string_view> SplitTableRows(std::string_view text);
// True when a line of `text` ends with a carriage return and line feed pair.
bool HasCrLfLineEnds(std::string_view text);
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

// Makes a table text UTF-8 as `encoding` says and returns what its author
// should hear of its bytes ("FILE:LINE: ..."), or "" when nothing. A text
// that is valid UTF-8 stays as it is. One that is not, with the UTF-8
// setting, stays as it is too (a reader sees U+FFFD for each bad byte): the
// line names the first bad byte and, when the text is valid Shift_JIS
// (CP932), says so and how to convert it. With the Shift_JIS setting it is
// decoded as CP932; one that is neither stays as it is, and the line names
// the first byte that is not CP932.
std::string DecodeTableText(std::string& text, std::string_view fileName, TableEncoding encoding);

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
