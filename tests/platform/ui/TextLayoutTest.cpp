/*
 * Lays out short Japanese and Latin texts with the font installed on the machine and checks the
 * line starts, vertices, colours and glyph bitmaps, then checks how a font setting is resolved to
 * a face. Expected positions are worked out from the same font's advances and bearings, so the
 * numbers hold whichever font is found. The TextLayout fixture loads that font and builds the
 * settings; the parameterised suites derive from it and read their inputs from named cases.
 * FontFolder builds a temporary game folder around a copy of the same font. Where no font is
 * found, both fixtures skip in SetUp and their test bodies do not run.
 */
#include "platform/ui/TextLayout.h"
#include "platform/base/Unicode.h"
#include "platform/services/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

// The channels differ from one another and from the mark-up colours below, so a swapped channel or
// a tag applied to the wrong character shows in a comparison.
constexpr Color32 kDefault{10, 20, 30, 255};
constexpr int kSize = 24;

// The installed Japanese sans-serif font, or null with the reason.
std::shared_ptr<Font> JapaneseFont(std::string& why) {
    Result<std::shared_ptr<Font>> font = Font::ResolveInstalled("");
    // The error is copied before the result is tested, so `why` is worth reading only when null
    // comes back.
    why = font.error();
    return font ? *font : nullptr;
}

class TextLayout : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        font = JapaneseFont(why);
        // A skip in SetUp keeps GoogleTest from running the body, which is why the tests use
        // `font` without checking it for null.
        if (!font) GTEST_SKIP() << "no Japanese font to lay out with: " << why;
    }

    // The layout puts the origin at the centre of this box, with y growing upwards: a box 1000
    // wide begins at x = -500. The tests that work out a pen position rely on that, and on the
    // text starting at the left edge.
    TextSettings Box(float width, float height = 400) const {
        TextSettings settings;
        settings.font = font;
        settings.fontSize = kSize;
        settings.width = width;
        settings.height = height;
        return settings;
    }
    // The advance of a text laid out on one line, pixels.
    float Advance(std::u16string_view text) const {
        Font::Sized sized = font->AtSize(kSize);
        float sum = 0;
        // Adds one advance per UTF-16 unit, so it suits text without surrogate pairs; a pair would
        // be summed as two separate halves instead of one character.
        for (char16_t unit : text)
            sum += sized.glyph(unit).advance;
        return sum;
    }
    // Takes a whole code point, so unlike Advance it can ask for characters beyond U+FFFF. The
    // metrics are returned by value because the Sized they are read from ends with this
    // expression.
    GlyphMetrics Glyph(char32_t cp) const { return font->AtSize(kSize).glyph(cp); }
    // The width of a wrap case's box, pixels.
    float FitWidth(std::u16string_view fitText, float extra) const {
        float widest = 0;
        for (size_t start = 0;;) {
            // For "hello|world|foo" the parts start at 0, 6 and 12. At the last part `bar` is
            // npos, and the huge count that `bar - start` gives is cut by substr to what is left
            // of the text. An empty text gives one empty part, so a width of just `extra`.
            const size_t bar = fitText.find(u'|', start);
            widest = std::max(widest, Advance(fitText.substr(start, bar - start)));
            if (bar == std::u16string_view::npos) break;
            start = bar + 1;
        }
        return widest + extra;
    }

    std::shared_ptr<Font> font;
};

std::vector<int32_t> LineStarts(const TextGenerator& gen) {
    std::vector<int32_t> starts;
    for (const TextLineInfo& line : gen.lines())
        starts.push_back(line.startCharIdx);
    return starts;
}

// Code unit i owns vertices 4i to 4i + 3. The three pairs compared (0 and 2, 1 and 3, 0 and 1)
// together mean that all four corners are one point, so a quad that is flat but still has length
// does not count. The comparison is exact: a collapsed quad must repeat the same coordinates, not
// merely close ones.
bool Degenerate(const TextGenerator& gen, size_t i) {
    const TextVertex* q = &gen.verts()[i * 4];
    return q[0].x == q[2].x && q[0].y == q[2].y && q[1].x == q[3].x && q[1].y == q[3].y &&
           q[0].x == q[1].x && q[0].y == q[1].y;
}

struct Point {
    float x, y;
};
// Vertices 0 and 2 are opposite corners, so their mean is the centre whichever corner the quad
// starts from.
Point Centre(const TextGenerator& gen, size_t i) {
    const TextVertex& a = gen.verts()[i * 4];
    const TextVertex& c = gen.verts()[i * 4 + 2];
    return {(a.x + c.x) / 2, (a.y + c.y) / 2};
}

// --- Vertex count ---

class TextLayoutCount : public TextLayout, public testing::WithParamInterface<std::u16string> {};

// --- Line starts ---

struct WrapCase {
    const char* name;
    std::u16string text;
    // The box is as wide as this text's advance plus `extra` pixels; for texts
    // parted by '|', as the widest part's, so that each part fits a line and
    // no two do, in any font.
    std::u16string fitText;
    float extra;
    // The first code unit of each line, counted in UTF-16 units of `text` with its mark-up and
    // line feeds included.
    std::vector<int32_t> starts;
    bool wrap = true;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of the bytes of the struct.
    friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
};

class TextLayoutWrap : public TextLayout, public testing::WithParamInterface<WrapCase> {};

// --- Colour mark-up ---

struct MarkupCase {
    const char* name;
    std::u16string text;
    // Per code unit: '.' mark-up (draws nothing), 'd' default colour, 'r' red,
    // 'g' green, 'a' the colour #11223344.
    std::string pattern;
    bool richText = true;
    friend void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }
};

class TextLayoutMarkup : public TextLayout, public testing::WithParamInterface<MarkupCase> {};

// The pattern of a tag `length` units long. An opening tag with six hex digits is 15 units, with
// eight digits 17, and the closing tag is 8.
std::string Tag(size_t length) {
    return std::string(length, '.');
}

// --- Anchors ---

struct AnchorCase {
    const char* name;
    TextAnchor anchor;
    float lineSpacing;
    // Pixels for each unit of the box's width and height. The expected values in the test are in
    // pixels, so it multiplies the box by this first.
    float pixelsPerUnit;
    friend void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }
};

class TextLayoutAnchor : public TextLayout, public testing::WithParamInterface<AnchorCase> {};

} // namespace

TEST_P(TextLayoutCount, FourVerticesPerCodeUnitAndOrderedLines) {
    const std::u16string& text = GetParam();
    TextGenerator gen;
    // Five cells of 24 make the box 120 pixels wide, so the longer samples wrap while "abc" and
    // the empty text stay short.
    ASSERT_TRUE(gen.Populate(text, Box(5 * kSize), kDefault));
    EXPECT_EQ(gen.verts().size(), text.size() * 4);
    EXPECT_EQ(gen.characterCount(), static_cast<int32_t>(text.size()));
    // Even the empty text must have one line, so a caller may read the first line without a check.
    ASSERT_FALSE(gen.lines().empty());
    EXPECT_EQ(gen.lines()[0].startCharIdx, 0);
    for (size_t k = 1; k < gen.lines().size(); ++k) {
        EXPECT_GT(gen.lines()[k].startCharIdx, gen.lines()[k - 1].startCharIdx);
        // A start equal to the text's size is allowed: a text that ends in a line feed has a last,
        // empty line there, as "あ\n" has lines at 0 and 2.
        EXPECT_LE(gen.lines()[k].startCharIdx, static_cast<int32_t>(text.size()));
    }
    for (const TextVertex& v : gen.verts())
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextLayoutCount,
                         testing::Values(u"", u"abc", u"あいうえおかきくけこさしすせそ",
                                         u"a<color=#ff0000>b</color>", u"<color=#12>x", u"\n\n",
                                         u"a\r\nb\tc", u"a\U0002000Bb", std::u16string(1, 0xD800),
                                         u"ながい\U0002000B\U0002000B\U0002000B\U0002000B"
                                         u"\U0002000B\U0002000Bぶんしょう word wrapping here"));

TEST_P(TextLayoutWrap, LineStarts) {
    const WrapCase& c = GetParam();
    TextSettings settings = Box(FitWidth(c.fitText, c.extra));
    settings.horizontalWrap = c.wrap;
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate(c.text, settings, kDefault));
    EXPECT_EQ(LineStarts(gen), c.starts);
}

TEST_P(TextLayoutWrap, LineFeedsAtTheLineStartsGiveTheSameLayout) {
    // The line-start pass inserts line feeds at startCharIdx and lays out again:
    // every original character must stay where it was.
    const WrapCase& c = GetParam();
    TextSettings settings = Box(FitWidth(c.fitText, c.extra));
    settings.horizontalWrap = c.wrap;
    TextGenerator wrapped;
    ASSERT_TRUE(wrapped.Populate(c.text, settings, kDefault));
    std::u16string broken;
    std::vector<size_t> original; // index in `broken` of each unit of the text
    size_t nextLine = 1;
    for (size_t i = 0; i < c.text.size(); ++i) {
        const auto& lines = wrapped.lines();
        // With starts 0, 10 and 20 a feed goes in before units 10 and 20, so unit 10 lands at
        // index 11 of `broken` and unit 20 at 22. A last line that starts at the text's end is not
        // reached by this loop, and needs nothing, as the feed that made it is already in the
        // text.
        if (nextLine < lines.size() && static_cast<size_t>(lines[nextLine].startCharIdx) == i) {
            // A line that the text's own line feed began gets no second one, which would add an
            // empty line and push the rest down. Testing i first keeps the index i - 1 from
            // wrapping round at zero.
            if (i == 0 || c.text[i - 1] != u'\n') broken.push_back(u'\n');
            ++nextLine;
        }
        original.push_back(broken.size());
        broken.push_back(c.text[i]);
    }
    TextGenerator relaid;
    ASSERT_TRUE(relaid.Populate(broken, settings, kDefault));
    EXPECT_EQ(relaid.lines().size(), wrapped.lines().size());
    for (size_t i = 0; i < c.text.size(); ++i) {
        if (c.text[i] == u'\n') continue; // it may now end an extra, empty line
        for (size_t v = 0; v < 4; ++v) {
            // `original` pairs each unit with its moved copy, since the inserted feeds have quads
            // of their own. The comparison is exact, so a line broken by width and one broken by a
            // feed must start their pens at the very same place.
            EXPECT_EQ(wrapped.verts()[i * 4 + v].x, relaid.verts()[original[i] * 4 + v].x) << i;
            EXPECT_EQ(wrapped.verts()[i * 4 + v].y, relaid.verts()[original[i] * 4 + v].y) << i;
        }
    }
}

TEST_P(TextLayoutWrap, MeasureGivesTheLinesAndHeightOfPopulate) {
    // Measure reads advances alone; its lines must be Populate's to the bit.
    const WrapCase& c = GetParam();
    TextSettings settings = Box(FitWidth(c.fitText, c.extra));
    settings.horizontalWrap = c.wrap;
    // A spacing other than 1 makes sure that Measure applies it to the heights too.
    settings.lineSpacing = 1.25f;
    TextGenerator populated, measured;
    ASSERT_TRUE(measured.Measure(c.text, settings));
    ASSERT_TRUE(populated.Populate(c.text, settings, kDefault));
    // The counts are asserted before memcmp, which reads that many lines from both sides.
    ASSERT_EQ(measured.lines().size(), populated.lines().size());
    EXPECT_EQ(std::memcmp(measured.lines().data(), populated.lines().data(),
                          measured.lines().size() * sizeof(TextLineInfo)),
              0);
    EXPECT_EQ(measured.contentHeight(), populated.contentHeight());
    EXPECT_TRUE(measured.verts().empty());
}

// The starts show the breaking rules. Five spaces after "hello" hang past the edge, so the next
// line starts at 10. In "xx xxxxxxxxxx" the long word moves to its own line at 3 and is then cut
// every four characters, at 7 and 11. Kana and punctuation break anywhere, even before "。". A tag
// at a break goes with the character after it, so that line starts at 3, on the tag. Three
// surrogate pairs fill a line of six units. A box of no width still takes one character per line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutWrap,
    testing::Values(
        WrapCase{"japanese",
                 u"あいうえおかきくけこさしすせそたちつてとなにぬねの",
                 u"ああああああああああ",
                 0,
                 {0, 10, 20}},
        WrapCase{"japaneseHalfCellLeft",
                 u"あいうえおかきくけこさしすせそたちつてとなにぬねの",
                 u"ああああああああああ",
                 kSize / 2.0f,
                 {0, 10, 20}},
        WrapCase{
            "exactFitStaysOnOneLine", u"あいうえおかきくけこ", u"ああああああああああ", 0, {0}},
        WrapCase{"punctuationBreaksLikeKana", u"「はい。」と言った", u"あああ", 0, {0, 3, 6}},
        WrapCase{"lineFeeds", u"あい\nう\n\nえ", u"ああああああああああ", 0, {0, 3, 5, 6}},
        WrapCase{"trailingLineFeed", u"あ\n", u"ああああ", 0, {0, 2}},
        WrapCase{"lineFeedAtFullLine", u"あいう\nえ", u"あああ", 0, {0, 4}},
        WrapCase{"latinWordsAtSpaces", u"hello world foo", u"hello|world|foo", 0, {0, 6, 12}},
        WrapCase{"spacesHangAtTheEdge", u"hello     hello", u"hello", 0, {0, 10}},
        WrapCase{"longWordByCharacter", u"xxxxxxxxxx", u"xxxx", 0, {0, 4, 8}},
        WrapCase{"longWordAfterShortWord", u"xx xxxxxxxxxx", u"xxxx", 0, {0, 3, 7, 11}},
        WrapCase{"latinAfterKanaBreaksBeforeWord", u"あいWord", u"あいWo", 0, {0, 2}},
        WrapCase{"kanaAfterLatinBreaksBeforeKana", u"ab cdあ", u"ab cd", 0, {0, 5}},
        WrapCase{"markupMovesWithTheNextCharacter",
                 u"あいう<color=#ff0000>えお</color>",
                 u"あああ",
                 0,
                 {0, 3}},
        WrapCase{"surrogatePairsStayWhole",
                 u"\U0002000B\U0002000B\U0002000B\U0002000B\U0002000B\U0002000B\U0002000B",
                 u"あああ",
                 0,
                 {0, 6, 12}},
        WrapCase{"zeroWidthBoxOneCharacterPerLine", u"あいう", u"", 0, {0, 1, 2}},
        WrapCase{"noWrapKeepsOneLine", u"あいうえおかきくけこ", u"ああ", 0, {0}, false}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(TextLayout, LineFeedStandsAtTheEndOfTheLineItEnds) {
    const float advance = Advance(u"あ");
    TextGenerator gen;
    // The box spans -5 to +5 advances about the centre. The feed is unit 2, so its vertices begin
    // at 8, and "う" is unit 3, with vertices from 12.
    ASSERT_TRUE(gen.Populate(u"あい\nう", Box(10 * advance, 200), kDefault));
    ASSERT_EQ(gen.lines().size(), 2u);
    ASSERT_TRUE(Degenerate(gen, 2));
    const TextVertex& feed = gen.verts()[8];
    // Two characters from the left edge: -5 + 2 = -3 advances, the pen's place when the line ends.
    EXPECT_FLOAT_EQ(feed.x, -5 * advance + 2 * advance);
    EXPECT_LE(feed.y, gen.lines()[0].topY);
    EXPECT_GT(feed.y, gen.lines()[1].topY);
    // う starts the second line at the box's left edge.
    EXPECT_FLOAT_EQ(gen.verts()[12].x - static_cast<float>(Glyph(U'う').left), -5 * advance);
}

TEST_P(TextLayoutMarkup, TakesNoSpaceAndColoursTheCharactersBetween) {
    const MarkupCase& c = GetParam();
    // The pattern is indexed by the text's code units, so a miscounted case has to stop here
    // rather than be read past its end.
    ASSERT_EQ(c.pattern.size(), c.text.size());
    // 1000 pixels hold each of these texts on one line, so wrapping has no part in the positions
    // compared below.
    TextSettings settings = Box(1000);
    settings.richText = c.richText;
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate(c.text, settings, kDefault));
    std::u16string visible;
    std::vector<size_t> shown;
    for (size_t i = 0; i < c.text.size(); ++i) {
        const char kind = c.pattern[i];
        // This goes both ways: a unit of a valid tag must collapse, and a unit of a malformed or
        // unpaired tag must be drawn like other text.
        EXPECT_EQ(Degenerate(gen, i), kind == '.') << "unit " << i;
        if (kind == '.') continue;
        visible.push_back(c.text[i]);
        shown.push_back(i);
        const Color32 expected = kind == 'r'   ? Color32{255, 0, 0, 255}
                                 : kind == 'g' ? Color32{0, 255, 0, 255}
                                 : kind == 'a' ? Color32{0x11, 0x22, 0x33, 0x44}
                                               : kDefault;
        for (size_t v = 0; v < 4; ++v) {
            const TextVertex& vert = gen.verts()[i * 4 + v];
            EXPECT_EQ((Color32{vert.r, vert.g, vert.b, vert.a}), expected) << "unit " << i;
        }
    }
    // The shown characters stand exactly where the same text without mark-up puts them.
    TextGenerator plain;
    // `visible` can itself hold a whole tag, as in the richTextOff case. With mark-up left on, the
    // plain layout would swallow that tag and the positions would no longer match.
    settings.richText = false;
    ASSERT_TRUE(plain.Populate(visible, settings, kDefault));
    for (size_t k = 0; k < shown.size(); ++k)
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_EQ(gen.verts()[shown[k] * 4 + v].x, plain.verts()[k * 4 + v].x) << k;
            EXPECT_EQ(gen.verts()[shown[k] * 4 + v].y, plain.verts()[k * 4 + v].y) << k;
        }
}

// A closing tag pairs with the nearest open one. In "nested" the text therefore turns red again
// after the inner close, and in "unclosedOuterOnly" the outer tag is left without a partner: its
// 15 units and the "a" after it make the 16 default-coloured units, while the inner pair still
// colours "b". A colour with four digits is no tag, and its closing tag then has nothing to close,
// so all 22 units are drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutMarkup,
    testing::Values(MarkupCase{"simple", u"a<color=#ff0000>bc</color>d",
                               std::string("d") + Tag(15) + "rr" + Tag(8) + "d"},
                    MarkupCase{"alpha", u"<color=#11223344>x</color>", Tag(17) + "a" + Tag(8)},
                    MarkupCase{"nested", u"<color=#ff0000>a<color=#00ff00>b</color>c</color>",
                               Tag(15) + "r" + Tag(15) + "g" + Tag(8) + "r" + Tag(8)},
                    MarkupCase{"upperCase", u"<COLOR=#FF0000>a</Color>", Tag(15) + "r" + Tag(8)},
                    MarkupCase{"shortHexIsText", u"<color=#ff00>a</color>", std::string(22, 'd')},
                    MarkupCase{"unclosedIsText", u"<color=#ff0000>abc", std::string(18, 'd')},
                    MarkupCase{"strayCloseIsText", u"a</color>", std::string(9, 'd')},
                    MarkupCase{"unclosedOuterOnly", u"<color=#ff0000>a<color=#00ff00>b</color>",
                               std::string(16, 'd') + Tag(15) + "g" + Tag(8)},
                    MarkupCase{"richTextOff", u"a<color=#ff0000>b</color>", std::string(25, 'd'),
                               false}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return info.param.name; });

TEST_P(TextLayoutAnchor, LinesAndCharacterCentresSitInTheBox) {
    const AnchorCase& c = GetParam();
    const float advance = Advance(u"あ");
    const float ppu = c.pixelsPerUnit;
    // Ten cells wide, three lines of text in a box that holds five.
    TextSettings settings = Box(10 * advance / ppu);
    settings.alignment = c.anchor;
    settings.lineSpacing = c.lineSpacing;
    settings.pixelsPerUnit = ppu;
    // The font size is already in pixels, so the line height is not multiplied by pixelsPerUnit;
    // the box's width and height are divided by it instead. At 2 pixels per unit a width of 5
    // advances is again 10 advances in pixels.
    const float lineHeight = font->AtSize(kSize).lineMetrics().lineHeight * c.lineSpacing;
    settings.height = 5 * lineHeight / ppu;
    const std::u16string text = u"あいうえおかきくけこさしすせそたちつてとなにぬ。";
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate(text, settings, kDefault));
    // 24 full-width characters at ten to a line make lines of 10, 10 and 4.
    ASSERT_EQ(gen.lines().size(), 3u);
    for (const TextLineInfo& line : gen.lines())
        EXPECT_FLOAT_EQ(line.height, lineHeight);
    const float boxTop = settings.height * ppu / 2;
    // The box is five line heights tall, so its top is 2.5 above the centre, where the upper
    // anchor puts the first line. The middle anchor centres the three lines, which puts their top
    // 1.5 line heights above the centre.
    const float blockTop = c.anchor == TextAnchor::UpperLeft ? boxTop : 1.5f * lineHeight;
    EXPECT_FLOAT_EQ(gen.lines()[0].topY, blockTop);
    EXPECT_FLOAT_EQ(gen.lines()[2].topY, blockTop - 2 * lineHeight);
    EXPECT_FLOAT_EQ(gen.contentHeight(), 3 * lineHeight);
    const float halfWidth = settings.width * ppu / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        // Centres are tested rather than corners, because a glyph's ink may reach a little beyond
        // its own cell or line.
        const Point p = Centre(gen, i);
        EXPECT_GT(p.x, -halfWidth) << i;
        EXPECT_LT(p.x, halfWidth) << i;
        EXPECT_GT(p.y, -boxTop) << i;
        EXPECT_LT(p.y, boxTop) << i;
        // Each character is a full cell wide and a line holds ten, so i / 10 is the character's
        // line.
        const auto& line = gen.lines()[i / 10];
        EXPECT_LT(p.y, line.topY) << i;
        EXPECT_GT(p.y, line.topY - line.height) << i;
    }
    // The first character's pen starts at the box's left edge.
    EXPECT_FLOAT_EQ(gen.verts()[0].x - static_cast<float>(Glyph(U'あ').left), -halfWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutAnchor,
    testing::Values(AnchorCase{"upperLeft", TextAnchor::UpperLeft, 1.0f, 1.0f},
                    AnchorCase{"middleLeft", TextAnchor::MiddleLeft, 1.0f, 1.0f},
                    AnchorCase{"upperLeftSpacedScaled", TextAnchor::UpperLeft, 1.5f, 2.0f},
                    AnchorCase{"middleLeftSpacedScaled", TextAnchor::MiddleLeft, 1.5f, 2.0f}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.name; });

TEST_F(TextLayout, SurrogatePairDrawsOnTheHighHalf) {
    const std::u16string text = u"a\U0002000Bb";
    ASSERT_EQ(text.size(), 4u);
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate(text, Box(1000), kDefault));
    ASSERT_EQ(gen.verts().size(), 16u);
    const GlyphMetrics wide = Glyph(0x2000B);
    ASSERT_NE(wide.glyphIndex, 0u) << "the font lacks U+2000B";
    EXPECT_FALSE(Degenerate(gen, 1));
    EXPECT_TRUE(Degenerate(gen, 2));
    // The low half stands at the pen after the character, where b's pen starts.
    const float penOfB = gen.verts()[12].x - static_cast<float>(Glyph(U'b').left);
    EXPECT_FLOAT_EQ(gen.verts()[8].x, penOfB);
    // A quad starts at the pen plus the glyph's left bearing. Taking the bearing off gives the
    // pen, and adding the advance gives the next pen, which must be where "b" starts.
    EXPECT_FLOAT_EQ(gen.verts()[4].x - static_cast<float>(wide.left) + wide.advance, penOfB);
}

TEST_F(TextLayout, LoneSurrogateIsMeasuredAsReplacementCharacter) {
    for (const std::u16string& text :
         {std::u16string{char16_t(0xD800), u'a'}, std::u16string{char16_t(0xDC00), u'a'}}) {
        TextGenerator gen;
        ASSERT_TRUE(gen.Populate(text, Box(1000), kDefault));
        ASSERT_EQ(gen.verts().size(), 8u);
        // Neither half forms a pair with the "a" after it, so each keeps a quad of its own and "a"
        // is unit 1, with vertices from 4. Its pen is one U+FFFD advance from the left edge at
        // -500.
        const float penOfA = gen.verts()[4].x - static_cast<float>(Glyph(U'a').left);
        EXPECT_FLOAT_EQ(penOfA, -500 + Glyph(0xFFFD).advance);
    }
}

TEST_F(TextLayout, SameInputGivesTheSameBytesWhateverCameBefore) {
    const std::u16string a =
        u"<color=#ff0000>赤い</color>文字と \U0002000B と word wrap の例です。\n次";
    const std::u16string b =
        u"もっと長い、まったく別の文章を先に置いておきます。これで残りがあれば分かる";
    const TextSettings settings = Box(7 * Advance(u"あ"));
    TextGenerator fresh, reused;
    ASSERT_TRUE(fresh.Populate(a, settings, kDefault));
    // Laying out `b` first leaves its lines and vertices in `reused`. Whatever Populate fails to
    // reset shows up when the bytes are compared with those of the fresh generator.
    ASSERT_TRUE(reused.Populate(b, settings, kDefault));
    ASSERT_TRUE(reused.Populate(a, settings, kDefault));
    ASSERT_EQ(fresh.verts().size(), reused.verts().size());
    ASSERT_EQ(fresh.lines().size(), reused.lines().size());
    EXPECT_EQ(std::memcmp(fresh.verts().data(), reused.verts().data(),
                          fresh.verts().size() * sizeof(TextVertex)),
              0);
    EXPECT_EQ(std::memcmp(fresh.lines().data(), reused.lines().data(),
                          fresh.lines().size() * sizeof(TextLineInfo)),
              0);
}

TEST_F(TextLayout, LayingOutAgainReusesTheBuffers) {
    const TextSettings settings = Box(7 * Advance(u"あ"));
    const std::u16string longer =
        u"長い文章を一度置いて、<color=#ff0000>色</color>も付けておく。\n二行目";
    TextGenerator gen;
    ASSERT_TRUE(gen.Populate(longer, settings, kDefault));
    // The addresses are taken after the longest text. The texts laid out next are the same size or
    // shorter, so equal addresses show that the storage was not allocated again; a longer text
    // could rightly move it.
    const TextVertex* verts = gen.verts().data();
    const TextLineInfo* lines = gen.lines().data();
    for (std::u16string_view text : {std::u16string_view(longer), std::u16string_view(u"短い")}) {
        ASSERT_TRUE(gen.Populate(text, settings, kDefault));
        EXPECT_EQ(gen.verts().data(), verts);
        EXPECT_EQ(gen.lines().data(), lines);
    }
}

TEST_F(TextLayout, UnusableSettingsStillGiveFourVerticesPerCodeUnit) {
    TextSettings noFont = Box(100, 50);
    noFont.font = nullptr;
    TextSettings noSize = Box(100, 50);
    noSize.fontSize = 0;
    TextSettings noScale = Box(100, 50);
    noScale.pixelsPerUnit = 0;
    // Each of the settings has one value spoiled. Populate reports failure but still gives 16
    // collapsed vertices for the 4 units and a single line, even though the text has a line feed,
    // so code that indexes the vertices by unit stays within them.
    for (const TextSettings& settings : {noFont, noSize, noScale}) {
        TextGenerator gen;
        EXPECT_FALSE(gen.Populate(u"あい\nう", settings, kDefault));
        ASSERT_EQ(gen.verts().size(), 16u);
        ASSERT_EQ(gen.lines().size(), 1u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(Degenerate(gen, i));
    }
}

TEST_F(TextLayout, BitmapFillsExactlyTheQuadOfItsGlyph) {
    Font::Sized sized = font->AtSize(kSize);
    for (char32_t cp : {U'あ', U'漢', U'A', U'g', U'。'}) {
        const GlyphMetrics metrics = sized.glyph(cp);
        const GlyphBitmap& bitmap = sized.bitmap(cp);
        ASSERT_GT(metrics.width, 0);
        EXPECT_EQ(bitmap.width, metrics.width);
        EXPECT_EQ(bitmap.height, metrics.height);
        ASSERT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width * bitmap.height));
        // The ink reaches within a pixel of every edge: the coverage sits in its box, unshifted.
        int inkLeft = bitmap.width, inkRight = -1, inkTop = bitmap.height, inkBottom = -1;
        // The bounds begin inside out, so a bitmap without ink leaves inkLeft at the full width
        // and inkRight at -1, and the checks on the edges fail.
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                if (bitmap.coverage[static_cast<size_t>(y * bitmap.width + x)] != 0) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        EXPECT_LE(inkLeft, 1) << "U+" << std::hex << uint32_t(cp);
        EXPECT_LE(inkTop, 1) << "U+" << std::hex << uint32_t(cp);
        // The last column is width - 1, and one pixel of slack makes it width - 2: a bitmap 20
        // wide must have ink in column 18 or 19.
        EXPECT_GE(inkRight, bitmap.width - 2) << "U+" << std::hex << uint32_t(cp);
        EXPECT_GE(inkBottom, bitmap.height - 2) << "U+" << std::hex << uint32_t(cp);
    }
    // A space has an advance but nothing to draw, so it has no box and no coverage bytes.
    EXPECT_EQ(sized.glyph(U' ').width, 0);
    EXPECT_TRUE(sized.bitmap(U' ').coverage.empty());
}

// Text shown at another size than it is laid out at: each size is rasterised
// once and kept for the frames after, but a window resized through many sizes
// keeps only the latest; a draw list that still holds an older one can read it.
TEST_F(TextLayout, SizesOnlyDrawingUsesAreKeptButOnlyTheLatest) {
    const GlyphBitmap* first = nullptr;
    std::shared_ptr<const void> owner;
    {
        // The inner scope ends this Sized before the size is asked for again, so finding the same
        // bitmap afterwards shows that the font keeps it, not this handle.
        Font::Sized drawn = font->ForDrawing(201);
        first = &drawn.bitmap(U'漢');
        EXPECT_EQ(&drawn.bitmap(U'漢'), first);
        // Holds the coverage once the font has dropped the size. Without it `first` would dangle,
        // and a new bitmap might even be given the same address, which would spoil the comparison
        // after the loop.
        owner = drawn.coverageOwner();
    }
    EXPECT_EQ(&font->ForDrawing(201).bitmap(U'漢'), first) << "rasterised again";
    const GlyphBitmap* laidOut = &font->AtSize(202).bitmap(U'漢');
    // More than DrawingSizes others, whatever sizes earlier tests left.
    for (int32_t size = 203; size < 203 + 2 * static_cast<int32_t>(Font::DrawingSizes); ++size)
        (void)font->ForDrawing(size).bitmap(U'漢');
    // The loop went through twice DrawingSizes other sizes, enough to push 201 out, so the glyph
    // is rasterised anew at another address. Size 202 was asked for through AtSize and does not
    // count among those that are dropped.
    EXPECT_NE(&font->ForDrawing(201).bitmap(U'漢'), first) << "the oldest drawing size was kept";
    EXPECT_EQ(&font->AtSize(202).bitmap(U'漢'), laidOut) << "a layout's size is kept for good";
    // Reads the dropped bitmap through the old pointer: it must still have its size and some fully
    // covered pixels.
    ASSERT_GT(first->width, 100);
    int ink = 0;
    for (uint8_t level : first->coverage)
        ink += level == 255;
    EXPECT_GT(ink, 0);
}

// --- Font resolution ---

namespace {

struct ResolveCase {
    const char* name;
    std::string setting; // "@system" stands for the absolute path of the installed font
    // A piece of the message that must appear in the error; it tells a refused path from a file or
    // family that is not there.
    std::string says;
    friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }
};

// A game folder with a copy of the installed font, links in and out, and a file that is no font.
class FontFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        installed = JapaneseFont(why);
        if (!installed) GTEST_SKIP() << "no Japanese font installed: " << why;
        // The process id and the fixture's address keep tests that run at the same time in folders
        // of their own. The folder is emptied first in case an earlier run left one of the same
        // name.
        dir = fs::path(testing::TempDir()) / ("tsuzuri-font-" + std::to_string(getpid()) + "-" +
                                              std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(dir);
        fs::create_directories(dir / "Fonts");
        fs::copy_file(installed->file(), dir / "Fonts" / "real.ttf");
        // A relative target is read from the link's own folder, so this one leads to
        // Fonts/real.ttf. The next link is inside the game folder but leads out of it.
        fs::create_symlink("real.ttf", dir / "Fonts" / "alias.ttf");
        fs::create_symlink(installed->file(), dir / "outside.ttf");
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before a test opens it.
        std::ofstream(dir / "Fonts" / "bad.ttf") << "not a font";
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp as well, when `dir` is still empty.
        // remove_all deletes the links themselves and does not follow them, so the installed font
        // stays.
        if (!dir.empty()) fs::remove_all(dir);
    }

    std::shared_ptr<Font> installed;
    fs::path dir;
};

class FontResolve : public FontFolder, public testing::WithParamInterface<ResolveCase> {};

} // namespace

TEST_P(FontResolve, FailsWithOneLineNamingTheFont) {
    ResolveCase c = GetParam();
    // The installed font's path is known only once SetUp has run, after the cases were made, so
    // the copied case gets it here.
    if (c.setting == "@system") c.setting = installed->file().string();
    Result<std::shared_ptr<Font>> font = Font::Resolve(c.setting, Resources(dir));
    ASSERT_FALSE(font);
    EXPECT_NE(font.error().find(c.setting), std::string::npos) << font.error();
    EXPECT_NE(font.error().find(c.says), std::string::npos) << font.error();
    EXPECT_EQ(font.error().find('\n'), std::string::npos) << font.error();
}

// The two paths with ".." must be refused for leaving the folder, not reported as absent: the
// second goes into Fonts, back to the game folder and then above it. The backslash path is refused
// although Fonts/real.ttf exists.
INSTANTIATE_TEST_SUITE_P(
    Errors, FontResolve,
    testing::Values(ResolveCase{"missingFile", "Fonts/missing.ttf", "not in the game folder"},
                    ResolveCase{"parentDirectory", "../outside.ttf", "refused"},
                    ResolveCase{"parentInsidePath", "Fonts/../../escape.ttf", "refused"},
                    ResolveCase{"absolutePath", "@system", "refused"},
                    ResolveCase{"backslash", "Fonts\\real.ttf", "refused"},
                    ResolveCase{"linkLeavingTheFolder", "outside.ttf",
                                "refused: it links to a file outside the game folder"},
                    ResolveCase{"notAFont", "Fonts/bad.ttf", "cannot be read as a font"},
                    ResolveCase{"unknownFamily", "Tsuzuri Missing Family", "not installed"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

TEST_F(FontFolder, SameFontResolvesToTheCachedFace) {
    const Resources resources(dir);
    auto resolve = [&](const std::string& setting) {
        Result<std::shared_ptr<Font>> font = Font::Resolve(setting, resources);
        // An ASSERT cannot stand in a lambda that returns a value, so a failure is recorded here
        // and null is returned for the caller to find.
        EXPECT_TRUE(font) << setting << ": " << font.error();
        return font ? *font : nullptr;
    };
    std::shared_ptr<Font> real = resolve("Fonts/real.ttf");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(resolve("Fonts/real.ttf"), real);
    // A link inside the folder is the file it points to.
    EXPECT_EQ(resolve("Fonts/alias.ttf"), real);
    // The copy has the same bytes and family name as the installed file, yet it is a face of its
    // own: a file in the game folder does not stand for the installed one.
    EXPECT_NE(real, installed);
    // The family name finds the installed file, already loaded for the empty setting.
    EXPECT_EQ(resolve(installed->familyName()), installed);
    EXPECT_EQ(resolve(""), installed);
}

TEST_F(FontFolder, AdvanceFirstThenGlyphGivesWhatGlyphAloneGives) {
    // Two copies of one face: one asked the advances first (as breaking lines
    // does) and then the glyphs, the other the glyphs alone. The characters
    // include a space, punctuation and one outside the plane of the rest.
    fs::copy_file(dir / "Fonts" / "real.ttf", dir / "Fonts" / "twin.ttf");
    const Resources resources(dir);
    Result<std::shared_ptr<Font>> advancesFirst = Font::Resolve("Fonts/twin.ttf", resources);
    Result<std::shared_ptr<Font>> glyphsAlone = Font::Resolve("Fonts/real.ttf", resources);
    ASSERT_TRUE(advancesFirst && glyphsAlone);
    // One shared face would share its stored glyphs, and the side asked for glyphs alone would
    // already have seen the advances.
    ASSERT_NE(*advancesFirst, *glyphsAlone);
    const std::u32string characters = U"あ漢Wg。 \U0002000B";
    std::vector<const GlyphMetrics*> entries;
    {
        // This Sized is gone before the glyphs are asked for, so the entries whose addresses are
        // kept must belong to the face and outlast it.
        Font::Sized sized = (*advancesFirst)->AtSize(kSize);
        for (char32_t cp : characters)
            entries.push_back(&sized.advance(cp));
    }
    Font::Sized first = (*advancesFirst)->AtSize(kSize);
    Font::Sized alone = (*glyphsAlone)->AtSize(kSize);
    for (size_t i = 0; i < characters.size(); ++i) {
        const GlyphMetrics& glyph = first.glyph(characters[i]);
        const GlyphMetrics& expected = alone.glyph(characters[i]);
        EXPECT_EQ(glyph.advance, expected.advance) << i;
        EXPECT_EQ(glyph.glyphIndex, expected.glyphIndex) << i;
        EXPECT_EQ(glyph.left, expected.left) << i;
        EXPECT_EQ(glyph.top, expected.top) << i;
        EXPECT_EQ(glyph.width, expected.width) << i;
        EXPECT_EQ(glyph.height, expected.height) << i;
        if (characters[i] != U' ') {
            EXPECT_GT(glyph.width * glyph.height, 0) << i;
        }
        // Below U+10000 the entry the advance handed out is the one now filled in.
        if (characters[i] < 0x10000) {
            // The address must be the same, so asking for the glyph may complete the entry but not
            // replace or move it; a reference held from the advance then sees the full metrics.
            EXPECT_EQ(&glyph, entries[i]) << i;
        }
    }
}
