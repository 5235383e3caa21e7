// Real numbers as text, the same on every build: the shortest text that reads
// back as the same value (the trace's and the state dump's numbers), and the
// parse of a table's decimal number. Where the standard library has the
// floating-point forms of <charconv> they do the work; the browser build's
// library lacks them, and the portable forms below give the same text.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace tsuzuri {

// The shortest text that reads back as `value` (which must be finite):
// fixed or exponent form, whichever is shorter, fixed on a tie; an exponent
// of at least two digits with its sign ("1e+10", "1e-05").
std::string ShortestText(float value);
std::string ShortestText(double value);

struct FloatParse {
    const char* end; // past the last character read
    std::errc error; // std::errc() when read, result_out_of_range, or invalid_argument
};

// Reads a decimal number ("-1.5", "2e3", ".5") at the start of [begin, end)
// into `value`: no sign '+', no spaces, no hexadecimal form.
FloatParse ParseFloat(const char* begin, const char* end, float& value);

// The portable forms, which the standard ones must match (tested).
std::string PortableShortestText(float value);
std::string PortableShortestText(double value);
FloatParse PortableParseFloat(const char* begin, const char* end, float& value);

} // namespace tsuzuri
