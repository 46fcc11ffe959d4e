/*
 * Tests how a reminder's due and start dates are read, written and put in order. Dates are set
 * through the same setters the program uses or, where the source of a date matters, by filling in
 * alarms and components by hand. The ordering tests pass a fixed "now", so their results do not
 * depend on the day they run. Several dates are built in the system's local zone and others in a
 * named zone, since the rules for floating and zoned components differ.
 */
#include "model/ReminderDates.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillory;
using platform::reminders::Alarm;
using platform::reminders::DateComponents;
using platform::reminders::Reminder;

namespace {

// Offsets from here are elapsed seconds: in a zone that skips from 02:00 to 03:00 that night, 3600
// s after 01:30 is 03:30 on the clock, and the order must still hold.
const QDateTime kNow(QDate(2026, 3, 29), QTime(1, 30)); // local, the night the clocks go forward

// Goes through the setter, so the reminder carries both an alarm and matching components.
Reminder dueAt(const QDateTime& date, const QString& title)
{
    Reminder r;
    r.title = title;
    setReminderDueDate(r, date);
    return r;
}

QStringList titles(const std::vector<Reminder>& list)
{
    QStringList out;
    for (const Reminder& r : list)
        out << r.title;
    return out;
}

} // namespace

TEST(ReminderDates, OrderIsUpcomingSoonestFirstThenOverdueLatestFirst)
{
    std::vector<Reminder> list{
        dueAt(kNow.addSecs(3600), "+1h"),
        dueAt(kNow.addSecs(-7200), "-2h"),
        dueAt(kNow.addSecs(300), "+5m"),
        dueAt(kNow.addSecs(-600), "-10m"),
        dueAt(kNow, "now"),
    };
    // The reminder due exactly at kNow leads the list: overdue means strictly before now. Past
    // that point the order turns round, with -10m ahead of -2h.
    sortReminders(list, kNow);
    EXPECT_EQ(titles(list), (QStringList{"now", "+5m", "+1h", "-10m", "-2h"}));
}

TEST(ReminderDates, PairwiseOrderFollowsTheTable)
{
    const Reminder none;
    const Reminder overdueEarly = dueAt(kNow.addSecs(-200), "o1");
    const Reminder overdueLate = dueAt(kNow.addSecs(-100), "o2");
    const Reminder soon = dueAt(kNow.addSecs(100), "u1");
    const Reminder later = dueAt(kNow.addSecs(200), "u2");
    // The rows refer to the reminders above instead of copying them, so those must stay in scope
    // for the loop.
    const struct {
        const Reminder& a;
        const Reminder& b;
        bool before;
    } cases[] = {
        {none, soon, false},          {soon, none, false},
        {overdueLate, overdueEarly, true}, {overdueEarly, overdueLate, false},
        {overdueLate, soon, false},   {soon, overdueLate, true},
        {soon, later, true},          {later, soon, false},
        {soon, soon, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reminderComesBefore(c.a, c.b, kNow), c.before) << c.a.title.toStdString() << " vs "
                                                                 << c.b.title.toStdString();
}

TEST(ReminderDates, UndatedRemindersNeverUpsetTheSort)
{
    // The pairwise rule alone is no strict weak order once undated ones are mixed in.
    std::vector<Reminder> list;
    // Multiples of 3 are undated, which makes 14 of 40. Of the rest, odd numbers lie ahead and
    // even ones behind: 1 is due in 1 minute, 2 was due 2 minutes ago.
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0)
            list.push_back(Reminder{});
        else
            list.push_back(dueAt(kNow.addSecs((i % 2 ? 1 : -1) * i * 60), QString::number(i)));
    }
    // Sorting must neither lose nor duplicate an entry and must gather the undated ones at the
    // end, which the loop below checks in one pass.
    sortReminders(list, kNow);
    ASSERT_EQ(list.size(), 40u);
    std::optional<QDateTime> previous;
    bool overdueSeen = false, undatedSeen = false;
    for (const Reminder& r : list) {
        const auto due = reminderDueDate(r);
        if (!due) {
            undatedSeen = true;
            continue;
        }
        EXPECT_FALSE(undatedSeen) << "a dated reminder after an undated one";
        const bool overdue = *due < kNow;
        // The direction flips where overdue begins, so the last upcoming date is forgotten there:
        // going from +37 minutes to -2 minutes is right and must not be compared.
        if (overdue && !overdueSeen)
            previous.reset();
        EXPECT_FALSE(!overdue && overdueSeen) << "upcoming after overdue";
        if (previous) {
            // Equal neighbours are allowed in both halves.
            EXPECT_TRUE(overdue ? *due <= *previous : *due >= *previous);
        }
        overdueSeen = overdueSeen || overdue;
        previous = due;
    }
}

TEST(ReminderDates, DueDateComesFromTheFirstAbsoluteAlarmElseTheComponents)
{
    const QDateTime alarm(QDate(2026, 5, 1), QTime(12, 0));
    // The alarm falls on 1 May and the components on 2 May, so the result shows which of the two
    // was used.
    const DateComponents components{1, 2026, 5, 2, 8, 30, 0};
    const QDateTime fromComponents(QDate(2026, 5, 2), QTime(8, 30));
    const struct {
        const char* name;
        std::optional<std::vector<Alarm>> alarms;
        std::optional<DateComponents> due;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"absolute alarm", std::vector<Alarm>{{alarm, std::nullopt}}, components, alarm},
        {"relative first alarm", std::vector<Alarm>{{std::nullopt, -300}, {alarm, std::nullopt}}, components,
         fromComponents},
        {"empty alarm list", std::vector<Alarm>{}, components, fromComponents},
        {"no alarms", std::nullopt, components, fromComponents},
        {"date-only components", std::nullopt, DateComponents{1, 2026, 5, 2, {}, {}, {}}, QDateTime(QDate(2026, 5, 2), QTime(0, 0))},
        {"components without a day", std::nullopt, DateComponents{1, 2026, 5, {}, {}, {}, {}}, std::nullopt},
        {"impossible date", std::nullopt, DateComponents{1, 2026, 2, 30, 9, 0, 0}, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Reminder r;
        r.alarms = c.alarms;
        r.dueDateComponents = c.due;
        EXPECT_EQ(reminderDueDate(r), c.expected) << c.name;
    }
    // Components of a reminder written in another zone are read in that zone.
    Reminder r;
    r.dueDateComponents = components;
    r.dueTimeZone = "America/New_York";
    EXPECT_EQ(reminderDueDate(r), QDateTime(QDate(2026, 5, 2), QTime(8, 30), QTimeZone("America/New_York")));
}

TEST(ReminderDates, SettingADateLeavesOneAlarmAndKeepsTheZoneOfEachDate)
{
    Reminder r;
    // Starts with a relative and an outdated absolute alarm, so that setting the date has to
    // replace both with the single new one.
    r.alarms = std::vector<Alarm>{{std::nullopt, -60}, {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), std::nullopt}};
    r.dueTimeZone = "America/New_York";
    r.startTimeZone = "UTC";
    const QDateTime due(QDate(2026, 7, 1), QTime(6, 15, 30), QTimeZone::utc());
    setReminderDueDate(r, due);
    ASSERT_TRUE(r.alarms);
    ASSERT_EQ(r.alarms->size(), 1u);
    EXPECT_EQ((*r.alarms)[0].absoluteDate, due);
    // 06:15:30 UTC is 02:15:30 in New York in summer.
    EXPECT_EQ(r.dueDateComponents, (DateComponents{1, 2026, 7, 1, 2, 15, 30}));
    EXPECT_EQ(r.dueTimeZone, "America/New_York");
    EXPECT_EQ(reminderDueDate(r), due);

    // The same instant is written in the start date's own zone: 06:15:30 in UTC, against 02:15:30
    // for the due date in New York.
    setReminderStartDate(r, due);
    EXPECT_EQ(r.startDateComponents, (DateComponents{1, 2026, 7, 1, 6, 15, 30}));
    EXPECT_EQ(r.startTimeZone, "UTC");
    EXPECT_EQ(reminderStartDate(r), due);
    // Setting no date clears the components, so that reading them back gives nothing.
    setReminderStartDate(r, std::nullopt);
    EXPECT_FALSE(r.startDateComponents);
    EXPECT_FALSE(reminderStartDate(r));

    // A floating date takes the system's zone rather than staying floating.
    Reminder floating;
    setReminderDueDate(floating, due);
    EXPECT_EQ(floating.dueTimeZone, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(reminderDueDate(floating), due);
    // Until now the alarm could have supplied the date. Without it the components and the zone
    // stored with them must give the same instant.
    floating.alarms.reset();
    EXPECT_EQ(reminderDueDate(floating), due);
}
