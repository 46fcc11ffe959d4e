/*
 * Checks the conversion between UTC instants and wall-clock components in both directions. A table
 * of Berlin wall times goes through date(), including the cases around the two offset changes of
 * 2026, and components() then reads back instants near those changes. The round trip sets the two
 * methods against each other over a year in four zones, so it needs no table of expected values.
 */
#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

using platform::foundation::Calendar;
using platform::foundation::DateComponents;

namespace {

// Without an hour, the hour, minute and second all stay unset and mi is ignored; the date-only
// case depends on that.
DateComponents at(int y, int mo, int d, std::optional<int> h = {}, int mi = 0)
{
    DateComponents c;
    c.era = 1;
    c.year = y;
    c.month = mo;
    c.day = d;
    if (h) {
        c.hour = *h;
        c.minute = mi;
        c.second = 0;
    }
    return c;
}

QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()); }

} // namespace

TEST(Calendar, WallTimesInBerlinIncludingTheChangesOfSummerTime)
{
    const Calendar berlin(QTimeZone("Europe/Berlin"));
    struct Case {
        const char* name;
        DateComponents wall;
        std::optional<QDateTime> want;
    };
    // Berlin is at UTC+1 in winter and UTC+2 in summer. 02:30 on 29 March does not exist: taken at
    // UTC+1 it is 01:30 UTC, which the clock shows as 03:30. 02:30 on 25 October happens at 00:30
    // and at 01:30 UTC, and the first is wanted.
    const Case cases[] = {
        {"winter", at(2026, 1, 15, 12), utc(2026, 1, 15, 11, 0)},
        {"summer", at(2026, 7, 1, 12), utc(2026, 7, 1, 10, 0)},
        {"gap: moved forward by the hour skipped", at(2026, 3, 29, 2, 30), utc(2026, 3, 29, 1, 30)},
        {"just after the gap", at(2026, 3, 29, 3, 0), utc(2026, 3, 29, 1, 0)},
        {"overlap: the earlier instant", at(2026, 10, 25, 2, 30), utc(2026, 10, 25, 0, 30)},
        {"after the overlap", at(2026, 10, 25, 3, 0), utc(2026, 10, 25, 2, 0)},
        {"date only is midnight", at(2026, 7, 1), utc(2026, 6, 30, 22, 0)},
        {"no such day", at(2026, 2, 30, 9), std::nullopt},
        {"no day at all", DateComponents{1, 2026, 2, std::nullopt, 9, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(berlin.date(c.wall), c.want);
    }
    // Both instants of the repeated hour read back as the same wall time.
    EXPECT_EQ(berlin.components(utc(2026, 10, 25, 0, 30)), at(2026, 10, 25, 2, 30));
    EXPECT_EQ(berlin.components(utc(2026, 10, 25, 1, 30)), at(2026, 10, 25, 2, 30));
    EXPECT_EQ(berlin.components(utc(2026, 3, 29, 1, 30)), at(2026, 3, 29, 3, 30));
}

TEST(Calendar, ComponentsAndDatesRoundTripThroughAYear)
{
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        SCOPED_TRACE(zone);
        const Calendar calendar{QTimeZone(zone)};
        // The step is 187 minutes, which shares no factor with the 1440 of a day, so the samples
        // drift across the time of day.
        for (QDateTime t = utc(2026, 1, 1, 0, 17); t < utc(2027, 1, 1, 0, 0); t = t.addSecs(3 * 3600 + 7 * 60)) {
            const auto back = calendar.date(calendar.components(t));
            ASSERT_TRUE(back);
            // Only the later reading of a repeated wall time differs: it comes back earlier.
            EXPECT_LE(*back, t);
            // An hour is the widest overlap among these zones; Lord Howe repeats only half an
            // hour.
            EXPECT_GE(*back, t.addSecs(-3600));
            EXPECT_EQ(calendar.components(*back), calendar.components(t));
        }
    }
}
