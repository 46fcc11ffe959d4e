#pragma once

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/AttributedString.h"

namespace platform::ui {

enum class TextAlignment { Left, Right, Center, Natural };

// One line of text laid out with QTextLayout, in logical pixels.
struct TextLine {
    // The uncut width and the line's height (ascent + descent + leading).
    static graphics::Size measure(const AttributedString& text, const graphics::Font& font);
    // Draws the line vertically centred in `rect` (y-up), aligned as asked (natural follows
    // `rightToLeft`), clipped to `rect`.
    static void draw(graphics::DrawingContext& context, const graphics::Rect& rect, const AttributedString& text,
                     const graphics::Font& font, const graphics::Color& color, TextAlignment alignment,
                     bool rightToLeft = false);
};

} // namespace platform::ui
