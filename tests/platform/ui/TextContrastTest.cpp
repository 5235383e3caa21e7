// The legibility measure on draw lists made by hand: the luminance and the
// ratio of WCAG's definition, and which pixels count as ink and as behind.
#include "platform/ui/TextContrast.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

namespace {

TEST(TextContrast, RatiosOfKnownColours) {
    struct Case {
        Color32 a, b;
        double ratio;
    };
    for (const Case& c : {
             Case{{255, 255, 255, 255}, {0, 0, 0, 255}, 21.0},
             Case{{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},
             Case{{128, 128, 128, 255}, {128, 128, 128, 255}, 1.0},
             Case{{255, 255, 255, 255}, {118, 118, 118, 255}, 4.54}, // the lightest grey for 4.5
             Case{{255, 255, 255, 255}, {119, 119, 119, 255}, 4.48},
             Case{{0, 0, 255, 255}, {0, 0, 0, 255}, 2.44},
         }) {
        const double ratio = ContrastRatio(RelativeLuminance(c.a.r, c.a.g, c.a.b),
                                           RelativeLuminance(c.b.r, c.b.g, c.b.b));
        EXPECT_NEAR(ratio, c.ratio, 0.01) << int(c.a.r) << " on " << int(c.b.r);
    }
}

// Draws a list as one colour: the colour of its last sprite, or the clear
// colour; it keeps the list it was given.
class FlatRenderer : public Renderer {
public:
    int32_t width() const override { return 8; }
    int32_t height() const override { return 4; }
    WithWarning<PictureId> LoadPicture(const std::filesystem::path&) override { return {0, {}}; }
    PictureInfo Info(PictureId) const override { return {}; }
    WithWarning<PictureState> PreparePicture(PictureId, const PictureView&) override {
        return {PictureState::Failed, {}};
    }
    void ReleasePictures() override {}
    void Draw(const DrawList& list) override { drawn = list; }
    PixelImage ReadPixels() const override {
        Color color = drawn.clear;
        for (const DrawList::Item& item : drawn.items)
            if (item.kind == DrawList::Item::Kind::Sprite) color = item.sprite.color;
        const Color32 c = color.ToBytes();
        PixelImage image{8, 4, {}};
        for (int i = 0; i < 32; ++i)
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, 255});
        return image;
    }
    Result<std::vector<uint8_t>> EncodePng(const PixelImage&) const override {
        return std::vector<uint8_t>{};
    }
    DrawList drawn;
};

TEST(TextContrast, InkIsMeasuredAgainstTheFrameDrawnWithoutIt) {
    // One glyph of 2x1 pixels: a full pixel and one covered by less than half.
    static const uint8_t coverage[] = {255, 100};
    const int owner = 0;
    struct Case {
        const char* what;
        Color behind;      // the sprite under the text
        Color32 ink;       // the ink run's colour
        bool backingRun;   // a black outline run drawn before the ink
        double lowest;     // the figure
        int64_t inkPixels; // pixels counted
    };
    for (const Case& c : {
             Case{"white on black", {0, 0, 0, 1}, {255, 255, 255, 255}, false, 21.0, 1},
             Case{"white on white", {1, 1, 1, 1}, {255, 255, 255, 255}, false, 1.0, 1},
             Case{"half-transparent ink", {0, 0, 0, 1}, {255, 255, 255, 128}, false, 5.3, 1},
             Case{"an outline run stays behind", {0, 0, 0, 1}, {0, 0, 0, 255}, true, 1.0, 1},
         }) {
        DrawList list;
        list.width = 8;
        list.height = 4;
        list.canvas = {1, 0, 0, 8, 4};
        Sprite sprite;
        sprite.width = 8;
        sprite.height = 4;
        sprite.color = c.behind;
        list.items.push_back({DrawList::Item::Kind::Sprite, sprite, {}});
        auto run = [&](Color32 color, GlyphRun::Role role) {
            DrawList::Item item;
            item.kind = DrawList::Item::Kind::Glyphs;
            item.glyphs.color = color;
            item.glyphs.role = role;
            item.glyphs.source = &owner;
            item.glyphs.glyphs.push_back({u'a', 2, 1, {2, 1, coverage}});
            list.items.push_back(item);
        };
        if (c.backingRun) run({0, 0, 0, 255}, GlyphRun::Role::Backing);
        run(c.ink, GlyphRun::Role::Ink);
        FlatRenderer renderer;
        std::vector<TextContrast> measured = MeasureTextContrast(renderer, list);
        ASSERT_EQ(measured.size(), 1u) << c.what;
        EXPECT_EQ(measured[0].source, &owner);
        EXPECT_NEAR(measured[0].lowest, c.lowest, 0.05) << c.what;
        EXPECT_EQ(measured[0].inkPixels, c.inkPixels) << c.what;
        EXPECT_EQ(measured[0].x, 2);
        EXPECT_EQ(measured[0].y, 1);
        // The frame behind holds everything but the ink.
        size_t inkRuns = 0;
        for (const DrawList::Item& item : renderer.drawn.items)
            inkRuns += item.kind == DrawList::Item::Kind::Glyphs &&
                       item.glyphs.role == GlyphRun::Role::Ink;
        EXPECT_EQ(inkRuns, 0u) << c.what;
        EXPECT_EQ(renderer.drawn.items.size(), list.items.size() - 1) << c.what;
    }
}

} // namespace
