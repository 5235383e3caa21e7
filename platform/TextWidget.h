// A UI text widget: a text (UTF-16, with colour mark-up), a colour, an
// alignment and the layout settings of its box. The box is its object's
// width and height, in canvas units.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <string>
#include <string_view>

namespace tsuzuri {

class TextWidget : public Component {
    TSUZURI_COMPONENT(TextWidget)
public:
    const std::u16string& text() const { return text_; }
    void SetText(std::u16string_view text);

    Color color;

private:
    std::u16string text_;
};

} // namespace tsuzuri
