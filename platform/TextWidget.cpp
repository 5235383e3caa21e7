/*
 * Replaces a widget's text, leaving the stored string alone when equal.
 */
#include "platform/TextWidget.h"

namespace tsuzuri {

void TextWidget::SetText(std::u16string_view text) {
    if (text_ == text) return;
    text_ = text;
}

} // namespace tsuzuri
