/*
 * Measures and draws a single line of attributed text with QTextLayout. Both operations lay the
 * text out unwrapped through layOut() and read its first line, and both take the paragraph style
 * from the first character. Measuring rounds the size up to whole units, while drawing aligns the
 * line in a rectangle and clips it there.
 */
#include "platform/ui/TextDrawing.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {

namespace {

void layOut(QTextLayout& layout)
{
    QTextOption option;
    // With no wrapping and a very wide line, naturalTextWidth() reports the text's real width.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
}

// The paragraph style of the text's first character, if it has one.
std::optional<graphics::ParagraphStyle> paragraphOf(const AttributedString& text)
{
    // An empty text has no character 0 to ask.
    return text.isEmpty() ? std::nullopt : text.attributesAt(0).paragraph;
}

} // namespace

graphics::Size TextLine::measure(const AttributedString& text, const graphics::Font& font)
{
    // An empty text keeps the height of a line, so its place does not collapse.
    if (text.isEmpty())
        return {0, font.lineHeight()};
    QTextLayout layout(text.string(), font.toQFont());
    // Only fonts change the size: a text all in `font` needs no formats to be measured.
    const auto& runs = text.runs();
    // A run without a font of its own falls back to the given one.
    const bool oneFont = std::all_of(runs.begin(), runs.end(), [&](const auto& run) {
        return !run.attributes.font || *run.attributes.font == font;
    });
    if (!oneFont)
        layout.setFormats(text.formats(font, graphics::Color::black()));
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
    const auto paragraph = paragraphOf(text);
    const double minimum = paragraph ? paragraph->minimumLineHeight : 0;
    // Rounded up so that no fraction is cut off: a width of 41.2 becomes 42. The tallest of line,
    // font and paragraph minimum sets the height.
    return {std::ceil(line.naturalTextWidth()), std::ceil(std::max({line.height(), font.lineHeight(), minimum}))};
}

void TextLine::draw(graphics::DrawingContext& context, const graphics::Rect& rect, const AttributedString& text,
                    const graphics::Font& font, const graphics::Color& color, TextAlignment alignment, bool rightToLeft)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    QTextLayout layout(text.string(), font.toQFont());
    layout.setFormats(text.formats(font, color));
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
    const double width = line.naturalTextWidth();
    const double height = line.height();
    // The text's own paragraph style decides over the field's alignment; a taller
    // minimum line adds its room above the text.
    const auto paragraph = paragraphOf(text);
    // A natural paragraph alignment leaves the caller's choice in force.
    if (paragraph && paragraph->alignment != graphics::TextAlignment::Natural) {
        switch (paragraph->alignment) {
        case graphics::TextAlignment::Left: alignment = TextAlignment::Left; break;
        case graphics::TextAlignment::Right: alignment = TextAlignment::Right; break;
        case graphics::TextAlignment::Center: alignment = TextAlignment::Center; break;
        case graphics::TextAlignment::Natural: break;
        }
    }
    const double lineBox = std::max(height, paragraph ? paragraph->minimumLineHeight : 0.0);
    // Resolved after the paragraph had its say, so Natural from the caller follows the reading
    // direction.
    if (alignment == TextAlignment::Natural)
        alignment = rightToLeft ? TextAlignment::Right : TextAlignment::Left;
    context.drawYDown(rect, [&](QPainter& painter, const QRectF& local) {
        // A line wider than the rectangle starts left of it when right-aligned and spills over
        // both sides when centred; the clip cuts the excess.
        double x = local.left();
        if (alignment == TextAlignment::Right)
            x = local.right() - width;
        else if (alignment == TextAlignment::Center)
            x = local.left() + (local.width() - width) / 2;
        // Centres the line box and sets the text at its bottom. In a height of 30, a 16-high line
        // with a minimum of 20 starts at 5 + 4 = 9.
        const double y = local.top() + (local.height() - lineBox) / 2 + (lineBox - height);
        painter.save();
        // Intersecting keeps any clip already set on the painter.
        painter.setClipRect(local, Qt::IntersectClip);
        painter.setPen(color.toQColor());
        layout.draw(&painter, QPointF(x, y));
        painter.restore();
    });
}

} // namespace platform::ui
