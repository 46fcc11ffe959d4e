/*
 * Keeps text together with runs of attributes, and measures and draws it through QTextLayout. Runs
 * stay sorted by start. A range edit first calls split() at both edges, then changes or swaps the
 * runs between them, and ends in merge(), which restores a gapless list without empty runs or
 * equal neighbours. formats() turns the runs into Qt format ranges, which TextLayout gives to a
 * fresh QTextLayout for each measurement or drawing. The paragraph style takes another path:
 * TextLayout reads it from the first character and applies it to the whole text.
 */
#include "platform/graphics/AttributedString.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform::graphics {

// merge() joins neighbouring runs by this comparison. A field added to TextAttributes must be
// compared here too, or runs that differ only in that field collapse into the first one.
bool TextAttributes::operator==(const TextAttributes& o) const
{
    return foregroundColor == o.foregroundColor && font == o.font && underlineStyle == o.underlineStyle && link == o.link
        && paragraph == o.paragraph;
}

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : m_text(text)
{
    // Empty text gets no run, so attributes passed along with it are not kept.
    if (!text.isEmpty())
        m_runs.push_back({0, int(text.size()), attributes});
}

TextAttributes AttributedString::attributesAt(int index, TextRange* effective) const
{
    for (const Run& r : m_runs) {
        if (index >= r.start && index < r.start + r.length) {
            if (effective)
                *effective = {r.start, r.length};
            return r.attributes;
        }
    }
    // An index outside the text reports an empty range at the end of the text, together with
    // default attributes.
    if (effective)
        *effective = {length(), 0};
    return {};
}

// Cuts the run around `at` in two with equal attributes: {0, 10} split at 4 becomes {0, 4} and {4,
// 6}. A position on a run boundary or outside the text changes nothing. The result breaks the rule
// of no equal neighbours until merge() runs.
void AttributedString::split(int at)
{
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const int end = m_runs[i].start + m_runs[i].length;
        if (at > m_runs[i].start && at < end) {
            Run tail{at, end - at, m_runs[i].attributes};
            m_runs[i].length = at - m_runs[i].start;
            m_runs.insert(m_runs.begin() + std::ptrdiff_t(i) + 1, tail);
            return;
        }
    }
}

// Drops empty runs, joins equal neighbours and renumbers the starts.
void AttributedString::merge()
{
    std::vector<Run> out;
    int start = 0;
    // Only the order and the lengths are read, never the old starts, so callers may pass in runs
    // whose starts are out of date.
    for (const Run& r : m_runs) {
        if (r.length <= 0)
            continue;
        if (!out.empty() && out.back().attributes == r.attributes)
            out.back().length += r.length;
        else
            out.push_back({start, r.length, r.attributes});
        start += r.length;
    }
    m_runs = std::move(out);
}

// Calls `f` once for each run inside the range, after cutting runs at the edges so that attributes
// outside it stay untouched.
template <class F> void AttributedString::modify(int start, int length, F&& f)
{
    const int from = std::clamp(start, 0, this->length());
    // The end is computed from the unclamped start, so a range is cut and not shifted: start -2
    // with length 5 covers characters 0 to 2. A negative length counts as zero.
    const int to = std::clamp(start + std::max(0, length), from, this->length());
    if (from >= to)
        return;
    split(from);
    split(to);
    for (Run& r : m_runs) {
        // After both splits no run straddles an edge, so testing the start alone is enough.
        if (r.start >= from && r.start < to)
            f(r.attributes);
    }
    merge();
}

// Replaces the whole set, so whatever is unset in `a` is cleared over the range; the setters below
// leave the other attributes alone.
void AttributedString::setAttributes(const TextAttributes& a, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t = a; });
}

void AttributedString::setForegroundColor(const Color& c, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t.foregroundColor = c; });
}

void AttributedString::setFont(const Font& f, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t.font = f; });
}

void AttributedString::setUnderlineStyle(int style, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t.underlineStyle = style; });
}

void AttributedString::setLink(const QUrl& link, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t.link = link; });
}

void AttributedString::setParagraphStyle(const ParagraphStyle& style, int start, int length)
{
    modify(start, length, [&](TextAttributes& t) { t.paragraph = style; });
}

void AttributedString::removeForegroundColor(int start, int length)
{
    modify(start, length, [](TextAttributes& t) { t.foregroundColor.reset(); });
}

void AttributedString::removeLink(int start, int length)
{
    modify(start, length, [](TextAttributes& t) { t.link.reset(); });
}

void AttributedString::replaceCharacters(TextRange range, const QString& text)
{
    const int from = std::clamp(range.location, 0, length());
    const int to = std::clamp(range.location + std::max(0, range.length), from, length());
    TextAttributes inherited;
    // The new text takes the attributes of the character at `from`, also for an insertion in the
    // middle. At the end of the text it takes those of the last character, and in an empty string
    // the defaults.
    if (from < to || from < length())
        inherited = attributesAt(from);
    else if (from > 0)
        inherited = attributesAt(from - 1);
    else if (!m_runs.empty())
        inherited = m_runs.front().attributes;
    split(from);
    split(to);
    // Drop the replaced runs, then put the new text in their place (merge renumbers).
    std::vector<Run> out;
    bool inserted = false;
    // Replacing {2, 2} in six characters with three new ones: the runs {0, 2}, {2, 2}, {4, 2} lose
    // the middle one, the new run goes in its place, and merge() sets the starts to 0, 2 and 5.
    // The start of 0 given to the new run is only a placeholder.
    for (const Run& r : m_runs) {
        const int end = r.start + r.length;
        if (!inserted && r.start >= from) {
            out.push_back({0, int(text.size()), inherited});
            inserted = true;
        }
        if (r.start >= to || end <= from)
            out.push_back(r);
    }
    // No run starts at or after `from` when inserting at the end. If the new text is empty,
    // merge() drops this zero-length run again.
    if (!inserted)
        out.push_back({0, int(text.size()), inherited});
    m_runs = std::move(out);
    m_text.replace(from, to - from, text);
    merge();
}

void AttributedString::append(const AttributedString& other)
{
    m_text += other.m_text;
    // The added runs still count from the start of their own string. merge() renumbers them: {0,
    // 3} appended to five characters becomes {5, 3}, or extends the last run if the attributes are
    // equal.
    m_runs.insert(m_runs.end(), other.m_runs.begin(), other.m_runs.end());
    merge();
}

QList<QTextLayout::FormatRange> AttributedString::formats(const Font& font, const Color& color) const
{
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : m_runs) {
        QTextLayout::FormatRange f;
        f.start = run.start;
        f.length = run.length;
        f.format.setFont(run.attributes.font.value_or(font).toQFont());
        f.format.setForeground(run.attributes.foregroundColor.value_or(color).toQColor());
        // Any non-zero style gives the same underline. Links have no effect on the format, so a
        // link looks like other text unless its run also has a colour or underline.
        f.format.setFontUnderline(run.attributes.underlineStyle != 0);
        formats.push_back(f);
    }
    return formats;
}

// Layout.


TextLayout::TextLayout(const AttributedString& text, const Font& font, const Color& color)
    : m_text(text), m_font(font), m_color(color)
{
}

Size TextLayout::naturalSize() const
{
    QTextLayout layout(m_text.string(), m_font.toQFont());
    layout.setFormats(m_text.formats(m_font, m_color));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0, height = m_font.lineHeight();
    if (line.isValid()) {
        // As many columns as there are characters lets a line run on without wrapping; max() keeps
        // the count positive for empty text.
        line.setNumColumns(std::max(1, m_text.length()));
        line.setLeadingIncluded(true);
        width = line.naturalTextWidth();
        height = line.height();
        // Every further line, if the text holds line breaks.
        for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
            next.setNumColumns(std::max(1, m_text.length()));
            width = std::max(width, next.naturalTextWidth());
            height += next.height();
        }
    }
    layout.endLayout();
    const ParagraphStyle p = m_text.length() ? m_text.attributesAt(0).paragraph.value_or(ParagraphStyle()) : ParagraphStyle();
    // The width is rounded up to a whole unit, so 41.2 becomes 42 and a frame of this size does
    // not cut the last glyph's advance.
    return Size(std::ceil(width), std::max(height, p.minimumLineHeight));
}

bool TextLayout::isClipped(const Rect& frame) const
{
    const Size s = naturalSize();
    // The width allows only for rounding noise, the height for half a unit: text 17.4 high fits a
    // frame of 17, text 17.6 high does not.
    return s.width > frame.width() + 1e-6 || s.height > frame.height() + 0.5;
}

void TextLayout::draw(DrawingContext& context, const Rect& frame, bool wrap, Qt::LayoutDirection direction) const
{
    if (m_text.length() == 0 || frame.isEmpty())
        return;
    const ParagraphStyle p = m_text.attributesAt(0).paragraph.value_or(ParagraphStyle());
    Qt::Alignment align = Qt::AlignLeading;
    switch (p.alignment) {
    case TextAlignment::Natural: align = Qt::AlignLeading; break;
    // Without AlignAbsolute, Qt swaps left and right for right-to-left text; Natural relies on
    // that swap through AlignLeading.
    case TextAlignment::Left: align = Qt::AlignLeft | Qt::AlignAbsolute; break;
    case TextAlignment::Right: align = Qt::AlignRight | Qt::AlignAbsolute; break;
    case TextAlignment::Center: align = Qt::AlignHCenter; break;
    }
    QTextLayout layout(m_text.string(), m_font.toQFont());
    QTextOption option(align);
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(m_text.formats(m_font, m_color));
    const Rect f = frame.standardized();
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(f.width());
        const double h = std::max(line.height(), p.minimumLineHeight);
        // A taller minimum line puts the extra room above the text, as the baseline sits low.
        line.setPosition(QPointF(0, y + (h - line.height())));
        y += h;
        // Without wrapping only the first line is laid out, so text after a line break is not
        // drawn.
        if (!wrap)
            break;
    }
    layout.endLayout();
    context.drawYDown(f, [&](QPainter& painter, const QRectF& local) {
        painter.save();
        // Intersecting keeps a clip already set on the painter in force, and restore() brings it
        // back unchanged afterwards.
        painter.setClipRect(local, Qt::IntersectClip);
        layout.draw(&painter, QPointF(0, 0));
        painter.restore();
    });
}

} // namespace platform::graphics
