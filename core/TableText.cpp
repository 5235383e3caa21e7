#include "core/TableText.h"

#include "platform/base/FloatText.h"
#include "platform/base/Unicode.h"

#include <optional>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <iconv.h>

namespace tsuzuri {

std::vector<std::string_view> SplitTableRows(std::string_view text) {
    std::vector<std::string_view> rows;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        rows.push_back(text.substr(start, i - start));
        // A carriage return and line feed pair, as Windows editors end lines, is one line end.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // The piece after the last separator is not a row.
    return rows;
}

bool HasCrLfLineEnds(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos;
}

// The offset of the first byte of `text` that is not part of a well-formed
// UTF-8 character (no overlong form, no surrogate, nothing past U+10FFFF),
// or npos.
static size_t firstNonUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (i + length > size) return i;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return i;
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return std::string_view::npos;
}

// `text` decoded from CP932 (Shift_JIS with its Windows extensions) through
// the C library's iconv; on a byte that is no CP932 character, nothing, and
// `bad` is its offset.
static std::optional<std::string> fromCp932(std::string_view text, size_t& bad) {
    bad = 0;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false; // EILSEQ, or EINVAL: a lead byte at the end of the text
            bad = static_cast<size_t>(in - text.data());
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

// "FILE:LINE" and the byte's place for a message: "byte 0x82, column 5".
static std::string bytePlace(std::string_view text, std::string_view fileName, size_t offset,
                             std::string& where) {
    const size_t line = SplitTableRows(text.substr(0, offset)).size() + 1;
    const size_t lineStart = text.find_last_of("\r\n", offset == 0 ? 0 : offset - 1);
    const size_t column =
        lineStart == std::string_view::npos || offset == 0 ? offset + 1 : offset - lineStart;
    where = std::string(fileName) + ":" + std::to_string(line);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(text[offset]));
    return std::string("byte ") + hex + ", column " + std::to_string(column);
}

std::string DecodeTableText(std::string& text, std::string_view fileName, TableEncoding encoding) {
    const size_t badUtf8 = firstNonUtf8(text);
    if (badUtf8 == std::string_view::npos) return {};
    size_t badCp932 = 0;
    std::optional<std::string> decoded = fromCp932(text, badCp932);
    const std::string shown = "; the bytes that are not show as replacement characters";
    std::string where;
    if (encoding == TableEncoding::ShiftJis) {
        if (decoded) {
            text = std::move(*decoded);
            return {};
        }
        const std::string place = bytePlace(text, fileName, badCp932, where);
        return where +
               ": the text is neither UTF-8 nor Shift_JIS (CP932), which game.json's "
               "\"encoding\" names (" +
               place + ", is not part of a Shift_JIS character); save it as UTF-8" + shown;
    }
    const std::string place = bytePlace(text, fileName, badUtf8, where);
    std::string line =
        where + ": the text is not UTF-8 (" + place + ", is not part of a UTF-8 character)";
    if (!decoded) return line + "; save it as UTF-8" + shown;
    const std::string file(fileName);
    return line +
           "; it reads as Shift_JIS (CP932): convert it in the game folder with \"iconv -f "
           "CP932 -t UTF-8 " +
           file + " > " + file + ".utf8 && mv " + file + ".utf8 " + file +
           "\", or set \"encoding\": \"shift_jis\" in game.json" + shown;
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
