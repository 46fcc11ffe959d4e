/*
 * Implements two views, one for text and one for an image. Setters store the value and ask for a
 * redraw, and those that can change the natural size also invalidate the intrinsic size. A label
 * limited to one line is measured and drawn by TextLine; with any other limit it goes through
 * QTextLayout, once to find the height and again to paint, so both passes must set up the text,
 * font and wrapping alike.
 */
#include "platform/ui/Label.h"

#include <QTextLayout>

#include <cmath>

namespace platform::ui {

using graphics::Rect;
using graphics::Size;

Label::Label(const QString& text, const Rect& frame)
    : View(frame)
    , m_text(text)
{
}

// Goes through the attributed setter, so any formatting of the previous text is replaced along
// with it.
void Label::setStringValue(const QString& text) { setAttributedStringValue(AttributedString(text)); }

void Label::setAttributedStringValue(const AttributedString& text)
{
    m_text = text;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setFont(const graphics::Font& font)
{
    m_font = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setTextColor(const graphics::Color& color)
{
    // Colour does not affect measurement, so the intrinsic size stays valid.
    m_color = color;
    setNeedsDisplay();
}

void Label::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setMaximumNumberOfLines(int lines)
{
    // 0 means no limit, and negative values fall to it: -3 is stored as 0.
    m_lines = std::max(0, lines);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

namespace {
// QTextLayout breaks lines only at U+2028; a text's own line feeds mean the same here.
QString withLineBreaks(QString text)
{
    // Swaps one character for one, so the format ranges taken from the unchanged m_text still line
    // up.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}
} // namespace

Size Label::wrappedSize(double width) const
{
    QTextLayout layout(withLineBreaks(m_text.string()), m_font.toQFont());
    layout.setFormats(m_text.formats(m_font, m_color));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    double widest = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the height and natural width are read, because it decides
        // where the line breaks. Word wrap does not split a long word, so widest can exceed the
        // given width.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up so the last fraction is not cut off: three lines of 16.4 make 49.2, reported as
    // 50.
    return {std::ceil(widest), std::ceil(height)};
}

bool Label::isTextClipped() const { return TextLine::measure(m_text, m_font).width > bounds().width(); }

void Label::sizeToFit() { setFrameSize(intrinsicContentSize()); }

Size Label::intrinsicContentSize() const
{
    // Before the label has a width there is nothing to wrap to, so the text is measured as one
    // line.
    if (m_lines == 1 || frame().width() <= 0)
        return TextLine::measure(m_text, m_font);
    // Height follows from the current frame width, while the width itself is left open for layout
    // to choose.
    return {noIntrinsicMetric, wrappedSize(frame().width()).height};
}

void Label::draw(graphics::DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    const bool rtl = userInterfaceLayoutDirection() == LayoutDirection::RightToLeft;
    if (m_lines == 1) {
        TextLine::draw(context, bounds(), m_text, m_font, m_color, m_alignment, rtl);
        return;
    }
    // Natural is resolved here from the layout direction; the one-line path passes rtl on to
    // TextLine instead.
    TextAlignment alignment = m_alignment == TextAlignment::Natural ? (rtl ? TextAlignment::Right : TextAlignment::Left) : m_alignment;
    // QTextLayout stacks lines downwards while the view is y-up, hence the y-down painter.
    context.drawYDown(bounds(), [&](QPainter& painter, const QRectF& local) {
        QTextLayout layout(withLineBreaks(m_text.string()), m_font.toQFont());
        layout.setFormats(m_text.formats(m_font, m_color));
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        option.setAlignment(alignment == TextAlignment::Right ? Qt::AlignRight : alignment == TextAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        int count = 0;
        // Lines past the limit are never created, so they are not painted: with a limit of 2, text
        // that would wrap to five lines shows its first two.
        while (m_lines == 0 || count < m_lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(local.width());
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++count;
        }
        layout.endLayout();
        painter.save();
        // Cuts off lines below the bounds and words wider than them. Intersecting keeps the clip
        // already set by the caller.
        painter.setClipRect(local, Qt::IntersectClip);
        layout.draw(&painter, local.topLeft());
        painter.restore();
    });
}

// An explicit frame wins; otherwise the view sits at the origin in the image's own size.
ImageView::ImageView(const graphics::Image& image, std::optional<Rect> frame)
    : View(frame.value_or(Rect({0, 0}, image.isNull() ? Size() : image.size())))
    , m_image(image)
{
}

void ImageView::setImage(const graphics::Image& image)
{
    m_image = image;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ImageView::setContentTintColor(std::optional<graphics::Color> color)
{
    m_tint = color;
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const
{
    // With no image there is no natural size to offer in either direction.
    if (m_image.isNull())
        return {noIntrinsicMetric, noIntrinsicMetric};
    return m_image.size();
}

void ImageView::draw(graphics::DrawingContext& context, const Rect& dirtyRect)
{
    View::draw(context, dirtyRect);
    if (m_image.isNull())
        return;
    // Restores the context on leaving, so the tint does not carry over to what is drawn next.
    graphics::DrawingContext::StateSaver saver(context);
    if (m_tint)
        context.setTemplateTint(*m_tint);
    context.drawImage(m_image, bounds());
}

} // namespace platform::ui
