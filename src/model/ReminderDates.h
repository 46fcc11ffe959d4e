#pragma once

#include "platform/reminders/Reminder.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace quillory {

// A timer's two dates as a reminder carries them: the due date both as its one absolute
// alarm (what rings) and as due-date components; the start date as start-date components.
// Each date keeps the zone it had, else takes the system's; a floating one is read as
// wall time here.
std::optional<QDateTime> reminderDueDate(const platform::reminders::Reminder& reminder);
void setReminderDueDate(platform::reminders::Reminder& reminder, const QDateTime& date);
std::optional<QDateTime> reminderStartDate(const platform::reminders::Reminder& reminder);
void setReminderStartDate(platform::reminders::Reminder& reminder, const std::optional<QDateTime>& date);

// Upcoming first, soonest first; then overdue, the one that fell due last first. Due
// exactly now is upcoming. A reminder without a due date comes before none.
bool reminderComesBefore(const platform::reminders::Reminder& a, const platform::reminders::Reminder& b,
                         const QDateTime& now);
void sortReminders(std::vector<platform::reminders::Reminder>& reminders, const QDateTime& now);

} // namespace quillory
