#pragma once

#include "platform/foundation/Calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace platform::reminders {

using DateComponents = platform::foundation::DateComponents;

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
    // Each date has its own zone: an IANA id, "UTC", or empty for floating (wall time
    // wherever the user is).
    std::optional<DateComponents> startDateComponents;
    QString startTimeZone;
    std::optional<DateComponents> dueDateComponents;
    QString dueTimeZone;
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

// The instant of a date in its zone: floating ones in the system's.
std::optional<QDateTime> instantOf(const std::optional<DateComponents>& components, const QString& zone);

namespace ics {
// Files larger than this are not read.
inline constexpr qsizetype maximumFileSize = 1024 * 1024;
// The VTODO of a file, or nothing for one we must not read or write (`why` says why):
// damaged, over the size limit, anything but one calendar with one VTODO (and its zone
// definitions), no UID, or a repeating item.
std::optional<Reminder> parse(const QByteArray& text, QString* why = nullptr);
// The file text after our changes: the properties that differ from what was read (the
// origin) are replaced, added or removed in `current` (by default the origin's text),
// every other line kept byte for byte. Without an origin, a fresh VCALENDAR.
QByteArray serialize(const Reminder& reminder, const QDateTime& now, const QByteArray* current = nullptr);
// A safe file name for a UID: the UID itself when plain, else a hash of it.
QString fileNameForUid(const QString& uid);
} // namespace ics

} // namespace platform::reminders
