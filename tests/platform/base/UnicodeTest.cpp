/*
 * Checks the conversions between UTF-8 and UTF-16 and the surrogate helpers. Valid texts must
 * convert both ways without change, while malformed input never fails: each bad piece becomes
 * U+FFFD and the text after it survives. The cases are tables fed to parameterised tests, with the
 * case name used in the test's name.
 */
#include "platform/base/Unicode.h"

#include <gtest/gtest.h>

#include <string>

using namespace tsuzuri;

namespace {

struct RoundTripCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    // GoogleTest finds this friend by argument lookup and prints the name instead of the raw
    // bytes.
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class UnicodeRoundTrip : public testing::TestWithParam<RoundTripCase> {};

struct InvalidCase {
    const char* name;
    std::string utf8;
    std::u16string expected;
    friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class UnicodeInvalidUtf8 : public testing::TestWithParam<InvalidCase> {};

} // namespace

TEST_P(UnicodeRoundTrip, ConvertsBothWays) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

// "limits" holds the last code point that fits one UTF-16 unit and the last of all, which needs a
// pair. In "astral" the literal is split because b is a hex digit and would join the escape \x8B.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeRoundTrip,
    testing::Values(RoundTripCase{"empty", "", u""},
                    RoundTripCase{"ascii", "Hello, world\n", u"Hello, world\n"},
                    RoundTripCase{"twoByte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                    RoundTripCase{"japanese", "\xE3\x81\x82\xE3\x80\x82\xE6\xBC\xA2",
                                  u"\u3042\u3002\u6F22"},
                    RoundTripCase{"astral",
                                  "a\xF0\xA0\x80\x8B"
                                  "b",
                                  u"a\U0002000Bb"},
                    RoundTripCase{"limits", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_P(UnicodeInvalidUtf8, BecomesReplacementAndKeepsWhatFollows) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().expected);
}

// A sequence cut short gives one U+FFFD for all its bytes, so E3 81 gives one. Where the second
// byte is not allowed after the lead, each byte gives its own: E0 needs A0 or above, ED stops at
// 9F and F4 at 8F, so E0 80 AF gives three. In "truncatedBeforeLead" decoding resumes at the
// second E3.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UnicodeInvalidUtf8,
    testing::Values(InvalidCase{"strayContinuation",
                                "a\x80"
                                "b",
                                u"a\uFFFDb"},
                    InvalidCase{"invalidLead", "\xFF\xFE", u"\uFFFD\uFFFD"},
                    InvalidCase{"truncatedAtEnd", "a\xE3\x81", u"a\uFFFD"},
                    InvalidCase{"truncatedBeforeAscii", "\xE3\x81z", u"\uFFFDz"},
                    InvalidCase{"truncatedBeforeLead", "\xE3\xE3\x81\x82", u"\uFFFD\u3042"},
                    InvalidCase{"overlong", "\xC0\xAF\xE0\x80\xAF",
                                u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                    InvalidCase{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    InvalidCase{"aboveMaximum", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

TEST(Unicode, LoneSurrogatesBecomeReplacementInUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a" + replacement + "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}),
              replacement + replacement);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', char16_t(0xDBFF)}), "x" + replacement);
}

TEST(Unicode, SurrogateHalves) {
    EXPECT_TRUE(IsHighSurrogate(0xD800));
    EXPECT_TRUE(IsHighSurrogate(0xDBFF));
    EXPECT_FALSE(IsHighSurrogate(0xDC00));
    EXPECT_FALSE(IsHighSurrogate(0xD7FF));
    const std::u16string pair = u"\U0010FFFF";
    // The pair is DBFF DFFF: 0x10000 + 0x3FF * 0x400 + 0x3FF = 0x10FFFF.
    EXPECT_EQ(CombineSurrogates(pair[0], pair[1]), char32_t(0x10FFFF));
}
