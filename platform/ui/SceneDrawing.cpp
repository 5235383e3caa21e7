#include "platform/ui/SceneDrawing.h"

#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/SliderWidget.h"
#include "platform/ui/TextWidget.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tsuzuri {

namespace {

class SceneDrawer {
public:
    SceneDrawer(Engine& engine, DrawList& list, int32_t canvasWidth, int32_t canvasHeight)
        : engine_(engine), list_(list), canvasWidth_(static_cast<float>(canvasWidth)),
          canvasHeight_(static_cast<float>(canvasHeight)), scale_(list.canvas.scale),
          left_(static_cast<float>(list.canvas.x)), top_(static_cast<float>(list.canvas.y)) {}

    void Object(const tsuzuri::Object& object, float parentX, float parentY) {
        if (!object.activeSelf() || object.discarded()) return;
        float x = parentX + object.localPosition.x, y = parentY + object.localPosition.y;
        for (const auto& component : object.components()) {
            if (!component->enabled()) continue;
            if (auto* image = dynamic_cast<ImageWidget*>(component.get()))
                this->image(*image, x, y);
            else if (auto* text = dynamic_cast<TextWidget*>(component.get()))
                this->text(*text, x, y);
            else if (auto* slider = dynamic_cast<SliderWidget*>(component.get()))
                this->slider(*slider, x, y);
        }
        for (const auto& child : object.children())
            Object(*child, x, y);
    }

    // Drops the items of the last frame that this one did not use.
    void Finish() { list_.items.resize(used_); }

private:
    // The box of `object` centred at (x, y) from the canvas centre, y up, in
    // the list's pixels from the top left. At scale 1 in place, the numbers
    // are those of the canvas exactly.
    Sprite box(float x, float y, float width, float height) const {
        Sprite s;
        s.x = left_ + scale_ * (canvasWidth_ / 2 + x - width / 2);
        s.y = top_ + scale_ * (canvasHeight_ / 2 - y - height / 2);
        s.width = scale_ * width;
        s.height = scale_ * height;
        return s;
    }

    void add(const Sprite& sprite) {
        DrawList::Item& item = next();
        item.kind = DrawList::Item::Kind::Sprite;
        item.sprite = sprite;
    }

    // The list's next item. The items of the last frame are used again with
    // their glyph storage, so that a frame like the last allocates nothing.
    DrawList::Item& next() {
        if (used_ == list_.items.size()) list_.items.emplace_back();
        DrawList::Item& item = list_.items[used_++];
        item.glyphs.glyphs.clear();
        return item;
    }

    void image(ImageWidget& image, float x, float y) {
        const tsuzuri::Object& object = image.object();
        Sprite s = box(x, y, object.width, object.height);
        s.color = image.color();
        // A widget without a sprite (none asked for, or a picture without a
        // file) is a plain box of its colour.
        if (image.pictureFile()) {
            WithWarning<PictureId> picture = engine_.renderer().LoadPicture(*image.pictureFile());
            if (!picture.warning.empty()) engine_.log().Warning(picture.warning);
            s.picture = picture.value;
            if (s.picture == 0) return;
        }
        add(s);
    }

    void slider(SliderWidget& slider, float x, float y) {
        const tsuzuri::Object& object = slider.object();
        Sprite back = box(x, y, object.width, object.height);
        back.color = slider.backgroundColor;
        add(back);
        Sprite fill = back;
        fill.width = back.width * slider.value();
        fill.color = slider.fillColor;
        if (fill.width > 0) add(fill);
    }

    void text(TextWidget& widget, float x, float y) {
        const TextBoxSettings& box = widget.boxSettings();
        if (!box.font || widget.text().empty()) return;
        const TextGenerator& layout = widget.Layout();
        const std::u16string& text = widget.text();
        const std::vector<TextVertex>& verts = layout.verts();
        float ppu = box.pixelsPerUnit > 0 ? box.pixelsPerUnit : 1.0f;
        float originX = canvasWidth_ / 2 + x;
        float originY = canvasHeight_ / 2 - y;
        // The layout's size gives the pen positions; the shown size the bitmaps.
        Font::Sized laidOut = box.font->AtSize(box.fontSize);
        const int32_t shownSize =
            scale_ == 1 ? laidOut.pixelSize()
                        : static_cast<int32_t>(
                              std::lround(static_cast<float>(laidOut.pixelSize()) * scale_));
        std::optional<Font::Sized> drawn;
        if (shownSize != laidOut.pixelSize()) drawn.emplace(box.font->ForDrawing(shownSize));
        Font::Sized& shown = drawn ? *drawn : laidOut;
        GlyphRun* run = nullptr;
        size_t count = std::min(text.size(), verts.size() / 4);
        for (size_t i = 0; i < count; ++i) {
            const TextVertex& topLeft = verts[4 * i];
            const TextVertex& bottomRight = verts[4 * i + 2];
            if (topLeft.x == bottomRight.x || topLeft.y == bottomRight.y) continue;
            size_t after = i;
            const char32_t cp = DecodeUtf16(text, after);
            Color32 color{topLeft.r, topLeft.g, topLeft.b, topLeft.a};
            if (!run || !(run->color == color)) {
                DrawList::Item& item = next();
                item.kind = DrawList::Item::Kind::Glyphs;
                run = &item.glyphs;
                if (run->fontFile.native() != box.font->file().native())
                    run->fontFile = box.font->file();
                run->faceIndex = box.font->faceIndex();
                run->pixelSize = shown.pixelSize();
                run->color = color;
                // A reused run may hold the bitmaps of an earlier size.
                if (drawn)
                    run->coverageOwner = shown.coverageOwner();
                else
                    run->coverageOwner.reset();
            }
            // The bitmap's corner on the canvas; the pen is its bearing away
            // (bitmap pixels are canvas pixels at the layout's size). Scaled,
            // the pen moves and the shown glyph's own bearing applies; at
            // scale 1 both bearings cancel and the corner is the canvas's.
            const float cornerX = originX + topLeft.x / ppu;
            const float cornerY = originY - topLeft.y / ppu;
            const GlyphMetrics& canvasGlyph = laidOut.glyph(cp);
            const GlyphMetrics& shownGlyph = shown.glyph(cp);
            const float bearingX =
                static_cast<float>(shownGlyph.left) - scale_ * static_cast<float>(canvasGlyph.left);
            const float bearingY =
                scale_ * static_cast<float>(canvasGlyph.top) - static_cast<float>(shownGlyph.top);
            const GlyphBitmap& bitmap = shown.bitmap(cp);
            GlyphRun::Glyph& glyph = run->glyphs.emplace_back();
            glyph.codepoint = static_cast<uint32_t>(cp);
            glyph.x = static_cast<int32_t>(std::lround(left_ + scale_ * cornerX + bearingX));
            glyph.y = static_cast<int32_t>(std::lround(top_ + scale_ * cornerY + bearingY));
            glyph.image = {bitmap.width, bitmap.height, bitmap.coverage.data()};
        }
    }

    Engine& engine_;
    DrawList& list_;
    float canvasWidth_, canvasHeight_;
    float scale_;      // list pixels per canvas pixel
    float left_, top_; // the canvas's corner in the list
    size_t used_ = 0;
};

} // namespace

void BuildDrawList(Engine& engine, int32_t canvasWidth, int32_t canvasHeight, int32_t pictureWidth,
                   int32_t pictureHeight, DrawList& list) {
    list.width = std::max(pictureWidth, 1);
    list.height = std::max(pictureHeight, 1);
    list.canvas = CanvasPlacement::Fit(canvasWidth, canvasHeight, list.width, list.height);
    SceneDrawer drawer(engine, list, canvasWidth, canvasHeight);
    for (const auto& root : engine.keptObjects())
        drawer.Object(*root, 0, 0);
    if (Scene* scene = engine.activeScene())
        for (const auto& root : scene->roots())
            drawer.Object(*root, 0, 0);
    drawer.Finish();
}

} // namespace tsuzuri
