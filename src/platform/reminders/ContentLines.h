#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace platform::reminders::ics {

// An iCalendar file as its content lines, for edits that leave every line they do not
// touch byte for byte as it was. Lines are unfolded to be read; new ones are folded at
// 75 octets and end as the file's own lines end.
class ContentLines {
public:
    struct Line {
        QByteArray raw;      // as in the file: folded, with its line ending
        QByteArray unfolded; // without the ending
        int depth = 0;       // components open around it (BEGIN and END count as outside)
    };

    explicit ContentLines(const QByteArray& text);

    QByteArray text() const;
    const std::vector<Line>& lines() const { return m_lines; }

    // The name of a content line, upper case: the part before the first ';' or ':'.
    static QByteArray nameOf(const QByteArray& unfolded);
    // The parameters (each with its leading ';') and the value of a content line.
    static QByteArray paramsOf(const QByteArray& unfolded);
    static QByteArray valueOf(const QByteArray& unfolded);
    // A content line folded at 75 octets, never inside a UTF-8 sequence.
    static QByteArray fold(const QByteArray& unfolded, const QByteArray& ending);

    // Indexes of BEGIN:VTODO and its END, absent when there is no whole one.
    std::optional<std::pair<int, int>> todo() const;
    // Top-level components of the calendar (the first BEGIN:VCALENDAR), by name.
    QList<QByteArray> calendarComponents() const;
    // Number of top-level BEGIN lines (calendars) in the file.
    int topLevelCount() const;

    // The todo's own properties named `name`: indexes of their lines.
    std::vector<int> todoProperties(const QByteArray& name) const;
    // Replaces the todo's own properties named `name` by `unfolded` lines (none removes
    // them), where the first of them stood, else before the todo's first sub-component.
    void setTodoProperty(const QByteArray& name, const QList<QByteArray>& unfolded);
    // The todo's VALARM blocks as [begin, end] indexes.
    std::vector<std::pair<int, int>> alarms() const;
    // Replaces one line's text.
    void replaceLine(int index, const QByteArray& unfolded);
    // Removes the lines [begin, end].
    void removeLines(int begin, int end);
    // Inserts lines before `index`.
    void insertLines(int index, const QList<QByteArray>& unfolded);

    const QByteArray& ending() const { return m_ending; }

private:
    void recomputeDepths();

    std::vector<Line> m_lines;
    QByteArray m_ending = "\r\n";
};

} // namespace platform::reminders::ics
