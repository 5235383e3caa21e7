/*
 * Converts text between UTF-8 and UTF-16 one character at a time. A decoder reads a code point and
 * moves the caller's position past it, and an appender writes that code point in the other
 * encoding. The loops of the two string conversions have no step of their own: they end because a
 * decoder moves at least one unit, even on bad input.
 */
#include "platform/base/Unicode.h"

namespace tsuzuri {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Less 0x10000, twenty bits remain, ten for each half: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t DecodeUtf8(std::string_view utf8, size_t& pos) {
    const size_t n = utf8.size();
    const size_t i = pos;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
        pos = i + 1;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte rules out overlong forms,
    // surrogates and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Stray continuation bytes and leads that cannot begin a valid sequence (C0, C1, F5 and
        // above) are consumed alone.
        pos = i + 1;
        return kReplacement;
    }
    size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        if (j >= n) break;
        const auto byte = static_cast<unsigned char>(utf8[j]);
        // The offending byte is not consumed: E2 82 41 stops at 41 with two bytes read, giving
        // U+FFFD, and the next call reads 'A'.
        if (byte < low || byte > high) break;
        cp = (cp << 6) | (byte & 0x3F);
        // The narrowed range holds for the second byte alone; later ones may be any continuation
        // byte.
        low = 0x80;
        high = 0xBF;
    }
    pos = j;
    // A truncated sequence is dropped as one unit; the offending byte starts over.
    return j - i == static_cast<size_t>(length) ? cp : kReplacement;
}

void AppendUtf8(std::string& out, char32_t cp) {
    appendUtf8(out, cp);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough without regrowth: no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        appendUtf16(out, DecodeUtf8(utf8, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // A single unit needs at most three bytes, and a surrogate pair four for its two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size();)
        appendUtf8(out, DecodeUtf16(utf16, i));
    return out;
}

} // namespace tsuzuri
