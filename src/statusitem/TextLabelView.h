/*
 * Holds a text with its drawing attributes and caches the size it needs, so layout can ask for
 * that size without measuring again. Changes to the text or the font pass through one private step
 * that measures and repaints; colour and alignment only repaint.
 */
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/View.h"

namespace quillory {

// A one-line, non-editable text view, clipped to its frame: what the displays of this
// folder need of a label.
class TextLabelView : public platform::ui::View {
public:
    explicit TextLabelView(const platform::graphics::Rect& frame = {});

    QString stringValue() const { return m_text.string(); }
    // Replaces the text with one that carries no attributes, so fonts or colours set on the
    // previous text are gone.
    void setStringValue(const QString& text);
    const platform::ui::AttributedString& attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const platform::ui::AttributedString& text);
    platform::graphics::Color textColor() const { return m_textColor; }
    void setTextColor(const platform::graphics::Color& color);
    platform::graphics::Font font() const { return m_font; }
    void setFont(const platform::graphics::Font& font);
    void setAlignment(platform::ui::TextAlignment alignment);

    platform::graphics::Size intrinsicContentSize() const override;
    void draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect) override;

private:
    platform::graphics::Size measure() const;
    void contentChanged();

    platform::ui::AttributedString m_text;
    platform::graphics::Color m_textColor = platform::graphics::Color::system(platform::graphics::SystemColor::Label);
    platform::graphics::Font m_font;
    platform::ui::TextAlignment m_alignment = platform::ui::TextAlignment::Natural;
    // Must stay declared after the text and the font: the constructor initialises it by calling
    // measure(), which reads both.
    platform::graphics::Size m_intrinsicSize;
};

} // namespace quillory
