#include "platform/reminders/Reminder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::reminders;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

QByteArray foreignTodo()
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//todo//EN\r\n"
           "BEGIN:VTODO\r\nUID:abc-123\r\nSUMMARY:Buy milk\r\nDESCRIPTION:two litres\r\n"
           "DUE;VALUE=DATE:20260305\r\nPRIORITY:5\r\nCATEGORIES:home\r\nX-OTHER-APP:keep me\r\n"
           "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nX-ALARM-EXTRA:yes\r\nEND:VALARM\r\n"
           "END:VTODO\r\nEND:VCALENDAR\r\n";
}

} // namespace

TEST(IcsCodec, ReadsAForeignTodo)
{
    const auto r = ics::parse(foreignTodo());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->uid, "abc-123");
    EXPECT_EQ(r->title, "Buy milk");
    EXPECT_EQ(r->notes, "two litres");
    ASSERT_TRUE(r->dueDateComponents);
    EXPECT_EQ(r->dueDateComponents->day, 5);
    EXPECT_FALSE(r->dueDateComponents->hour); // date only
    ASSERT_TRUE(r->alarms);
    ASSERT_EQ(r->alarms->size(), 1u);
    EXPECT_FALSE((*r->alarms)[0].absoluteDate);
    EXPECT_EQ((*r->alarms)[0].relativeOffset, -15 * 60);
    EXPECT_FALSE(r->completed);
}

TEST(IcsCodec, SavingKeepsWhatItDoesNotKnow)
{
    auto r = ics::parse(foreignTodo());
    ASSERT_TRUE(r);
    r->title = "Buy oat milk";
    r->completed = true;
    r->completionDate = kNow;
    const QByteArray out = ics::serialize(*r, kNow);
    for (const char* kept : {"PRIORITY:5", "CATEGORIES:home", "X-OTHER-APP:keep me", "X-ALARM-EXTRA:yes",
                             "PRODID:-//other//todo//EN"})
        EXPECT_TRUE(out.contains(kept)) << kept << "\n" << out.constData();
    EXPECT_FALSE(out.contains("Buy milk"));
    const auto back = ics::parse(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "Buy oat milk");
    EXPECT_TRUE(back->completed);
    EXPECT_EQ(back->completionDate, kNow);
    EXPECT_EQ(back->dueDateComponents, r->dueDateComponents);
}

TEST(IcsCodec, NewReminderRoundTrips)
{
    Reminder r;
    r.uid = "u1";
    r.title = "Tea, ready; \"now\"\nsecond line";
    DateComponents start{1, 2026, 3, 1, 10, 0, 0};
    DateComponents due{1, 2026, 3, 1, 10, 5, 30};
    r.startDateComponents = start;
    r.dueDateComponents = due;
    const QDateTime alarm(QDate(2026, 3, 1), QTime(9, 5, 30), QTimeZone::utc());
    r.alarms = std::vector<Alarm>{Alarm{alarm, std::nullopt}};
    const QByteArray out = ics::serialize(r, kNow);
    EXPECT_TRUE(out.contains("TRIGGER;VALUE=DATE-TIME:20260301T090530Z")) << out.constData();
    EXPECT_TRUE(out.contains("DUE:20260301T100530")) << out.constData(); // floating
    const auto back = ics::parse(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, r.title);
    EXPECT_EQ(back->startDateComponents, start);
    EXPECT_EQ(back->dueDateComponents, due);
    EXPECT_TRUE(back->timeZone.isEmpty());
    ASSERT_TRUE(back->alarms);
    EXPECT_EQ(*back->alarms, *r.alarms);
}

TEST(IcsCodec, ZonedDatesCarryTheirZone)
{
    Reminder r;
    r.uid = "z";
    r.dueDateComponents = DateComponents{1, 2026, 7, 1, 8, 0, 0};
    for (const QString& zone : {QStringLiteral("UTC"), QStringLiteral("Europe/Berlin")}) {
        r.timeZone = zone;
        const QByteArray out = ics::serialize(r, kNow);
        // Readers resolve a TZID through the calendar's own definition of it.
        EXPECT_EQ(out.contains("TZID:Europe/Berlin"), zone == "Europe/Berlin") << out.constData();
        const auto back = ics::parse(out);
        ASSERT_TRUE(back) << zone.toStdString();
        EXPECT_EQ(back->timeZone, zone);
        EXPECT_EQ(back->dueDateComponents, r.dueDateComponents);
    }
    r.timeZone = "Nowhere/Invented";
    const auto floating = ics::parse(ics::serialize(r, kNow));
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->timeZone.isEmpty());
}

TEST(IcsCodec, DamagedAndForeignFilesAreRefusedWithAReason)
{
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"garbage", QByteArray("\x00\xff\xfe garbage", 12)},
        {"an event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"no uid", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
        {"cut short", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTO"},
        {"two todos", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:b\r\n"
                      "END:VTODO\r\nEND:VCALENDAR\r\n"},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(ics::parse(c.text, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

TEST(IcsCodec, FileNamesFromUidsStayInTheirFolder)
{
    const struct {
        QString uid;
        bool plain;
    } cases[] = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", true},
        {"abc@example.org", true},
        {"../../etc/passwd", false},
        {"a/b", false},
        {".hidden", false},
        {"..", false},
        {QString(300, QLatin1Char('a')), false},
        {QStringLiteral("caf\u00e9"), false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString name = ics::fileNameForUid(c.uid);
        EXPECT_TRUE(name.endsWith(".ics"));
        EXPECT_FALSE(name.contains('/')) << c.uid.toStdString();
        EXPECT_FALSE(name.startsWith('.')) << c.uid.toStdString();
        EXPECT_EQ(name == c.uid + ".ics", c.plain) << c.uid.toStdString();
    }
    EXPECT_NE(ics::fileNameForUid("a/b"), ics::fileNameForUid("a/c"));
}
