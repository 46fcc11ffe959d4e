/*
 * Keeps a text together with runs of attributes that cover it from start to end, in order and
 * without gaps. The constructor makes the first run, and the setters and removers all pass a small
 * change to `modify()`, which splits runs at the edges of the range and then has `merge()` rejoin
 * equal neighbours. That normal form is what lets `operator==` compare run by run. `formats()`
 * turns the runs into Qt layout ranges.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace platform::ui {

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
    : m_text(text)
{
    // Empty text has no run at all, so no zero-length run ever exists here.
    if (!text.isEmpty())
        m_runs.push_back({0, int(text.size()), attributes});
}

TextAttributes AttributedString::attributesAt(int position) const
{
    for (const Run& run : m_runs) {
        if (position >= run.start && position < run.start + run.length)
            return run.attributes;
    }
    // A position outside the text, such as the one just past the last character, takes the
    // attributes of the last run.
    return m_runs.empty() ? TextAttributes{} : m_runs.back().attributes;
}

template <typename Change>
void AttributedString::modify(int start, int length, Change&& change)
{
    start = std::clamp(start, 0, this->length());
    // The range is cut to the text: with 10 characters, start 8 and length 5 give 8 to 10. A
    // negative length counts as 0 and changes nothing.
    const int end = std::clamp(start + std::max(length, 0), start, this->length());
    if (start == end)
        return;
    std::vector<Run> result;
    for (const Run& run : m_runs) {
        const int runEnd = run.start + run.length;
        const int a = std::max(run.start, start);
        const int b = std::min(runEnd, end);
        if (a >= b) {
            result.push_back(run);
            continue;
        }
        // A run only partly covered is cut in up to three: changing 3 to 6 in a run of 0 to 10
        // leaves 0 to 3, 3 to 6 and 6 to 10, with only the middle one changed.
        if (run.start < a)
            result.push_back({run.start, a - run.start, run.attributes});
        Run middle{a, b - a, run.attributes};
        change(middle.attributes);
        result.push_back(middle);
        if (b < runEnd)
            result.push_back({b, runEnd - b, run.attributes});
    }
    m_runs = std::move(result);
    merge();
}

void AttributedString::merge()
{
    std::vector<Run> merged;
    for (const Run& run : m_runs) {
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(run);
    }
    m_runs = std::move(merged);
}

void AttributedString::setForegroundColor(const graphics::Color& color, int start, int length)
{
    modify(start, length, [&](TextAttributes& a) { a.foregroundColor = color; });
}

void AttributedString::setFont(const graphics::Font& font, int start, int length)
{
    modify(start, length, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setUnderlineStyle(int style, int start, int length)
{
    modify(start, length, [&](TextAttributes& a) { a.underlineStyle = style; });
}

void AttributedString::setLink(const QUrl& link, int start, int length)
{
    modify(start, length, [&](TextAttributes& a) { a.link = link; });
}

void AttributedString::removeForegroundColor(int start, int length)
{
    modify(start, length, [](TextAttributes& a) { a.foregroundColor.reset(); });
}

void AttributedString::removeLink(int start, int length)
{
    modify(start, length, [](TextAttributes& a) { a.link.reset(); });
}

QList<QTextLayout::FormatRange> AttributedString::formats(const graphics::Font& font, const graphics::Color& color) const
{
    QList<QTextLayout::FormatRange> ranges;
    for (const Run& run : m_runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        // The arguments fill in only where a run sets no font or colour of its own.
        range.format.setFont(run.attributes.font.value_or(font).toQFont());
        range.format.setForeground(run.attributes.foregroundColor.value_or(color).toQColor());
        range.format.setFontUnderline(run.attributes.underlineStyle != 0);
        ranges.push_back(range);
    }
    return ranges;
}

bool AttributedString::operator==(const AttributedString& o) const
{
    if (m_text != o.m_text || m_runs.size() != o.m_runs.size())
        return false;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].start != o.m_runs[i].start || m_runs[i].length != o.m_runs[i].length
            || !(m_runs[i].attributes == o.m_runs[i].attributes))
            return false;
    }
    return true;
}

} // namespace platform::ui
