#include "statusitem/TextLabelView.h"

namespace quillory {

using namespace platform::graphics;
using platform::ui::AttributedString;

TextLabelView::TextLabelView(const Rect& frame) : View(frame), m_intrinsicSize(measure()) {}

Size TextLabelView::measure() const
{
    // Empty, the label asks for no height: the views around it decide, and the fonts stay
    // unloaded while nothing is written (the tray's countdown field until a timer runs).
    if (m_text.isEmpty())
        return {0, platform::ui::noIntrinsicMetric};
    const Size s = platform::ui::TextLine::measure(m_text, m_font);
    return {std::ceil(s.width), std::ceil(s.height)};
}

void TextLabelView::contentChanged()
{
    // Measured once per change. A text of the same size (the countdown's next minute, in
    // most fonts) leaves the layout as it is, so only the field repaints.
    const Size size = measure();
    if (size != m_intrinsicSize) {
        m_intrinsicSize = size;
        invalidateIntrinsicContentSize();
    }
    setNeedsDisplay();
}

void TextLabelView::setStringValue(const QString& text)
{
    if (text == m_text.string() && m_text.runs().size() <= 1)
        return;
    m_text = AttributedString(text);
    contentChanged();
}

void TextLabelView::setAttributedStringValue(const AttributedString& text)
{
    // The countdown sets the same text most seconds: nothing to measure or draw then.
    if (text == m_text)
        return;
    m_text = text;
    contentChanged();
}

void TextLabelView::setTextColor(const Color& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void TextLabelView::setFont(const Font& font)
{
    m_font = font;
    contentChanged();
}

void TextLabelView::setAlignment(platform::ui::TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

Size TextLabelView::intrinsicContentSize() const { return m_intrinsicSize; }

void TextLabelView::draw(DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (m_text.isEmpty())
        return;
    platform::ui::TextLine::draw(context, bounds(), m_text, m_font, m_textColor, m_alignment,
                                 userInterfaceLayoutDirection() == platform::ui::LayoutDirection::RightToLeft);
}

} // namespace quillory
