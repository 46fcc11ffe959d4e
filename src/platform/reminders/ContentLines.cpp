#include "platform/reminders/ContentLines.h"

namespace platform::reminders::ics {

ContentLines::ContentLines(const QByteArray& text)
{
    qsizetype pos = 0;
    bool endingSeen = false;
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        // A last line without a line feed runs to the end of the text.
        const qsizetype next = nl < 0 ? text.size() : nl + 1;
        QByteArray raw = text.mid(pos, next - pos);
        QByteArray content = raw;
        if (content.endsWith('\n'))
            content.chop(1);
        if (content.endsWith('\r'))
            content.chop(1);
        // The first line that has an ending sets the one used for new lines; in a mixed file the
        // others keep theirs in raw.
        if (!endingSeen && nl >= 0) {
            m_ending = raw.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
            endingSeen = true;
        }
        // Only one leading blank or tab marks a fold: "SUMMARY:ab" followed by a line of two
        // blanks and "cd" reads "SUMMARY:ab cd".
        const bool continuation = !m_lines.empty() && !content.isEmpty() && (content[0] == ' ' || content[0] == '\t');
        if (continuation) {
            m_lines.back().raw += raw;
            m_lines.back().unfolded += content.mid(1);
        } else {
            m_lines.push_back({raw, content, 0});
        }
        pos = next;
    }
    recomputeDepths();
}

QByteArray ContentLines::text() const
{
    QByteArray out;
    for (const Line& l : m_lines)
        out += l.raw;
    return out;
}

QByteArray ContentLines::nameOf(const QByteArray& unfolded)
{
    qsizetype end = 0;
    while (end < unfolded.size() && unfolded[end] != ';' && unfolded[end] != ':')
        ++end;
    return unfolded.left(end).trimmed().toUpper();
}

namespace {
// Where the value starts: the first ':' outside a quoted parameter value.
qsizetype valueColon(const QByteArray& line)
{
    // In X;P="a:b":c the colon at index 6 is quoted, so the result is 9.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}
} // namespace

QByteArray ContentLines::paramsOf(const QByteArray& unfolded)
{
    const qsizetype colon = valueColon(unfolded);
    const qsizetype semi = unfolded.indexOf(';');
    // A ';' after the colon belongs to the value, so RRULE:FREQ=DAILY;COUNT=2 has no parameters.
    if (semi < 0 || (colon >= 0 && semi > colon))
        return {};
    return unfolded.mid(semi, (colon < 0 ? unfolded.size() : colon) - semi);
}

QByteArray ContentLines::valueOf(const QByteArray& unfolded)
{
    const qsizetype colon = valueColon(unfolded);
    return colon < 0 ? QByteArray() : unfolded.mid(colon + 1);
}

QByteArray ContentLines::fold(const QByteArray& unfolded, const QByteArray& ending)
{
    QByteArray out;
    qsizetype pos = 0;
    int limit = 75;
    // 200 ASCII octets come out as pieces of 75, 74 and 51, the later two behind a blank.
    while (unfolded.size() - pos > limit) {
        qsizetype cut = pos + limit;
        // Back off to the start of a UTF-8 sequence.
        while (cut > pos && (uchar(unfolded[cut]) & 0xC0) == 0x80)
            --cut;
        out += unfolded.mid(pos, cut - pos) + ending + ' ';
        pos = cut;
        limit = 74; // the leading blank counts
    }
    out += unfolded.mid(pos) + ending;
    return out;
}

void ContentLines::recomputeDepths()
{
    int depth = 0;
    for (Line& l : m_lines) {
        const QByteArray name = nameOf(l.unfolded);
        if (name == "END")
            depth = depth > 0 ? depth - 1 : 0;
        l.depth = depth;
        if (name == "BEGIN")
            ++depth;
    }
}

std::optional<std::pair<int, int>> ContentLines::todo() const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& l = m_lines[size_t(i)];
        if (l.depth == 1 && nameOf(l.unfolded) == "BEGIN" && valueOf(l.unfolded).trimmed().toUpper() == "VTODO") {
            for (int j = i + 1; j < int(m_lines.size()); ++j) {
                const Line& e = m_lines[size_t(j)];
                if (e.depth == 1 && nameOf(e.unfolded) == "END")
                    return std::pair(i, j);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QList<QByteArray> ContentLines::calendarComponents() const
{
    QList<QByteArray> out;
    bool inFirst = false;
    for (const Line& l : m_lines) {
        const QByteArray name = nameOf(l.unfolded);
        if (l.depth == 0 && name == "BEGIN") {
            if (inFirst)
                break;
            inFirst = true;
        } else if (l.depth == 0 && name == "END" && inFirst) {
            break;
        } else if (inFirst && l.depth == 1 && name == "BEGIN") {
            out << valueOf(l.unfolded).trimmed().toUpper();
        }
    }
    return out;
}

int ContentLines::topLevelCount() const
{
    int n = 0;
    for (const Line& l : m_lines)
        if (l.depth == 0 && nameOf(l.unfolded) == "BEGIN")
            ++n;
    return n;
}

// `name` must be upper case, as nameOf returns it. Depth 2 leaves out the properties of alarms,
// which are at 3.
std::vector<int> ContentLines::todoProperties(const QByteArray& name) const
{
    std::vector<int> out;
    const auto range = todo();
    if (!range)
        return out;
    for (int i = range->first + 1; i < range->second; ++i)
        if (m_lines[size_t(i)].depth == 2 && nameOf(m_lines[size_t(i)].unfolded) == name)
            out.push_back(i);
    return out;
}

void ContentLines::setTodoProperty(const QByteArray& name, const QList<QByteArray>& unfolded)
{
    const auto range = todo();
    if (!range)
        return;
    std::vector<int> existing = todoProperties(name);
    int at = -1;
    if (!existing.empty()) {
        at = existing.front();
        // Erased from the back, so that the smaller indexes still hold.
        for (auto it = existing.rbegin(); it != existing.rend(); ++it)
            m_lines.erase(m_lines.begin() + *it);
    } else {
        at = range->second;
        for (int i = range->first + 1; i < range->second; ++i)
            if (m_lines[size_t(i)].depth == 2 && nameOf(m_lines[size_t(i)].unfolded) == "BEGIN") {
                at = i;
                break;
            }
    }
    insertLines(at, unfolded);
}

std::vector<std::pair<int, int>> ContentLines::alarms() const
{
    std::vector<std::pair<int, int>> out;
    const auto range = todo();
    if (!range)
        return out;
    for (int i = range->first + 1; i < range->second; ++i) {
        const Line& l = m_lines[size_t(i)];
        if (l.depth == 2 && nameOf(l.unfolded) == "BEGIN" && valueOf(l.unfolded).trimmed().toUpper() == "VALARM") {
            for (int j = i + 1; j < range->second; ++j)
                if (m_lines[size_t(j)].depth == 2 && nameOf(m_lines[size_t(j)].unfolded) == "END") {
                    out.emplace_back(i, j);
                    // The search goes on after this alarm's END.
                    i = j;
                    break;
                }
        }
    }
    return out;
}

// Depths are not recomputed, so the new text must not make or unmake a BEGIN or END.
void ContentLines::replaceLine(int index, const QByteArray& unfolded)
{
    Line& l = m_lines[size_t(index)];
    l.unfolded = unfolded;
    l.raw = fold(unfolded, m_ending);
}

void ContentLines::removeLines(int begin, int end)
{
    // `end` is itself removed, hence the + 1.
    m_lines.erase(m_lines.begin() + begin, m_lines.begin() + end + 1);
    recomputeDepths();
}

void ContentLines::insertLines(int index, const QList<QByteArray>& unfolded)
{
    // A file whose last line has no ending gets one before anything follows it.
    if (index == int(m_lines.size()) && !m_lines.empty() && !m_lines.back().raw.endsWith('\n'))
        m_lines.back().raw += m_ending;
    // The depth of 0 is provisional until recomputeDepths runs over the whole list.
    std::vector<Line> made;
    for (const QByteArray& u : unfolded)
        made.push_back({fold(u, m_ending), u, 0});
    m_lines.insert(m_lines.begin() + index, made.begin(), made.end());
    recomputeDepths();
}

} // namespace platform::reminders::ics
