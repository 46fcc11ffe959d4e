#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace platform::reminders {

// A date as parts; any part may be missing (a date-only due has no hour).
struct DateComponents {
    std::optional<int> era, year, month, day, hour, minute, second;
    bool operator==(const DateComponents&) const = default;
};

// Absolute alarms ring at a moment; relative ones are read (an offset from due) but never written.
struct Alarm {
    std::optional<QDateTime> absoluteDate;
    std::optional<int> relativeOffset; // seconds, negative = before due
    bool operator==(const Alarm&) const = default;
};

struct Source {
    enum class Type { Local, Synced };
    QString identifier;
    QString title;
    Type type = Type::Local;
};

// One vdir collection: a folder of .ics files; identity = the folder's name.
struct Calendar {
    QString identifier;
    QString title;
    QString sourceIdentifier;
};

struct Reminder {
    QString uid;                // empty until first saved
    QString calendarIdentifier;
    QString title;
    QString notes;
    std::optional<DateComponents> startDateComponents;
    std::optional<DateComponents> dueDateComponents;
    QString timeZone;           // IANA id; empty = floating
    std::optional<std::vector<Alarm>> alarms;
    bool completed = false;
    std::optional<QDateTime> completionDate;
    std::optional<QDateTime> creationDate; // CREATED; read only

    // Where it was read from: the file keeps its name, and its unknown parts survive a save.
    struct Origin {
        QString calendarIdentifier;
        QString fileName;
        QByteArray text;
    };
    std::optional<Origin> origin;
};

namespace ics {
// The VTODO of a file, or nothing for a damaged or foreign one (`why` says which).
std::optional<Reminder> parse(const QByteArray& text, QString* why = nullptr);
// The file text: the origin's text with our properties replaced, or a fresh VCALENDAR.
QByteArray serialize(const Reminder& reminder, const QDateTime& now);
// A safe file name for a UID: the UID itself when plain, else a hash of it.
QString fileNameForUid(const QString& uid);
} // namespace ics

} // namespace platform::reminders
