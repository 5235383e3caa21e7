/*
 * Holds what a text box shows and lays it out lazily. Setters compare, store and raise the change
 * count, and those for colour, alignment and box settings also drop the cached layout. Layout()
 * then refills the one generator from the current values, so the reference it returns shows new
 * contents after a later relayout.
 */
#include "platform/ui/TextWidget.h"

#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace tsuzuri {

void TextWidget::SetText(std::u16string_view text) {
    if (text_ == text) return;
    text_ = text;
    // The layout flag stays set, since Layout() compares the texts itself: going from A to B and
    // back to A between two calls lays nothing out.
    ++changes_;
    if (traceScreen >= 0)
        engine().TraceEvent("text").Field("screen", traceScreen).Field("text", Utf16ToUtf8(text_));
}

void TextWidget::SetColor(const Color& color) {
    if (color_ == color) return;
    color_ = color;
    ++changes_;
    layoutValid_ = false; // the layout's vertices carry the colour
    traceStyle();
}

void TextWidget::SetAlignment(TextAnchor alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    ++changes_;
    // Alignment moves every line top: with 40 pixels of lines in a box 100 pixels high, the first
    // top is at 50 for UpperLeft and 20 for MiddleLeft.
    layoutValid_ = false;
    traceStyle();
}

void TextWidget::SetBoxSettings(const TextBoxSettings& settings) {
    if (box_ == settings) return;
    box_ = settings;
    ++changes_;
    layoutValid_ = false;
}

void TextWidget::SetBacking(const TextBacking& backing) {
    if (backing_ == backing) return;
    backing_ = backing;
    ++changes_;
}

const char* TextWidget::AlignmentName(TextAnchor alignment) {
    return alignment == TextAnchor::MiddleLeft ? "MiddleLeft" : "UpperLeft";
}

void TextWidget::traceStyle() {
    if (traceScreen < 0) return;
    engine()
        .TraceEvent("style")
        .Field("screen", traceScreen)
        .Field("color", color_.ToBytes())
        .Field("alignment", AlignmentName(alignment_));
}

TextSettings TextWidget::Settings() const {
    TextSettings settings;
    settings.font = box_.font;
    settings.fontSize = box_.fontSize;
    settings.lineSpacing = box_.lineSpacing;
    settings.alignment = alignment_;
    settings.horizontalWrap = box_.horizontalWrap;
    settings.richText = box_.richText;
    settings.width = object().width;
    settings.height = object().height;
    settings.pixelsPerUnit = box_.pixelsPerUnit;
    return settings;
}

const TextGenerator& TextWidget::Layout() {
    if (!layoutValid_ || laidOut_ != text_) {
        // A failed Populate still leaves one line to read, and that result is cached like a good
        // one.
        generator_.Populate(text_, Settings(), color_.ToBytes());
        laidOut_ = text_;
        layoutValid_ = true;
    }
    return generator_;
}

} // namespace tsuzuri
