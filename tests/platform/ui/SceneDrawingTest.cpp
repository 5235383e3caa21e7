#include "platform/ui/SceneDrawing.h"
#include "core/GameLayout.h"
#include "platform/engine/Object.h"
#include "platform/services/Renderer.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace layout = GameLayout;

namespace {

DrawList draw(Engine& engine, int32_t width = layout::CanvasWidth,
              int32_t height = layout::CanvasHeight) {
    DrawList list;
    BuildDrawList(engine, layout::CanvasWidth, layout::CanvasHeight, width, height, list);
    return list;
}

std::vector<const GlyphRun*> runs(const DrawList& list) {
    std::vector<const GlyphRun*> out;
    for (const DrawList::Item& item : list.items)
        if (item.kind == DrawList::Item::Kind::Glyphs) out.push_back(&item.glyphs);
    return out;
}

// The sprite whose top-left corner is at (x, y), or null.
const Sprite* spriteAt(const DrawList& list, float x, float y) {
    for (const DrawList::Item& item : list.items)
        if (item.kind == DrawList::Item::Kind::Sprite && std::abs(item.sprite.x - x) < 1e-3f &&
            std::abs(item.sprite.y - y) < 1e-3f)
            return &item.sprite;
    return nullptr;
}

// The glyph runs of the upper screen (above the canvas centre).
std::vector<const GlyphRun*> upperRuns(const DrawList& list) {
    std::vector<const GlyphRun*> out;
    for (const GlyphRun* run : runs(list))
        if (run->glyphs.front().y < 420) out.push_back(run);
    return out;
}

TEST(SceneDrawing, ButtonsMoveWithTheirPressAndComeBack) {
    TestGame game;
    game.input = *InputScript::Parse("0 tap:up\n", "input", layout::InputButtons);
    Engine& engine = game.Start("main");
    // The up button's box: centre (-170, -410) from the canvas centre, 150 x 80.
    const float x = 270 - 170 - 75, y = 480 + 410 - 40;
    ASSERT_NE(spriteAt(draw(engine), x, y), nullptr);
    game.Frames(1);
    // Pressed: 960 / 400 = 2.4 canvas units right and down.
    DrawList pressed = draw(engine);
    EXPECT_EQ(spriteAt(pressed, x, y), nullptr);
    const Sprite* moved = spriteAt(pressed, x + 2.4f, y + 2.4f);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->color, layout::ButtonColor);
    game.Frames(20); // 0.2 s later it is back
    EXPECT_NE(spriteAt(draw(engine), x, y), nullptr);
}

TEST(SceneDrawing, TextsKeepTheirMarkUpColoursAndHiddenImagesDrawNothing) {
    TestGame game;
    Engine& engine = game.Start("main");
    TextWidget* text = engine.Find(layout::TextPaths[0])->GetComponent<TextWidget>();
    if (!text->boxSettings().font) GTEST_SKIP() << "no font";
    text->SetColor(Color::FromBytes(0, 255, 255));
    text->SetText(u"あ<color=#f792f2>い</color>う");
    DrawList list = draw(engine);
    std::vector<const GlyphRun*> upper = upperRuns(list);
    ASSERT_EQ(upper.size(), 3u);
    EXPECT_EQ(upper[0]->color, (Color32{0, 255, 255, 255}));
    EXPECT_EQ(upper[1]->color, (Color32{247, 146, 242, 255}));
    EXPECT_EQ(upper[1]->glyphs.front().codepoint, U'い');
    EXPECT_EQ(upper[2]->color, (Color32{0, 255, 255, 255}));
    // Upper left of the 470-wide box: the first glyph starts near x = 270 - 235.
    EXPECT_NEAR(upper[0]->glyphs.front().x, 35, 3);

    // A colour change after the layout reaches the drawing too.
    text->SetColor(Color::FromBytes(255, 0, 0));
    EXPECT_EQ(upperRuns(draw(engine)).front()->color, (Color32{255, 0, 0, 255}));

    // The screens' images start hidden: only the buttons' boxes are sprites.
    size_t sprites = 0;
    for (const DrawList::Item& item : list.items)
        sprites += item.kind == DrawList::Item::Kind::Sprite;
    EXPECT_EQ(sprites, 3u);
}

// Three wrapped lines on the upper screen, white, one word in another colour.
TextWidget* threeLines(Engine& engine) {
    TextWidget* text = engine.Find(layout::TextPaths[0])->GetComponent<TextWidget>();
    if (!text->boxSettings().font) return nullptr;
    text->SetColor(Color::FromBytes(255, 255, 255));
    text->SetText(u"春の一日、駅で待ち合わせた二人は<color=#f792f2>海</color>へ向かう電車に"
                  u"乗った。窓の外を流れる景色を眺めながら、ミナはノートを開いた。");
    return text;
}

TEST(SceneDrawing, AtTwiceTheSizeTextKeepsItsLinesWithGlyphsRasterisedTwiceAsLarge) {
    TestGame game;
    Engine& engine = game.Start("main");
    if (!threeLines(engine)) GTEST_SKIP() << "no font";
    DrawList one = draw(engine), two = draw(engine, 1080, 1920);
    EXPECT_EQ(two.width, 1080);
    EXPECT_EQ(two.canvas.scale, 2.0f);
    ASSERT_EQ(one.items.size(), two.items.size());
    std::set<int32_t> lines;
    for (size_t i = 0; i < one.items.size(); ++i) {
        const DrawList::Item &a = one.items[i], &b = two.items[i];
        ASSERT_EQ(a.kind, b.kind);
        if (a.kind == DrawList::Item::Kind::Sprite) {
            EXPECT_EQ(b.sprite.x, 2 * a.sprite.x);
            EXPECT_EQ(b.sprite.y, 2 * a.sprite.y);
            EXPECT_EQ(b.sprite.width, 2 * a.sprite.width);
            EXPECT_EQ(b.sprite.height, 2 * a.sprite.height);
            continue;
        }
        EXPECT_EQ(b.glyphs.pixelSize, 2 * a.glyphs.pixelSize);
        EXPECT_EQ(b.glyphs.color, a.glyphs.color);
        ASSERT_EQ(a.glyphs.glyphs.size(), b.glyphs.glyphs.size());
        for (size_t k = 0; k < a.glyphs.glyphs.size(); ++k) {
            const GlyphRun::Glyph &g = a.glyphs.glyphs[k], &h = b.glyphs.glyphs[k];
            EXPECT_EQ(h.codepoint, g.codepoint);
            // The same pen, twice as far; the bitmaps' own bearings differ by a pixel or so.
            EXPECT_LE(std::abs(h.x - 2 * g.x), 2) << "glyph " << k;
            EXPECT_LE(std::abs(h.y - 2 * g.y), 2) << "glyph " << k;
            EXPECT_GT(h.image.width, g.image.width);
            if (g.y < 420) lines.insert(g.y / 10);
        }
    }
    EXPECT_GE(lines.size(), 3u) << "the text wraps";
}

TEST(SceneDrawing, InAnotherShapeTheCanvasIsScaledToFitAndCentred) {
    TestGame game;
    Engine& engine = game.Start("main");
    const bool font = threeLines(engine) != nullptr;
    // 900 / 960 of the canvas, 506 pixels wide, centred in 700.
    DrawList one = draw(engine), fit = draw(engine, 700, 900);
    const CanvasPlacement& canvas = fit.canvas;
    EXPECT_EQ(canvas.scale, 0.9375f);
    EXPECT_EQ(canvas.x, 97);
    EXPECT_EQ(canvas.y, 0);
    EXPECT_EQ(canvas.width, 506);
    EXPECT_EQ(canvas.height, 900);
    ASSERT_EQ(one.items.size(), fit.items.size());
    for (size_t i = 0; i < one.items.size(); ++i) {
        const DrawList::Item &a = one.items[i], &b = fit.items[i];
        if (a.kind == DrawList::Item::Kind::Sprite) {
            EXPECT_FLOAT_EQ(b.sprite.x, 97 + 0.9375f * a.sprite.x);
            EXPECT_FLOAT_EQ(b.sprite.y, 0.9375f * a.sprite.y);
            EXPECT_FLOAT_EQ(b.sprite.width, 0.9375f * a.sprite.width);
        } else {
            EXPECT_EQ(b.glyphs.pixelSize, 23); // 24 x 0.9375, rounded
            const GlyphRun::Glyph &g = a.glyphs.glyphs.front(), &h = b.glyphs.glyphs.front();
            EXPECT_LE(std::abs(static_cast<float>(h.x) - (97 + 0.9375f * static_cast<float>(g.x))),
                      2);
        }
    }
    if (!font) GTEST_SKIP() << "no font: sprites only";
}

// The red channel of the picture at (x, y).
int redAt(const PixelImage& image, int32_t x, int32_t y) {
    return image
        .rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
              4];
}

TEST(SceneDrawing, TextDrawnAtTwiceTheSizeIsFreeTypesOwnRasterisationNotAnEnlargedBitmap) {
    TestGame game;
    game.screenWidth = 1080;
    game.screenHeight = 1920;
    Engine& engine = game.Start("main");
    TextWidget* text = threeLines(engine);
    if (!text) GTEST_SKIP() << "no font";
    DrawList sharp = draw(engine, 1080, 1920);
    engine.renderer().Draw(sharp);
    PixelImage shown = engine.renderer().ReadPixels();
    // A canvas-sized list, which the renderer enlarges to fit.
    engine.renderer().Draw(draw(engine));
    PixelImage enlarged = engine.renderer().ReadPixels();
    ASSERT_EQ(shown.width, 1080);
    ASSERT_EQ(shown.height, 1920);

    // White on the black clear colour: a pixel's red is the glyph's coverage.
    Font::Sized twice = text->boxSettings().font->AtSize(48);
    long sharpError = 0, enlargedError = 0, pixels = 0;
    for (const GlyphRun* run : upperRuns(sharp)) {
        ASSERT_EQ(run->pixelSize, 48);
        for (const GlyphRun::Glyph& glyph : run->glyphs) {
            const GlyphBitmap& bitmap = twice.bitmap(glyph.codepoint);
            ASSERT_EQ(glyph.image.width, bitmap.width);
            ASSERT_EQ(glyph.image.height, bitmap.height);
            for (int32_t y = 0; y < bitmap.height; ++y)
                for (int32_t x = 0; x < bitmap.width; ++x) {
                    const int want = bitmap.coverage[static_cast<size_t>(y * bitmap.width + x)];
                    sharpError += std::abs(redAt(shown, glyph.x + x, glyph.y + y) - want);
                    enlargedError += std::abs(redAt(enlarged, glyph.x + x, glyph.y + y) - want);
                    ++pixels;
                }
        }
    }
    ASSERT_GT(pixels, 0);
    // Blending may round a level away; an enlarged 24-pixel bitmap is far off.
    EXPECT_LE(sharpError, pixels) << "mean error per pixel, sharp: " << sharpError / pixels;
    EXPECT_GT(enlargedError, 10 * pixels)
        << "mean error per pixel, enlarged: " << enlargedError / pixels;
}

} // namespace

// A lone surrogate reads as U+FFFD in the drawing as in the layout, so the
// glyph drawn is the one the layout measured.
TEST(SceneDrawing, ALoneSurrogateIsDrawnAsTheReplacementCharacter) {
    TestGame game;
    Engine& engine = game.Start("main");
    TextWidget* text = engine.Find(layout::TextPaths[0])->GetComponent<TextWidget>();
    if (!text->boxSettings().font) GTEST_SKIP() << "no font";
    auto glyphs = [&](std::u16string value) {
        text->SetText(value);
        std::vector<std::pair<uint32_t, int32_t>> drawn; // code point and x
        const DrawList list = draw(engine);
        for (const GlyphRun* run : upperRuns(list))
            for (const GlyphRun::Glyph& glyph : run->glyphs)
                drawn.emplace_back(glyph.codepoint, glyph.x);
        return drawn;
    };
    const std::u16string replaced = u"a\uFFFDb\uFFFD";
    const auto expected = glyphs(replaced);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(glyphs(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}), expected);
}

namespace {

// A text's backing comes before its letters, back to front: the panel over
// the box's width and its lines' height, the shadow, the outline; each
// glyph of a shadow is one copy, of an outline a copy at every offset
// within its width. Faded text fades its backing with it.
TEST(SceneDrawing, ABackingIsDrawnBehindTheLettersAndFadesWithThem) {
    TestGame game;
    Engine& engine = game.Start("main");
    TextWidget* text = threeLines(engine);
    if (!text) GTEST_SKIP() << "no font";
    TextBacking backing;
    backing.panelColor = {0, 0, 0, 0.5f};
    backing.panelMarginX = 20;
    backing.panelMarginY = 10;
    backing.shadowWidth = 2;
    backing.outlineWidth = 1;
    backing.outlineColor = Color::FromBytes(16, 16, 16);
    text->SetBacking(backing);
    const std::vector<TextLineInfo>& lines = text->Layout().lines();
    const FontLineMetrics& metrics = text->boxSettings().font->AtSize(24).lineMetrics();
    const float linesHeight =
        lines.front().topY - lines.back().topY + (metrics.ascender - metrics.descender);
    struct Case {
        int32_t width; // the picture's pixels across
        float fade;    // the text colour's alpha
    };
    for (const Case& c : {Case{540, 1}, Case{1080, 1}, Case{540, 0.5f}}) {
        text->SetColor({1, 1, 1, c.fade});
        const float scale = static_cast<float>(c.width) / 540;
        DrawList list = draw(engine, c.width, c.width * 960 / 540);
        // The upper screen's box stands at y 260 - 180 = 80 canvas pixels from the top.
        const Sprite* panel =
            spriteAt(list, scale * (270 - 235 - 20), scale * (480 - 260 - 180 - 10));
        ASSERT_NE(panel, nullptr) << c.width;
        EXPECT_NEAR(panel->width, scale * (470 + 40), 1e-3f);
        EXPECT_NEAR(panel->height, scale * (linesHeight + 20), 1e-2f);
        EXPECT_FLOAT_EQ(panel->color.a, 0.5f * c.fade);
        std::vector<const GlyphRun*> upper = upperRuns(list);
        ASSERT_GE(upper.size(), 4u);
        const GlyphRun &shadow = *upper[0], &outline = *upper[1], &ink = *upper[2];
        EXPECT_EQ(shadow.role, GlyphRun::Role::Backing);
        EXPECT_EQ(outline.role, GlyphRun::Role::Backing);
        EXPECT_EQ(outline.color, (Color32{16, 16, 16, static_cast<uint8_t>(255 * c.fade + 0.5f)}));
        for (size_t k = 2; k < upper.size(); ++k)
            EXPECT_EQ(upper[k]->role, GlyphRun::Role::Ink);
        size_t letters = 0;
        for (size_t k = 2; k < upper.size(); ++k)
            letters += upper[k]->glyphs.size();
        ASSERT_EQ(shadow.glyphs.size(), letters);
        const int32_t d = static_cast<int32_t>(2 * scale);
        EXPECT_EQ(shadow.glyphs[0].x, ink.glyphs[0].x + d);
        EXPECT_EQ(shadow.glyphs[0].y, ink.glyphs[0].y + d);
        // Width 1 at scale 1 is the 8 neighbours; at scale 2 every offset within 2.5 pixels.
        EXPECT_EQ(outline.glyphs.size(), letters * (scale == 1 ? 8 : 20)) << c.width;
        EXPECT_EQ(ink.source, text);
    }
    // Without text there is no panel.
    text->SetText(u"");
    DrawList empty = draw(engine);
    EXPECT_EQ(spriteAt(empty, 270 - 235 - 20, 480 - 260 - 180 - 10), nullptr);
}

// The items of one list, as a renderer sees them (stamps left out).
bool sameItems(const DrawList& a, const DrawList& b) {
    if (a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const DrawList::Item &x = a.items[i], &y = b.items[i];
        if (x.kind != y.kind) return false;
        if (x.kind == DrawList::Item::Kind::Sprite) {
            const Sprite &s = x.sprite, &t = y.sprite;
            if (s.picture != t.picture || s.x != t.x || s.y != t.y || s.width != t.width ||
                s.height != t.height || !(s.color == t.color))
                return false;
            continue;
        }
        const GlyphRun &r = x.glyphs, &q = y.glyphs;
        if (r.pixelSize != q.pixelSize || !(r.color == q.color) || r.role != q.role ||
            r.glyphs.size() != q.glyphs.size())
            return false;
        for (size_t k = 0; k < r.glyphs.size(); ++k)
            if (r.glyphs[k].codepoint != q.glyphs[k].codepoint || r.glyphs[k].x != q.glyphs[k].x ||
                r.glyphs[k].y != q.glyphs[k].y ||
                r.glyphs[k].image.coverage != q.glyphs[k].image.coverage)
                return false;
    }
    return true;
}

// A list built again into the same storage keeps a text's items, stamps and
// all, while neither the text nor its place changed, and builds them anew
// on any change; either way it holds what a list built afresh holds.
TEST(SceneDrawing, ATextsItemsAreKeptUntilTheTextOrItsPlaceChanges) {
    TestGame game;
    Engine& engine = game.Start("main");
    TextWidget* text = threeLines(engine);
    if (!text) GTEST_SKIP() << "no font";
    TextBacking backing;
    backing.outlineWidth = 1;
    text->SetBacking(backing);
    Object& box = text->object();
    ASSERT_NE(box.parent(), nullptr);
    struct Case {
        const char* change;
        std::function<void()> apply;
        int32_t width; // the picture's pixels across
        bool kept;
    };
    const Case cases[] = {
        {"nothing", [] {}, 540, true},
        {"nothing, twice the size", [] {}, 1080, false},
        {"nothing again", [] {}, 1080, true},
        {"the text", [&] { text->SetText(u"海へ向かう電車"); }, 1080, false},
        {"the colour",
         [&] {
             text->SetColor({1, 1, 1, 0.5f});
         },
         1080, false},
        {"the backing",
         [&] {
             backing.shadowWidth = 2;
             text->SetBacking(backing);
         },
         1080, false},
        {"the same backing", [&] { text->SetBacking(backing); }, 1080, true},
        {"the alignment", [&] { text->SetAlignment(TextAnchor::MiddleLeft); }, 1080, false},
        {"the place", [&] { box.localPosition.x += 3; }, 1080, false},
        {"the parent's place", [&] { box.parent()->localPosition.y -= 5; }, 1080, false},
        {"hidden", [&] { box.SetActive(false); }, 1080, false},
        {"shown again", [&] { box.SetActive(true); }, 1080, false},
        {"nothing at last", [] {}, 1080, true},
    };
    DrawList list;
    BuildDrawList(engine, layout::CanvasWidth, layout::CanvasHeight, 540, 960, list);
    for (const Case& c : cases) {
        const uint64_t before = text->drawn.firstStamp;
        c.apply();
        const int32_t height = c.width * 960 / 540;
        BuildDrawList(engine, layout::CanvasWidth, layout::CanvasHeight, c.width, height, list);
        const bool drawn = box.activeInHierarchy();
        EXPECT_EQ(drawn && text->drawn.firstStamp == before, c.kept) << c.change;
        bool stamped = false;
        for (const DrawList::Item& item : list.items)
            stamped = stamped || (item.kind == DrawList::Item::Kind::Glyphs &&
                                  item.glyphs.source == text && item.stamp != 0);
        EXPECT_EQ(stamped, drawn) << c.change;
        // Built afresh (this gives the text new stamps: the next case builds anew).
        const DrawList fresh = draw(engine, c.width, height);
        EXPECT_TRUE(sameItems(list, fresh)) << c.change;
        BuildDrawList(engine, layout::CanvasWidth, layout::CanvasHeight, c.width, height, list);
    }
}

} // namespace
