#include "platform/ui/SceneDrawing.h"

#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/SliderWidget.h"
#include "platform/ui/TextWidget.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <typeinfo>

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
        for (const auto& owned : object.components()) {
            Component& component = *owned;
            if (!component.enabled()) continue;
            // The widgets are final classes: the component's exact type
            // tells them apart, without a dynamic_cast's walk of its bases
            // for every component of every frame.
            const std::type_info& type = typeid(component);
            if (type == typeid(ImageWidget))
                this->image(static_cast<ImageWidget&>(component), x, y);
            else if (type == typeid(TextWidget))
                this->text(static_cast<TextWidget&>(component), x, y);
            else if (type == typeid(SliderWidget))
                this->slider(static_cast<SliderWidget&>(component), x, y);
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
        item.stamp = 0;
        return item;
    }

    void image(ImageWidget& image, float x, float y) {
        const tsuzuri::Object& object = image.object();
        Sprite s = box(x, y, object.width, object.height);
        s.color = image.color();
        if (image.drawnAlphaLevels > 1) {
            const float steps = static_cast<float>(image.drawnAlphaLevels - 1);
            s.color.a = std::round(std::clamp(s.color.a, 0.0f, 1.0f) * steps) / steps;
        }
        // A widget without a sprite (none asked for, or a picture without a
        // file) is a plain box of its colour.
        if (image.pictureFile()) {
            Renderer& renderer = engine_.renderer();
            WithWarning<PictureId> picture = renderer.LoadPicture(*image.pictureFile());
            if (!picture.warning.empty()) engine_.log().Warning(picture.warning);
            s.picture = picture.value;
            if (s.picture == 0) return;
            // Placed as the widget's fit says, then made at the size it is
            // shown at (or begun in the background: the frame draws what
            // the renderer has of it meanwhile).
            const PictureInfo size = renderer.Info(s.picture);
            PlacePicture(image.fit, size, s);
            WithWarning<PictureState> state =
                renderer.PreparePicture(s.picture, PictureView::Of(s, size));
            if (!state.warning.empty()) engine_.log().Warning(state.warning);
            if (state.value == PictureState::Failed) return;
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
        TextWidget::Drawn now = drawnAs(widget, x, y);
        if (keep(widget.drawn, now)) return;
        const size_t first = used_;
        build(widget, x, y);
        // The items are stamped, so that the next frame finds them and a
        // renderer compares them by their stamps.
        now.items = used_ - first;
        now.firstStamp = nextStamp.fetch_add(now.items, std::memory_order_relaxed);
        for (size_t i = 0; i < now.items; ++i)
            list_.items[first + i].stamp = now.firstStamp + i;
        widget.drawn = now;
    }

    // What a text's items are made from in this frame.
    TextWidget::Drawn drawnAs(const TextWidget& widget, float x, float y) const {
        TextWidget::Drawn d;
        d.changes = widget.changeCount();
        d.x = x;
        d.y = y;
        d.width = widget.object().width;
        d.height = widget.object().height;
        d.scale = scale_;
        d.left = left_;
        d.top = top_;
        d.canvasWidth = canvasWidth_;
        d.canvasHeight = canvasHeight_;
        return d;
    }

    // True, and the list's next items are taken as they are, when the text
    // made them in the last frame from what it is made from now: the list
    // holds exactly the last frame's items, and its next ones bear the
    // stamps they were given then.
    bool keep(const TextWidget::Drawn& was, const TextWidget::Drawn& now) {
        if (was.items == 0 || was.changes != now.changes || was.x != now.x || was.y != now.y ||
            was.width != now.width || was.height != now.height || was.scale != now.scale ||
            was.left != now.left || was.top != now.top || was.canvasWidth != now.canvasWidth ||
            was.canvasHeight != now.canvasHeight || list_.items.size() - used_ < was.items)
            return false;
        for (size_t i = 0; i < was.items; ++i)
            if (list_.items[used_ + i].stamp != was.firstStamp + i) return false;
        used_ += was.items;
        return true;
    }

    void build(TextWidget& widget, float x, float y) {
        const TextBoxSettings& box = widget.boxSettings();
        const TextGenerator& layout = widget.Layout();
        const TextBacking& backing = widget.backing();
        const float fade = widget.color().a;
        // The layout's size gives the pen positions; the shown size the bitmaps.
        Font::Sized laidOut = box.font->AtSize(box.fontSize);
        const int32_t shownSize =
            scale_ == 1 ? laidOut.pixelSize()
                        : static_cast<int32_t>(
                              std::lround(static_cast<float>(laidOut.pixelSize()) * scale_));
        std::optional<Font::Sized> drawn;
        if (shownSize != laidOut.pixelSize()) drawn.emplace(box.font->ForDrawing(shownSize));
        Font::Sized& shown = drawn ? *drawn : laidOut;
        const TextRun place{widget, layout, laidOut, shown, x, y};

        // Behind the letters, back to front: the panel, the shadow, the outline.
        if (backing.panelColor.a > 0 && fade > 0) panel(widget, layout, laidOut, x, y);
        if (backing.shadowWidth > 0) {
            const int32_t d =
                std::max(1, static_cast<int32_t>(std::lround(backing.shadowWidth * scale_)));
            const int32_t offsets[][2] = {{d, d}};
            edge(place, backing.shadowColor, fade, offsets);
        }
        if (backing.outlineWidth > 0) {
            // Every whole-pixel offset within the outline's width: the glyph
            // drawn at each of them is the glyph grown by that width.
            const float r = std::clamp(backing.outlineWidth * scale_, 1.0f, 16.0f);
            const int32_t reach = static_cast<int32_t>(r + 0.5f);
            offsets_.clear();
            for (int32_t dy = -reach; dy <= reach; ++dy)
                for (int32_t dx = -reach; dx <= reach; ++dx) {
                    const float d2 = static_cast<float>(dx * dx + dy * dy);
                    if (d2 > 0 && d2 <= (r + 0.5f) * (r + 0.5f)) offsets_.push_back({dx, dy});
                }
            edge(place, backing.outlineColor, fade, offsets_);
        }

        // The letters, a run for each colour in a row.
        GlyphRun* run = nullptr;
        forEachGlyph(place, [&](uint32_t cp, int32_t gx, int32_t gy, const GlyphBitmap& bitmap,
                                Color32 color) {
            if (!run || !(run->color == color)) {
                run = &startRun(place, color, GlyphRun::Role::Ink);
            }
            run->glyphs.push_back(
                {cp, gx, gy, {bitmap.width, bitmap.height, bitmap.coverage.data()}});
        });
    }

    // What the passes over one text's glyphs share.
    struct TextRun {
        TextWidget& widget;
        const TextGenerator& layout;
        Font::Sized& laidOut;
        Font::Sized& shown;
        float x, y; // the widget's place, canvas units from the canvas centre
    };

    // Calls f(codepoint, x, y, bitmap, colour) for each glyph that draws,
    // with the top-left pixel of its bitmap in the list.
    template <typename F> void forEachGlyph(const TextRun& place, F&& f) {
        const TextBoxSettings& box = place.widget.boxSettings();
        const std::u16string& text = place.widget.text();
        const std::vector<TextVertex>& verts = place.layout.verts();
        const float ppu = box.pixelsPerUnit > 0 ? box.pixelsPerUnit : 1.0f;
        const float originX = canvasWidth_ / 2 + place.x;
        const float originY = canvasHeight_ / 2 - place.y;
        const size_t count = std::min(text.size(), verts.size() / 4);
        for (size_t i = 0; i < count; ++i) {
            const TextVertex& topLeft = verts[4 * i];
            const TextVertex& bottomRight = verts[4 * i + 2];
            if (topLeft.x == bottomRight.x || topLeft.y == bottomRight.y) continue;
            size_t after = i;
            const char32_t cp = DecodeUtf16(text, after);
            // The bitmap's corner on the canvas; the pen is its bearing away
            // (bitmap pixels are canvas pixels at the layout's size). Scaled,
            // the pen moves and the shown glyph's own bearing applies; at
            // scale 1 both bearings cancel and the corner is the canvas's.
            const float cornerX = originX + topLeft.x / ppu;
            const float cornerY = originY - topLeft.y / ppu;
            const GlyphMetrics& canvasGlyph = place.laidOut.glyph(cp);
            const GlyphMetrics& shownGlyph = place.shown.glyph(cp);
            const float bearingX =
                static_cast<float>(shownGlyph.left) - scale_ * static_cast<float>(canvasGlyph.left);
            const float bearingY =
                scale_ * static_cast<float>(canvasGlyph.top) - static_cast<float>(shownGlyph.top);
            f(static_cast<uint32_t>(cp),
              static_cast<int32_t>(std::lround(left_ + scale_ * cornerX + bearingX)),
              static_cast<int32_t>(std::lround(top_ + scale_ * cornerY + bearingY)),
              place.shown.bitmap(cp), Color32{topLeft.r, topLeft.g, topLeft.b, topLeft.a});
        }
    }

    GlyphRun& startRun(const TextRun& place, Color32 color, GlyphRun::Role role) {
        const TextBoxSettings& box = place.widget.boxSettings();
        DrawList::Item& item = next();
        item.kind = DrawList::Item::Kind::Glyphs;
        GlyphRun& run = item.glyphs;
        if (run.fontFile.native() != box.font->file().native()) run.fontFile = box.font->file();
        run.faceIndex = box.font->faceIndex();
        run.pixelSize = place.shown.pixelSize();
        run.color = color;
        run.role = role;
        run.source = &place.widget;
        // A reused run may hold the bitmaps of an earlier size.
        if (place.shown.pixelSize() != place.laidOut.pixelSize())
            run.coverageOwner = place.shown.coverageOwner();
        else
            run.coverageOwner.reset();
        return run;
    }

    // One run of every glyph in `color`, drawn at each offset (list pixels).
    template <typename Offsets>
    void edge(const TextRun& place, const Color& color, float fade, const Offsets& offsets) {
        Color faded = color;
        faded.a *= fade;
        if (faded.a <= 0) return;
        GlyphRun& run = startRun(place, faded.ToBytes(), GlyphRun::Role::Backing);
        forEachGlyph(
            place, [&](uint32_t cp, int32_t gx, int32_t gy, const GlyphBitmap& bitmap, Color32) {
                for (const auto& offset : offsets)
                    run.glyphs.push_back({cp,
                                          gx + offset[0],
                                          gy + offset[1],
                                          {bitmap.width, bitmap.height, bitmap.coverage.data()}});
            });
    }

    // The panel behind the lines of `widget`: the box's width, from the first
    // line's top to the bottom of the last line's font box, with the margins.
    void panel(TextWidget& widget, const TextGenerator& layout, Font::Sized& laidOut, float x,
               float y) {
        const TextBacking& backing = widget.backing();
        const std::vector<TextLineInfo>& lines = layout.lines();
        if (lines.empty()) return;
        const float ppu =
            widget.boxSettings().pixelsPerUnit > 0 ? widget.boxSettings().pixelsPerUnit : 1.0f;
        const FontLineMetrics& metrics = laidOut.lineMetrics();
        const float top = lines.front().topY / ppu + backing.panelMarginY;
        const float bottom = (lines.back().topY - (metrics.ascender - metrics.descender)) / ppu -
                             backing.panelMarginY;
        const float width = widget.object().width + 2 * backing.panelMarginX;
        if (!(top > bottom) || !(width > 0)) return;
        Sprite s = box(x, y + (top + bottom) / 2, width, top - bottom);
        s.color = backing.panelColor;
        s.color.a *= widget.color().a;
        add(s);
    }

    Engine& engine_;
    DrawList& list_;
    float canvasWidth_, canvasHeight_;
    float scale_;      // list pixels per canvas pixel
    float left_, top_; // the canvas's corner in the list
    size_t used_ = 0;
    std::vector<std::array<int32_t, 2>> offsets_; // of an outline
    // The stamps of the items kept from frame to frame, never given twice
    // in a run (lists may be built on several threads).
    inline static std::atomic<uint64_t> nextStamp{1};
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
