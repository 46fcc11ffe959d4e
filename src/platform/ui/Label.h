#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Text that cannot be edited: one line, cut at the frame, or several lines wrapped to
// the frame's width.
class Label : public View {
public:
    explicit Label(const QString& text = {}, const graphics::Rect& frame = {});

    QString stringValue() const { return m_text.string(); }
    void setStringValue(const QString& text);
    AttributedString attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const AttributedString& text);
    graphics::Font font() const { return m_font; }
    void setFont(const graphics::Font& font);
    graphics::Color textColor() const { return m_color; }
    void setTextColor(const graphics::Color& color);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    // 1 (the default) is one clipped line; 0 wraps to as many lines as it needs.
    int maximumNumberOfLines() const { return m_lines; }
    void setMaximumNumberOfLines(int lines);

    bool isTextClipped() const;
    void sizeToFit();
    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::DrawingContext& context, const graphics::Rect& dirtyRect) override;

private:
    graphics::Size wrappedSize(double width) const;

    AttributedString m_text;
    graphics::Font m_font = graphics::Font::system(13);
    graphics::Color m_color = graphics::Color::system(graphics::SystemColor::Label);
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_lines = 1;
};

// An image at its natural size or scaled into its frame.
class ImageView : public View {
public:
    explicit ImageView(const graphics::Image& image = {}, std::optional<graphics::Rect> frame = std::nullopt);

    graphics::Image image() const { return m_image; }
    void setImage(const graphics::Image& image);
    // The colour a template image is drawn in (default: the label colour).
    std::optional<graphics::Color> contentTintColor() const { return m_tint; }
    void setContentTintColor(std::optional<graphics::Color> color);

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::DrawingContext& context, const graphics::Rect& dirtyRect) override;

private:
    graphics::Image m_image;
    std::optional<graphics::Color> m_tint;
};

} // namespace platform::ui
