/*
 * Reads and writes a reminder's due and start dates and orders reminders by them. The setters
 * choose a zone first and then express the instant as components in it, so zone and components
 * have to change together. Both orderings rest on reminderDueDate and on a `now` that the caller
 * passes in.
 */
#include "model/ReminderDates.h"

#include <QTimeZone>

#include <algorithm>

namespace quillory {

using platform::reminders::Alarm;
using platform::reminders::DateComponents;
using platform::reminders::Reminder;

namespace {

// A zone that can stand on a date: kept if the item had one, else the system's.
QString zoneFor(const QString& had)
{
    // A name the system's zone database does not know is replaced like an empty one.
    if (had == QLatin1String("UTC") || (!had.isEmpty() && QTimeZone::isTimeZoneIdAvailable(had.toUtf8())))
        return had;
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

DateComponents componentsIn(const QString& zone, const QDateTime& date)
{
    const QTimeZone tz = zone == QLatin1String("UTC") ? QTimeZone::utc() : QTimeZone(zone.toUtf8());
    return (tz.isValid() ? platform::foundation::Calendar(tz) : platform::foundation::Calendar::current()).components(date);
}

} // namespace

std::optional<QDateTime> reminderDueDate(const Reminder& reminder)
{
    // Only the first alarm is looked at. If it has no absolute date, the components decide, even
    // when a later alarm has one.
    if (reminder.alarms && !reminder.alarms->empty() && reminder.alarms->front().absoluteDate)
        return reminder.alarms->front().absoluteDate;
    return platform::reminders::instantOf(reminder.dueDateComponents, reminder.dueTimeZone);
}

void setReminderDueDate(Reminder& reminder, const QDateTime& date)
{
    // Replaces whatever alarms there were, so that reminderDueDate, which reads the first alarm,
    // returns the new date.
    reminder.alarms = std::vector<Alarm>{Alarm{date, std::nullopt}};
    reminder.dueTimeZone = zoneFor(reminder.dueTimeZone);
    reminder.dueDateComponents = componentsIn(reminder.dueTimeZone, date);
}

std::optional<QDateTime> reminderStartDate(const Reminder& reminder)
{
    return platform::reminders::instantOf(reminder.startDateComponents, reminder.startTimeZone);
}

void setReminderStartDate(Reminder& reminder, const std::optional<QDateTime>& date)
{
    if (date) {
        reminder.startTimeZone = zoneFor(reminder.startTimeZone);
        reminder.startDateComponents = componentsIn(reminder.startTimeZone, *date);
    } else {
        // The zone is left in place, so a start date set later is expressed in it again.
        reminder.startDateComponents.reset();
    }
}

bool reminderComesBefore(const Reminder& a, const Reminder& b, const QDateTime& now)
{
    const auto da = reminderDueDate(a);
    const auto db = reminderDueDate(b);
    if (!da || !db)
        return false;
    const bool aOverdue = *da < now;
    const bool bOverdue = *db < now;
    // Exactly one is overdue and the other goes first: with now at 12:00, 13:00 comes before
    // 11:00.
    if (aOverdue != bOverdue)
        return !aOverdue;
    return aOverdue ? *da > *db : *da < *db;
}

void sortReminders(std::vector<Reminder>& reminders, const QDateTime& now)
{
    // Dates are read once: the alarm and components are looked at per comparison otherwise.
    std::vector<std::pair<std::optional<QDateTime>, Reminder>> keyed;
    keyed.reserve(reminders.size());
    // std::move is only a cast here; the reminder is moved inside emplace_back, after its date was
    // read.
    for (Reminder& r : reminders)
        keyed.emplace_back(reminderDueDate(r), std::move(r));
    // Undated ones sort as "after everything", which keeps the order strict-weak.
    auto rank = [&now](const std::optional<QDateTime>& d) {
        return !d ? 2 : (*d < now ? 1 : 0);
    };
    // With now at 12:00, the dates 11:00, none, 14:00, 9:00, 13:00 come out as 13:00, 14:00,
    // 11:00, 9:00, none. Being stable, the sort keeps equal and undated ones in their incoming
    // order.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        const int rx = rank(x.first), ry = rank(y.first);
        if (rx != ry)
            return rx < ry;
        // Has to precede the line below, which dereferences both dates.
        if (rx == 2)
            return false;
        return rx == 1 ? *x.first > *y.first : *x.first < *y.first;
    });
    reminders.clear();
    for (auto& k : keyed)
        reminders.push_back(std::move(k.second));
}

} // namespace quillory
