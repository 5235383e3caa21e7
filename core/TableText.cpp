#include "core/TableText.h"

#include "platform/base/FloatText.h"
#include "platform/base/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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

// The digits of a field after one optional "+"; a sign after it ("+-1") is no number.
static bool numberBody(std::string_view field, const char*& begin, const char*& end) {
    begin = field.data();
    end = begin + field.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '-' || *begin == '+')) return false;
    }
    return begin != end;
}

Result<int32_t> ParseTableInt(std::string_view field) {
    const char* begin;
    const char* end;
    if (!numberBody(field, begin, end)) return Fail("is not a decimal integer");
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Fail("is not a decimal integer");
    if (ec == std::errc::result_out_of_range)
        return Fail("is out of range (a 32-bit integer, -2147483648 to 2147483647)");
    return value;
}

Result<float> ParseTableFloat(std::string_view field) {
    const char* begin;
    const char* end;
    if (!numberBody(field, begin, end)) return Fail("is not a decimal number");
    float value = 0;
    auto [ptr, ec] = ParseFloat(begin, end, value);
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Fail("is not a decimal number");
    if (ec == std::errc::result_out_of_range)
        return Fail(
            "is out of range (a 32-bit real, magnitude from about 1.2e-38 to 3.4e38, or 0)");
    // "inf" and "nan" parse, but are no decimal numbers.
    if (!std::isfinite(value)) return Fail("is not a decimal number");
    return value;
}

namespace {

// Characters that show as nothing or as a blank: C1 controls, spaces other
// than the ASCII one, joiners, direction marks and the byte-order mark.
bool invisible(char32_t cp) {
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x34F || cp == 0x61C || cp == 0x115F ||
           cp == 0x1160 || cp == 0x17B4 || cp == 0x17B5 || cp == 0x180E ||
           (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0x3164 || cp == 0xFEFF ||
           cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F);
}

} // namespace

std::string QuoteTableField(std::string_view field) {
    std::string out = "\"";
    char buffer[16];
    for (size_t i = 0; i < field.size();) {
        size_t next = i;
        const char32_t cp = DecodeUtf8(field, next);
        // Bytes that are not UTF-8 decode as U+FFFD; each is shown by its value.
        const bool invalid = cp == 0xFFFD && field.substr(i, next - i) != "\xEF\xBF\xBD";
        if (invalid) {
            for (; i < next; ++i) {
                std::snprintf(buffer, sizeof buffer, "\\x%02x",
                              static_cast<unsigned char>(field[i]));
                out += buffer;
            }
            continue;
        }
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(cp));
            out += buffer;
        } else if (invisible(cp)) {
            std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(cp));
            out += buffer;
        } else {
            out.append(field.substr(i, next - i));
        }
        i = next;
    }
    out += '"';
    return out;
}

} // namespace tsuzuri
