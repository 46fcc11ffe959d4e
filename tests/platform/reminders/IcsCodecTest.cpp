#include "platform/reminders/Reminder.h"

#include <QTimeZone>

#include <iostream>
#include <random>

#include <gtest/gtest.h>

using namespace platform::reminders;

namespace {

// Whole seconds in UTC, because an iCalendar UTC time such as 20260301T090000Z has no smaller
// unit; a finer kNow would not compare equal after a round trip.
const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

// Mixes lines the tests read through Reminder fields, such as SUMMARY and DUE, with lines that
// only have to survive a save, such as PRIORITY and X-ALARM-EXTRA inside the alarm.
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
    // Asserted rather than expected, since the lines below index element 0.
    ASSERT_EQ(r->alarms->size(), 1u);
    EXPECT_FALSE((*r->alarms)[0].absoluteDate);
    // Offsets are in seconds and negative before the due time: -PT15M becomes -900.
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
    // The new title does not contain the old one as a substring, so a match here would mean the
    // old SUMMARY line was left beside the new one.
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
    // Comma, semicolon and line break have to be escaped in iCalendar text; unescaped, the break
    // would end the property and turn "second line" into a broken line of its own.
    r.title = "Tea, ready; \"now\"\nsecond line";
    DateComponents start{1, 2026, 3, 1, 10, 0, 0};
    DateComponents due{1, 2026, 3, 1, 10, 5, 30};
    r.startDateComponents = start;
    r.dueDateComponents = due;
    // The alarm is an instant, 09:05:30 UTC, while the due time is a wall time of 10:05:30 without
    // a zone. The two must be written differently: the trigger with a trailing Z, the due time
    // without one.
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
    EXPECT_TRUE(back->startTimeZone.isEmpty());
    // An empty zone after reading back rules out a trailing Z on DUE, which the substring check
    // above would let through.
    EXPECT_TRUE(back->dueTimeZone.isEmpty());
    ASSERT_TRUE(back->alarms);
    EXPECT_EQ(*back->alarms, *r.alarms);
}

TEST(IcsCodec, ZonedDatesCarryTheirZone)
{
    Reminder r;
    r.uid = "z";
    r.dueDateComponents = DateComponents{1, 2026, 7, 1, 8, 0, 0};
    // The same Reminder is used for both zones. UTC needs no zone definition in the file, so the
    // TZID line is expected for Berlin only.
    for (const QString& zone : {QStringLiteral("UTC"), QStringLiteral("Europe/Berlin")}) {
        r.dueTimeZone = zone;
        const QByteArray out = ics::serialize(r, kNow);
        // Readers resolve a TZID through the calendar's own definition of it.
        EXPECT_EQ(out.contains("TZID:Europe/Berlin"), zone == "Europe/Berlin") << out.constData();
        const auto back = ics::parse(out);
        ASSERT_TRUE(back) << zone.toStdString();
        EXPECT_EQ(back->dueTimeZone, zone);
        EXPECT_EQ(back->dueDateComponents, r.dueDateComponents);
    }
    // A zone name that cannot be resolved is not written: the time is saved as floating and comes
    // back with an empty zone.
    r.dueTimeZone = "Nowhere/Invented";
    const auto floating = ics::parse(ics::serialize(r, kNow));
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->dueTimeZone.isEmpty());
}

TEST(IcsCodec, DamagedAndForeignFilesAreRefusedWithAReason)
{
    // The garbage case gives its length because it starts with a zero byte, at which a plain C
    // string would end and repeat the empty case. The 12 bytes are three raw ones, eight of text
    // and the literal's own terminator.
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
        // Declared inside the loop, so a reason left by one case cannot satisfy the next.
        QString why;
        EXPECT_FALSE(ics::parse(c.text, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

TEST(IcsCodec, FileNamesFromUidsStayInTheirFolder)
{
    // plain marks uids that are used unchanged, as uid plus ".ics". The others need a substitute
    // name: they hold a slash, start with a dot, go past the 255 bytes common file systems allow
    // for a name, leave ASCII, or are empty.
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
        // This also covers the empty uid, for which simply appending the suffix would give the
        // hidden file ".ics".
        EXPECT_FALSE(name.startsWith('.')) << c.uid.toStdString();
        EXPECT_EQ(name == c.uid + ".ics", c.plain) << c.uid.toStdString();
    }
    // The substitute has to depend on the uid; one fixed fallback name would let two reminders
    // overwrite each other.
    EXPECT_NE(ics::fileNameForUid("a/b"), ics::fileNameForUid("a/c"));
}

namespace {

// body lands inside the VTODO after its UID, outside lands before it at calendar level, where a
// VTIMEZONE belongs. Both are pasted in as they are, so they must consist of whole lines ending in
// CRLF, and body must not bring a second UID.
QByteArray todo(const QByteArray& body, const QByteArray& outside = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n" + outside + "BEGIN:VTODO\r\nUID:x@host\r\n" + body
        + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()); }

// A zone under a name no zone database knows, defined in the file: UTC+5, no summer time.
const QByteArray kOwnZone = "BEGIN:VTIMEZONE\r\nTZID:My Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                            "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

} // namespace

TEST(IcsCodec, CompletionAndDatesAreReadAsOtherProgramsWriteThem)
{
    // Rows that stop after completed leave start and due empty and both zones as empty strings, so
    // they also check that no dates are made up.
    struct Case {
        const char* name;
        QByteArray text;
        bool completed;
        std::optional<QDateTime> start, due;
        QString startZone, dueZone;
    };
    // A floating time means noon wherever the test runs, so the expected instant is computed from
    // the machine's own zone instead of being written down as a constant.
    const QDateTime localNoon = QDateTime(QDate(2026, 5, 2), QTime(12, 0)).toUTC();
    // A finished task is recognised by its status, by a COMPLETED date alone or by 100 percent,
    // and a cancelled one counts as finished too. For the dates, 08:00 in New York in May is UTC-4
    // and so 12:00 UTC, and 17:00 in My Office at UTC+5 is also 12:00 UTC. That last one comes
    // back under the zone "UTC", since its own name means nothing outside the file.
    const Case cases[] = {
        {"needs action", todo("STATUS:NEEDS-ACTION\r\n"), false},
        {"in process", todo("STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"), false},
        {"completed status", todo("STATUS:COMPLETED\r\n"), true},
        {"completed date only", todo("COMPLETED:20260501T100000Z\r\n"), true},
        {"percent 100", todo("PERCENT-COMPLETE:100\r\n"), true},
        {"cancelled", todo("STATUS:CANCELLED\r\n"), true},
        {"each date its zone", todo("DTSTART;TZID=America/New_York:20260502T080000\r\nDUE:20260502T140000Z\r\n"), false,
         utc(2026, 5, 2, 12, 0), utc(2026, 5, 2, 14, 0), "America/New_York", "UTC"},
        {"floating is local wall time", todo("DUE:20260502T120000\r\n"), false, std::nullopt, localNoon, "", ""},
        {"a zone the file defines", todo("DUE;TZID=My Office:20260502T170000\r\n", kOwnZone), false, std::nullopt,
         utc(2026, 5, 2, 12, 0), "", "UTC"},
        {"a zone nobody defines is local", todo("DUE;TZID=Nowhere:20260502T120000\r\n"), false, std::nullopt, localNoon,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const auto r = ics::parse(c.text, &why);
        ASSERT_TRUE(r) << why.toStdString();
        EXPECT_EQ(r->completed, c.completed);
        // Compares instants rather than components, so a case holds whichever zone the time is
        // expressed in; a missing date gives an empty optional on both sides.
        EXPECT_EQ(instantOf(r->startDateComponents, r->startTimeZone), c.start);
        EXPECT_EQ(instantOf(r->dueDateComponents, r->dueTimeZone), c.due);
        EXPECT_EQ(r->startTimeZone, c.startZone);
        EXPECT_EQ(r->dueTimeZone, c.dueZone);
    }
}

TEST(IcsCodec, FilesThatCannotBeKeptWholeAreSkipped)
{
    // Unlike the damaged files above, most of these are well formed and contain a readable task.
    // They are refused because a single Reminder could not stand for the whole file, as with a
    // second calendar, an event next to the task or a repeating rule.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"unknown property name", todo("SUMMARY:x\r\nFOO:bar\r\n")},
        {"two calendars", todo("") + todo("")},
        {"an event beside", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\n"
                            "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
        {"repeating", todo("RRULE:FREQ=DAILY\r\n")},
        {"one of a series", todo("RECURRENCE-ID:20260501T100000Z\r\n")},
        {"over 1 MiB", todo("DESCRIPTION:" + QByteArray(1024 * 1024, 'a') + "\r\n")},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(ics::parse(c.text, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
    // The counterpart to FOO:bar: an unknown name is accepted once it has the X- prefix that
    // iCalendar reserves for extensions.
    EXPECT_TRUE(ics::parse(todo("X-FOO:bar\r\n")));
}

TEST(IcsCodec, ASaveChangesOnlyTheLinesOfWhatWasSet)
{
    const QByteArray longText(120, 'w');
    // Each line is a trap for a writer that rebuilds the file: a quoted parameter containing a
    // colon, a component of unknown type, and X-LONG folded after 67 octets instead of 75, which
    // refolding would change.
    const QByteArray original = todo("SUMMARY;LANGUAGE=de:Einkaufen\r\n"
                                     "DESCRIPTION;ALTREP=\"http://example.org/a:b\":Liste\r\n"
                                     "CATEGORIES:home,errands\r\n"
                                     "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"
                                     "DTSTART:20260501T080000Z\r\nDURATION:PT1H\r\n"
                                     "X-LONG:" + longText.left(60) + "\r\n " + longText.mid(60) + "\r\n"
                                     "BEGIN:X-SOMETHING\r\nX-IN:side\r\nEND:X-SOMETHING\r\n"
                                     "DTSTAMP:20260501T070000Z\r\n");
    auto r = ics::parse(original);
    ASSERT_TRUE(r);
    // DTSTAMP differs from kNow, so equality also shows that the stamp is left alone when no field
    // was set.
    EXPECT_EQ(ics::serialize(*r, kNow), original) << "nothing set, nothing changed";

    auto linesOf = [](const QByteArray& t) { return t.split('\n'); };
    r->title = "Einkaufen und mehr";
    const QByteArray titled = ics::serialize(*r, kNow);
    EXPECT_TRUE(titled.contains("SUMMARY;LANGUAGE=de:Einkaufen und mehr\r\n")) << titled.constData();
    QList<QByteArray> kept = linesOf(titled);
    for (const QByteArray& line : linesOf(original)) {
        // The title was set, and a real change may also renew DTSTAMP; every other original line
        // must still be there, its CR included.
        if (line.startsWith("SUMMARY") || line.startsWith("DTSTAMP"))
            continue;
        EXPECT_TRUE(kept.contains(line)) << line.constData();
    }
    // Setting the title must not put the status back to that of a fresh task.
    EXPECT_FALSE(titled.contains("NEEDS-ACTION"));

    // A due time replaces the duration, which may not stand beside it.
    r->dueDateComponents = DateComponents{1, 2026, 5, 1, 10, 0, 0};
    r->dueTimeZone = "UTC";
    // DTSTART plus DURATION ended at 09:00, the new due time is 10:00. The status was not set, so
    // it stays IN-PROCESS.
    const QByteArray due = ics::serialize(*r, kNow);
    EXPECT_TRUE(due.contains("DUE:20260501T100000Z")) << due.constData();
    EXPECT_FALSE(due.contains("DURATION"));
    EXPECT_TRUE(due.contains("STATUS:IN-PROCESS"));

    r->completed = true;
    r->completionDate = kNow;
    const auto done = ics::parse(ics::serialize(*r, kNow));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->completed);
    // The old PERCENT-COMPLETE:40 would contradict a completed task, so it is raised along with
    // the status.
    EXPECT_TRUE(ics::serialize(*r, kNow).contains("PERCENT-COMPLETE:100"));

    // A long new line is folded at 75 octets, never inside a character.
    r->title = QString(40, QChar(0x00e9));
    // The title is 80 octets in UTF-8 behind the 20 of "SUMMARY;LANGUAGE=de:". A cut at exactly 75
    // would leave 55 octets of two-byte characters and split one, so the fold has to come earlier.
    for (const QByteArray& line : linesOf(ics::serialize(*r, kNow))) {
        EXPECT_LE(line.size(), 76); // with the CR
        // Half a character decodes to the replacement character, which encodes to different bytes,
        // so a split would show up here.
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line);
    }
    EXPECT_EQ(ics::parse(ics::serialize(*r, kNow))->title, r->title);
}

TEST(IcsCodec, CompletingAStaleCopyKeepsWhatAnotherProgramChangedSince)
{
    // stale stands for a Reminder still held in memory while the file on disk has moved on.
    auto stale = ics::parse(todo("SUMMARY:Walk\r\nDUE:20260501T100000Z\r\n"));
    ASSERT_TRUE(stale);
    const QByteArray movedElsewhere = todo("SUMMARY:Walk the dog\r\nDUE:20260502T100000Z\r\nCATEGORIES:pets\r\n");
    stale->completed = true;
    stale->completionDate = kNow;
    // The third argument is the file as it is now. Only what was set on stale since it was parsed,
    // here the completion, goes into it; title and due time come from the newer file although
    // stale holds older values.
    const auto merged = ics::parse(ics::serialize(*stale, kNow, &movedElsewhere));
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->completed);
    EXPECT_EQ(merged->title, "Walk the dog");
    EXPECT_EQ(instantOf(merged->dueDateComponents, merged->dueTimeZone), utc(2026, 5, 2, 10, 0));
}

TEST(IcsCodec, OurAlarmFollowsADueTimeMovedElsewhereAndItsTextTheTitle)
{
    Reminder r;
    r.uid = "ours";
    r.title = "Tea";
    r.dueDateComponents = DateComponents{1, 2026, 5, 1, 10, 0, 0};
    r.dueTimeZone = "UTC";
    // The alarm is set to the very instant the task is due, which is the relation the rest of the
    // test depends on.
    r.alarms = std::vector<Alarm>{Alarm{utc(2026, 5, 1, 10, 0), std::nullopt}};
    QByteArray written = ics::serialize(r, kNow);
    // Another program moves the due time and knows nothing of alarms.
    written.replace("\nDUE:20260501T100000Z", "\nDUE:20260501T113000Z");
    // The leading newline in the replacement above ties it to the DUE property itself; a longer
    // name ending in DUE, like X-QUILLORY-DUE in the seeds further down, keeps the old time.
    auto read = ics::parse(written);
    ASSERT_TRUE(read);
    // Alarm and due time were both 10:00, so moving the due time to 11:30 moves the alarm to 11:30
    // as well.
    EXPECT_EQ(read->alarms->front().absoluteDate, utc(2026, 5, 1, 11, 30));
    read->title = "Green tea";
    const QByteArray saved = ics::serialize(*read, kNow);
    EXPECT_TRUE(saved.contains("TRIGGER;VALUE=DATE-TIME:20260501T113000Z")) << saved.constData();
    // The reminder has no notes, so this DESCRIPTION can only be the alarm's text.
    EXPECT_TRUE(saved.contains("DESCRIPTION:Green tea"));
    // Someone else's alarm stays where it is.
    const QByteArray foreign = todo("DUE:20260501T113000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                                    "TRIGGER;VALUE=DATE-TIME:20260501T100000Z\r\nEND:VALARM\r\n");
    // The foreign alarm has no X-QUILLORY-DUE line and keeps its 10:00, although the task is due
    // at 11:30.
    EXPECT_EQ(ics::parse(foreign)->alarms->front().absoluteDate, utc(2026, 5, 1, 10, 0));
}

// Damaged and odd files as a seeded loop of mutations of real-looking items: reading never
// crashes, and what is read writes back to a file that reads again, without a change
// writing anything.
TEST(IcsCodec, MutatedItemsNeverCrashAndReadOnesSaveSoundly)
{
    // Between them the seeds cover a named zone, a zone defined in the file, a date without time,
    // a folded line, and both absolute and relative alarms.
    const QByteArray seeds[] = {
        todo("SUMMARY;LANGUAGE=de:Einkaufen\r\nDTSTART;TZID=America/New_York:20260502T080000\r\n"
             "DUE:20260502T140000Z\r\nCATEGORIES:home,errands\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
             "DESCRIPTION:x\r\nTRIGGER;VALUE=DATE-TIME:20260502T140000Z\r\nX-QUILLORY-DUE:20260502T140000Z\r\n"
             "END:VALARM\r\n"),
        todo("DUE;TZID=My Office:20260502T170000\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"
             "DESCRIPTION:a long text that goes on and on and on and on and on and on and on and on\r\n and on\r\n",
             kOwnZone),
        todo("DUE;VALUE=DATE:20260505\r\nCOMPLETED:20260501T100000Z\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\n"
             "ACTION:AUDIO\r\nEND:VALARM\r\n"),
    };
    // Mostly fragments with a meaning in the format, so that edits reach past the first syntax
    // check. The zero byte is built by count, because as a C string it would be an empty array.
    const QByteArray pieces[] = {"\r\n", ":", ";", "=", "\"", ",", "\\", " ", "BEGIN:VTODO\r\n", "END:VALARM\r\n",
                                 "TZID=", "Z", "99999999T999999", "\xff\xfe", QByteArray(1, '\0'), "\r\n ",
                                 "RRULE:FREQ=DAILY\r\n", "DUE:", "X-", "BEGIN:VEVENT\r\n"};
    // The standard fixes the output of mt19937 for a given seed, and plain modulo avoids the
    // distributions, whose results differ between libraries. A failing round therefore fails again
    // everywhere.
    std::mt19937 random(20260501);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = seeds[round % std::size(seeds)];
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The added 1 allows a position just past the end, so pieces can be appended, and
            // keeps the divisor above zero when earlier edits have emptied the text.
            const qsizetype at = qsizetype(random() % quint32(text.size() + 1));
            switch (random() % 3) {
            case 0: text.insert(at, pieces[random() % std::size(pieces)]); break;
            case 1: text.remove(at, qsizetype(random() % 12)); break;
            default:
                // At the position just past the end there is no byte to overwrite.
                if (at < text.size())
                    text[at] = char(random() % 256);
            }
        }
        const auto r = ics::parse(text);
        if (!r)
            continue;
        ++read;
        SCOPED_TRACE(text.constData());
        EXPECT_EQ(ics::serialize(*r, kNow), text) << "an unchanged item was rewritten";
        Reminder changed = *r;
        changed.title += QStringLiteral(" (2)");
        // Flipping the flag tests both directions, finishing an open task and reopening a finished
        // one.
        changed.completed = !changed.completed;
        changed.completionDate = kNow;
        const QByteArray saved = ics::serialize(changed, kNow);
        QString why;
        const auto back = ics::parse(saved, &why);
        ASSERT_TRUE(back) << "a saved item could not be read again: " << why.toStdString();
        EXPECT_EQ(back->uid, r->uid);
        EXPECT_EQ(back->completed, changed.completed);
    }
    std::cout << read << " of 3000 mutated items were read\n";
    // Without a lower bound the loop would also pass if parse refused everything, having checked
    // nothing.
    EXPECT_GT(read, 100);
}
