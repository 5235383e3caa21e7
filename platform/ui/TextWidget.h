// A UI text widget: a text (UTF-16, with colour mark-up), a colour, an
// alignment and the layout settings of its box, which is its object's width
// and height in canvas units. Its layout is the one the screen shows, so
// every caller that asks where a character stands reads `Layout()`.
//
// Every setter returns when nothing changes; a change that moves characters
// makes the next `Layout()` lay the text out anew. A widget with a
// `traceScreen` reports its changes to the trace from inside its setters:
// `text` for the text, `style` for colour and alignment.
#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Component.h"
#include "platform/ui/TextLayout.h"

#include <memory>
#include <string>
#include <string_view>

namespace tsuzuri {

// The layout settings of a text box that its scene sets when it builds it.
struct TextBoxSettings {
    std::shared_ptr<Font> font;
    int fontSize = 24;        // pixels
    float lineSpacing = 1.0f; // multiple of the font's line height
    bool horizontalWrap = true;
    bool richText = true;
    float pixelsPerUnit = 1.0f;
    friend bool operator==(const TextBoxSettings&, const TextBoxSettings&) = default;
};

// What a text box draws behind its glyphs so that they read on any picture;
// it moves no character. Canvas units; every part is off by default.
struct TextBacking {
    // A box behind the lines shown, as wide as the text box and as high as
    // its lines (from the first line's top to the last line's font box),
    // reaching `panelMarginX` and `panelMarginY` past them on each side.
    // Its colour's alpha is its opacity: 0 draws no panel. No text, no panel.
    Color panelColor = {0, 0, 0, 0};
    float panelMarginX = 0, panelMarginY = 0;
    // An outline round every glyph, `outlineWidth` wide (0: none).
    Color outlineColor = {0, 0, 0, 1};
    float outlineWidth = 0;
    // A copy of every glyph `shadowWidth` right of and below it (0: none).
    Color shadowColor = {0, 0, 0, 1};
    float shadowWidth = 0;
    friend bool operator==(const TextBacking&, const TextBacking&) = default;
};

class TextWidget final : public Component {
    TSUZURI_COMPONENT(TextWidget)
public:
    // Content.
    const std::u16string& text() const { return text_; }
    void SetText(std::u16string_view text);

    // Style.
    const Color& color() const { return color_; }
    void SetColor(const Color& color);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    static const char* AlignmentName(TextAnchor alignment); // "UpperLeft", "MiddleLeft"

    // Layout settings of the box.
    const TextBoxSettings& boxSettings() const { return box_; }
    void SetBoxSettings(const TextBoxSettings& settings);
    // The settings for a layout of this widget's box.
    TextSettings Settings() const;

    // What is drawn behind the glyphs (it leaves the layout as it is).
    const TextBacking& backing() const { return backing_; }
    void SetBacking(const TextBacking& backing);

    // The layout of the current text with the current settings, made when first asked for.
    const TextGenerator& Layout();

    // The screen this widget is the text of (0, 1), or -1 when it is not traced.
    int32_t traceScreen = -1;

    // Counts the changes of what the widget draws (its text, style, box
    // settings and backing): equal counts, the same glyphs.
    uint64_t changeCount() const { return changes_; }

    // What the scene drawer last made of this widget, so that a frame in
    // which neither the widget nor its place changed keeps those items of
    // the draw list as they are. Only the scene drawer reads and writes it.
    struct Drawn {
        uint64_t changes = 0;        // changeCount() then
        float x = 0, y = 0;          // the widget's place, canvas units
        float width = 0, height = 0; // its object's box
        float scale = 0, left = 0, top = 0, canvasWidth = 0, canvasHeight = 0;
        uint64_t firstStamp = 0; // its items' stamps: firstStamp and on
        size_t items = 0;        // how many items it made (0: none kept)
    } drawn;

private:
    void traceStyle();

    std::u16string text_;
    Color color_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    TextBoxSettings box_;
    TextBacking backing_;
    TextGenerator generator_;
    bool layoutValid_ = false;
    uint64_t changes_ = 0;
    std::u16string laidOut_;
};

} // namespace tsuzuri
