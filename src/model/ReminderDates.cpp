#include "model/ReminderDates.h"

#include <QTimeZone>

#include <algorithm>

namespace quillory {

using platform::reminders::Alarm;
using platform::reminders::DateComponents;
using platform::reminders::Reminder;

namespace {

// Components read in the reminder's own zone when it has one, else the current one.
std::optional<QDateTime> dateFrom(const std::optional<DateComponents>& c, const QString& zone)
{
    if (!c || !c->year || !c->month || !c->day)
        return std::nullopt;
    const QDate day(*c->year, *c->month, *c->day);
    const QTime time(c->hour.value_or(0), c->minute.value_or(0), c->second.value_or(0));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime date(day, time);
    if (zone == QLatin1String("UTC"))
        date = QDateTime(day, time, QTimeZone::utc());
    else if (const QTimeZone tz(zone.toUtf8()); !zone.isEmpty() && tz.isValid())
        date = QDateTime(day, time, tz);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

DateComponents componentsOf(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    DateComponents c;
    c.era = 1;
    c.year = local.date().year();
    c.month = local.date().month();
    c.day = local.date().day();
    c.hour = local.time().hour();
    c.minute = local.time().minute();
    c.second = local.time().second();
    return c;
}

} // namespace

std::optional<QDateTime> reminderDueDate(const Reminder& reminder)
{
    if (reminder.alarms && !reminder.alarms->empty() && reminder.alarms->front().absoluteDate)
        return reminder.alarms->front().absoluteDate;
    return dateFrom(reminder.dueDateComponents, reminder.timeZone);
}

void setReminderDueDate(Reminder& reminder, const QDateTime& date)
{
    reminder.alarms = std::vector<Alarm>{Alarm{date, std::nullopt}};
    reminder.dueDateComponents = componentsOf(date);
    reminder.timeZone.clear(); // the components are the current zone's
}

std::optional<QDateTime> reminderStartDate(const Reminder& reminder)
{
    return dateFrom(reminder.startDateComponents, reminder.timeZone);
}

void setReminderStartDate(Reminder& reminder, const std::optional<QDateTime>& date)
{
    if (date)
        reminder.startDateComponents = componentsOf(*date);
    else
        reminder.startDateComponents.reset();
}

bool reminderComesBefore(const Reminder& a, const Reminder& b, const QDateTime& now)
{
    const auto da = reminderDueDate(a);
    const auto db = reminderDueDate(b);
    if (!da || !db)
        return false;
    const bool aOverdue = *da < now;
    const bool bOverdue = *db < now;
    if (aOverdue != bOverdue)
        return !aOverdue;
    return aOverdue ? *da > *db : *da < *db;
}

void sortReminders(std::vector<Reminder>& reminders, const QDateTime& now)
{
    // Dates are read once: the alarm and components are looked at per comparison otherwise.
    std::vector<std::pair<std::optional<QDateTime>, Reminder>> keyed;
    keyed.reserve(reminders.size());
    for (Reminder& r : reminders)
        keyed.emplace_back(reminderDueDate(r), std::move(r));
    // Undated ones sort as "after everything", which keeps the order strict-weak.
    auto rank = [&now](const std::optional<QDateTime>& d) {
        return !d ? 2 : (*d < now ? 1 : 0);
    };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        const int rx = rank(x.first), ry = rank(y.first);
        if (rx != ry)
            return rx < ry;
        if (rx == 2)
            return false;
        return rx == 1 ? *x.first > *y.first : *x.first < *y.first;
    });
    reminders.clear();
    for (auto& k : keyed)
        reminders.push_back(std::move(k.second));
}

} // namespace quillory
