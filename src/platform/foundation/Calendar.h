#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace platform::foundation {

// A date as parts; any part may be missing (a date-only due has no hour).
struct DateComponents {
    std::optional<int> era, year, month, day, hour, minute, second;
    bool operator==(const DateComponents&) const = default;
};

// The Gregorian calendar in one zone, turning instants into wall-clock parts and back.
// A wall time that a change to summer time skips is moved forward by the length of the
// gap; one that the change back repeats is the earlier of its two instants. So every
// valid day and time gives an instant.
class Calendar {
public:
    // In the system's zone.
    static Calendar current();
    explicit Calendar(QTimeZone zone);

    const QTimeZone& timeZone() const { return m_zone; }

    // Absent when year, month or day are missing or no such day or time exists; missing
    // hour, minute and second count as 0.
    std::optional<QDateTime> date(const DateComponents& components) const;
    // Era (1), year, month, day, hour, minute and second of the instant in this zone.
    DateComponents components(const QDateTime& date) const;

private:
    QTimeZone m_zone;
};

} // namespace platform::foundation
