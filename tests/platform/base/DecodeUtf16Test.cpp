#include "platform/base/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;

// Every code point of a text, as the layout, the drawing and the font check read it.
static std::vector<char32_t> codePoints(const std::u16string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();)
        out.push_back(DecodeUtf16(text, i));
    return out;
}

TEST(DecodeUtf16, PairsCombineAndALoneSurrogateIsTheReplacementCharacter) {
    struct Case {
        std::u16string text;
        std::vector<char32_t> cps;
    };
    const Case cases[] = {
        {u"aあ", {U'a', U'あ'}},
        {u"\U0002000B!", {0x2000B, U'!'}},
        {{char16_t(0xD800), u'a'}, {0xFFFD, U'a'}},               // a high half alone
        {{char16_t(0xDC00), char16_t(0xD800)}, {0xFFFD, 0xFFFD}}, // halves in the wrong order
        {{u'x', char16_t(0xDBFF)}, {U'x', 0xFFFD}},               // cut off at the end
        {{char16_t(0xD83D), char16_t(0xDE00)}, {0x1F600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codePoints(c.text), c.cps);
}
