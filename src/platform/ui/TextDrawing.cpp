#include "platform/ui/TextDrawing.h"

#include <QTextLayout>

#include <cmath>

namespace platform::ui {

namespace {

void layOut(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
}

} // namespace

graphics::Size TextLine::measure(const AttributedString& text, const graphics::Font& font)
{
    if (text.isEmpty())
        return {0, font.lineHeight()};
    QTextLayout layout(text.string(), font.toQFont());
    layout.setFormats(text.formats(font, graphics::Color::black()));
    layOut(layout);
    const QTextLine line = layout.lineAt(0);
    return {std::ceil(line.naturalTextWidth()), std::ceil(std::max(line.height(), font.lineHeight()))};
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
    if (alignment == TextAlignment::Natural)
        alignment = rightToLeft ? TextAlignment::Right : TextAlignment::Left;
    context.drawYDown(rect, [&](QPainter& painter, const QRectF& local) {
        double x = local.left();
        if (alignment == TextAlignment::Right)
            x = local.right() - width;
        else if (alignment == TextAlignment::Center)
            x = local.left() + (local.width() - width) / 2;
        const double y = local.top() + (local.height() - height) / 2;
        painter.save();
        painter.setClipRect(local, Qt::IntersectClip);
        painter.setPen(color.toQColor());
        layout.draw(&painter, QPointF(x, y));
        painter.restore();
    });
}

} // namespace platform::ui
