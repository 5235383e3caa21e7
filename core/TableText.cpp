#include "core/TableText.h"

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

std::vector<std::string_view> SplitTableFields(std::string_view row) {
    std::vector<std::string_view> fields;
    ForEachTableField(row, [&](std::string_view field) { fields.push_back(field); });
    return fields;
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
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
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

// The code point of the UTF-8 sequence at `text[i]` and its length; length 0
// when the bytes there are not UTF-8.
struct Decoded {
    char32_t cp = 0;
    size_t length = 0;
};

Decoded decodeUtf8(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range rules out overlong forms
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return {};
    }
    if (i + length > text.size()) return {};
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (k == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return {};
        cp = (cp << 6) | (byte & 0x3F);
    }
    return {cp, length};
}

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
        Decoded d = decodeUtf8(field, i);
        if (d.length == 0) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(field[i]));
            out += buffer;
            ++i;
            continue;
        }
        if (d.cp == '"' || d.cp == '\\') {
            out += '\\';
            out += static_cast<char>(d.cp);
        } else if (d.cp == '\t') {
            out += "\\t";
        } else if (d.cp < 0x20 || d.cp == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(d.cp));
            out += buffer;
        } else if (invisible(d.cp)) {
            std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(d.cp));
            out += buffer;
        } else {
            out.append(field.substr(i, d.length));
        }
        i += d.length;
    }
    out += '"';
    return out;
}

} // namespace tsuzuri
