#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillory {

// Spans between dates and times of day as text, the same everywhere. Style 1 gives
// "1h 30m", style 2 "1hrs 30min", any other style "1 hours 30 minutes" (as the
// translation table words it). Hours and minutes, or seconds alone under a minute;
// a past span reads "... ago". Reads the locale and the translations on every call.
class TimeFormatter {
public:
    TimeFormatter() = delete;

    static QString remainingTimeString(const QDateTime& from, const QDateTime& to, int style);
    // From now to `date` in full words; empty without a date.
    static QString remainingTimeString(const std::optional<QDateTime>& until);
    // The text of a span of `seconds`: rounded half away from zero, saturating, NaN as 0.
    static QString spanString(double seconds, int style);

    // The date's time of day in the locale's short style; empty without a date.
    static QString absoluteTimeString(const std::optional<QDateTime>& date);
    // "at %@" with the time text.
    static QString atAbsoluteTimeString(const QString& time);

    // The title of a timer without description: "%@ timer" with the full-words span.
    static QString defaultTimerTitle(const QDateTime& startDate, const QDateTime& dueDate);
};

} // namespace quillory
