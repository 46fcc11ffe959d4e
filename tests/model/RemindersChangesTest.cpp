/*
 * Adds, edits, completes, undoes, bulk-removes and reads timers through RemindersManager, on top
 * of a real EventStore that keeps its files in a temporary folder. The fixture gets access and the
 * list first, so each test starts with a usable, empty list. Changes go to the store, and a test
 * sees them by calling refetch(), which starts a fetch, lets settle() drain the store's worker and
 * the posted work, and then reads remindersArray(). All dates are offsets in seconds from a manual
 * clock, so expected values can be compared exactly.
 */
#include "model/ReminderDates.h"
#include "model/RemindersManager.h"
#include "model/RemindersManagerDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "support/ManualClockFixture.h"
#include "toolkit/TimeFormatter.h"

#include <QDir>
#include <QTemporaryDir>

#include <future>

using namespace quillory;
using namespace platform::reminders;
namespace foundation = platform::foundation;

namespace {

// One local account; the manager granted, its list made, fetches settled by hand.
class RemindersChangesTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // The sink writes to a member of the fixture, so it has to be taken out again before the
        // fixture goes. The lock lets lines arrive from another thread while a test reads them.
        m_prevOut = foundation::StandardOutput::setSink([this](const QString& l) {
            std::lock_guard lock(m_mutex);
            m_out << l;
        });
        EventStore::Options o;
        o.sources.push_back({Source{"local", "Local", Source::Type::Local}, m_dir.path() + "/local"});
        manager = std::make_unique<RemindersManager>(std::make_unique<EventStore>(std::move(o)));
        manager->requestEventStorePermission();
        // The answer to the request comes through the queues, so it is polled. The bound of 100
        // rounds keeps a grant that does not arrive from hanging the run.
        for (int i = 0; i < 100 && !manager->eventStore().hasAccess(); ++i)
            settle();
        // Dereferenced unchecked, so access must have been granted by now; without it there is no
        // list to return.
        list = *manager->reminderList();
        settle();
    }
    void TearDown() override
    {
        // The manager goes first, while the sink it may still print to is in place.
        manager.reset();
        foundation::StandardOutput::setSink(m_prevOut);
    }
    // One round: whatever was queued on the store's worker before the barrier has run, then the
    // work posted to the main thread runs. Work which that posted part queues on the worker in
    // turn needs another call.
    void settle()
    {
        std::promise<void> done;
        // The lambda holds the promise by reference, which is sound because the wait below keeps
        // this frame alive until it has run.
        manager->eventStore().barrier([&] { done.set_value(); });
        done.get_future().wait();
        clock.runPosted();
    }
    // The list as the store has it now, sorted as a fetch leaves it.
    std::vector<Reminder> refetch()
    {
        manager->fetchRemindersInList(list);
        settle();
        return manager->remindersArray();
    }
    // Offsets are seconds from the clock's present time, negative for the past. The new reminder
    // is read back from the manager at once, without waiting for a fetch.
    Reminder add(const QString& title, qint64 startOffset, qint64 dueOffset)
    {
        manager->addReminder(title, clock.now().addSecs(startOffset), clock.now().addSecs(dueOffset), true);
        return *manager->newestReminder();
    }
    QStringList out()
    {
        std::lock_guard lock(m_mutex);
        return m_out;
    }

    // Declared before the manager, so the folder is deleted after the manager is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<RemindersManager> manager;
    Calendar list;

private:
    std::mutex m_mutex;
    QStringList m_out;
    foundation::StandardOutput::Sink m_prevOut;
};

} // namespace

TEST_F(RemindersChangesTest, AddingGivesABlankTitleTheDefaultOneAndOneAlarm)
{
    // Two spaces count as blank, so the title has to become the default one for the span from now
    // to now + 3600 s.
    const Reminder r = add("  ", 0, 3600);
    const QDateTime start = clock.now(), due = clock.now().addSecs(3600);
    EXPECT_EQ(r.title, TimeFormatter::defaultTimerTitle(start, due));
    const auto stored = refetch();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].uid, r.uid);
    // The alarms are optional, so their presence is asserted before the count is read.
    ASSERT_TRUE(stored[0].alarms);
    EXPECT_EQ(stored[0].alarms->size(), 1u);
    EXPECT_EQ(reminderDueDate(stored[0]), due);
    EXPECT_EQ(add("Tea", 0, 60).title, "Tea");
}

TEST_F(RemindersChangesTest, AnEditIsUndoneToTheOldTitleAndAlarmWithNothingToRedo)
{
    const Reminder r = add("Tea", 0, 600);
    Reminder fetched = refetch().at(0);
    // QString() is a title that is present but blank, which differs from std::nullopt further
    // down, where no title is given.
    manager->editReminder(fetched, QString(), clock.now().addSecs(1200));
    auto after = refetch().at(0);
    // A blank title takes the default of the old span, then the alarm moves.
    EXPECT_EQ(after.title, TimeFormatter::defaultTimerTitle(clock.now(), clock.now().addSecs(600)));
    EXPECT_EQ(reminderDueDate(after), clock.now().addSecs(1200));
    // Closes the undo group that holds the edit. The single undo() after it must then take back
    // both the title and the alarm.
    manager->undoManager().endGrouping();
    manager->undo();
    after = refetch().at(0);
    EXPECT_EQ(after.title, "Tea");
    // Reads the alarm itself, since the due date could also come from the due-date components.
    EXPECT_EQ(after.alarms->front().absoluteDate, clock.now().addSecs(600));
    EXPECT_FALSE(manager->undoManager().canRedo());

    manager->editReminder(after, std::nullopt, clock.now().addSecs(30)); // no title: title stays
    EXPECT_EQ(refetch().at(0).title, "Tea");
}

TEST_F(RemindersChangesTest, CompletingIsUndoable)
{
    add("Tea", 0, 600);
    // Completed reminders are left out of a fetch, so the list reads as empty although undo can
    // still bring the timer back.
    manager->completeReminder(refetch().at(0));
    EXPECT_TRUE(refetch().empty());
    manager->undoManager().endGrouping();
    manager->undo();
    EXPECT_EQ(refetch().size(), 1u);
    EXPECT_FALSE(manager->undoManager().canRedo());
}

TEST_F(RemindersChangesTest, CountsAndRemovesOverdueTimers)
{
    // The start lies before the earliest due date, -8000 against -7200, so each span is positive.
    for (qint64 due : {-7200, -600, 0, 300})
        add(QString::number(due), -8000, due);
    refetch();
    EXPECT_EQ(manager->countOldReminders(), 2); // due exactly now is not old
    // The argument is an age in seconds. With 1000, the timer 7200 s overdue goes and the one 600
    // s overdue stays, leaving three of four.
    manager->removeOverdueReminders(1000);
    EXPECT_EQ(refetch().size(), 3u);
    // With 0 the one at -600 goes too. The timer due exactly now and the one at +300 remain.
    manager->removeOverdueReminders(0);
    EXPECT_EQ(refetch().size(), 2u);
}

TEST_F(RemindersChangesTest, RemovingOverdueJudgesByTheDueDateAndCommitsOnce)
{
    add("A", -8000, -600);
    // B as another program writes it: due-date components, no alarm.
    Reminder b;
    b.calendarIdentifier = list.identifier;
    b.title = "B";
    // The alarm is cleared after the due date is set, so that the due-date components are all that
    // carries the date.
    setReminderDueDate(b, clock.now().addSecs(-1200));
    b.alarms.reset();
    ASSERT_TRUE(manager->eventStore().saveReminder(b, true).ok());
    add("C", -8000, -1800);
    EXPECT_EQ(refetch().size(), 3u);
    // Overdue timers are listed latest first: A at -600, B at -1200, C at -1800. Index 1 is
    // therefore B, and this proves that it came back without an alarm.
    ASSERT_FALSE(manager->remindersArray().at(1).alarms);

    int commits = 0;
    // Registered after the adds have settled, so their reports are not counted. Naming the store
    // as the object limits the count to its own changes.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(EventStoreChangedNotification), &manager->eventStore(),
        [&](const foundation::Notification&) { ++commits; });
    manager->removeOverdueReminders(0);
    settle();
    // Three timers go in one commit; committing each by itself would have given three reports.
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(refetch().empty());
}

TEST_F(RemindersChangesTest, RemovingAllCompletesEveryTimerAndKeepsTheBlock)
{
    // One timer is still running and one is overdue, to show that the due date plays no part here.
    add("a", 0, 60);
    add("b", 0, -60);
    refetch();
    std::atomic<int> runs{0};
    manager->removeAllReminders([&] { ++runs; });
    EXPECT_TRUE(refetch().empty());
    // Checked after refetch(), so a run caused by that fetch counts as well. The exact number of
    // runs is left open.
    EXPECT_GE(runs, 1);
}

TEST_F(RemindersChangesTest, DetailsTakeAMissingStartFromTheCreationOrTheDueDate)
{
    const QDateTime now = clock.now();
    // Three different offsets, so a date taken from the wrong field shows up in the comparison.
    const QDateTime start = now.addSecs(-300), due = now.addSecs(600), created = now.addSecs(-900);
    struct Case {
        const char* name;
        bool withStart, withDue, withCreated;
        QDateTime wantStart, wantDue;
        bool logged;
    };
    // A start without a due date is not used at all: both dates fall back to now. A lone due date
    // serves as the start too, unless a creation date is there to take.
    const Case cases[] = {
        {"start and due", true, true, false, start, due, false},
        {"due only", false, true, false, due, due, true},
        {"due only, created", false, true, true, created, due, true},
        {"start only", true, false, false, now, now, true},
        {"neither", false, false, false, now, now, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VTODO\r\nUID:x@host\r\n"
                         "SUMMARY:Walk\r\n";
        // Written in UTC to whole seconds. QDateTime compares moments, so the zone of the wanted
        // values does not matter, but a fraction of a second would be lost.
        auto stamp = [](const QDateTime& d) { return d.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); };
        if (c.withStart)
            ics += "DTSTART:" + stamp(start) + "\r\n";
        if (c.withDue)
            ics += "DUE:" + stamp(due) + "\r\n";
        if (c.withCreated)
            ics += "CREATED:" + stamp(created) + "\r\n";
        ics += "END:VTODO\r\nEND:VCALENDAR\r\n";
        auto r = ics::parse(ics);
        ASSERT_TRUE(r);
        // Listed as a fetch would list it, even when it has no due date.
        manager->setRemindersArray({*r});
        // Output piles up over the cases, so a line counts for this case when the total has grown
        // past this mark.
        const int linesBefore = out().size();
        const auto details = manager->reminderDetails(0);
        EXPECT_EQ(details.title, "Walk");
        EXPECT_EQ(details.startDate, c.wantStart);
        EXPECT_EQ(details.dueDate, c.wantDue);
        EXPECT_EQ(out().size() > linesBefore && out().last().startsWith("reminder: "), c.logged);
    }
}

TEST_F(RemindersChangesTest, DetailsHideTheDefaultTitle)
{
    add("", 0, 600);
    add("Pasta", 0, 300);
    // Sorted by due date, the timer at +300 comes before the untitled one at +600, although it was
    // added second.
    refetch();
    const auto first = manager->reminderDetails(0);
    EXPECT_EQ(first.title, "Pasta");
    EXPECT_EQ(first.dueDate, clock.now().addSecs(300));
    EXPECT_EQ(manager->reminderDetails(1).title, "");
    EXPECT_EQ(manager->reminderDetails(7).title, ""); // stale index: nothing, no crash
}

TEST_F(RemindersChangesTest, TheNewestTimerCanBeRetitledOrCancelled)
{
    manager->editNewestReminder("x", std::nullopt); // none yet: nothing happens
    EXPECT_TRUE(refetch().empty());
    add("Tea", 0, 600);
    // Unlike editReminder(), which turns a blank title into the default one, this keeps the empty
    // string.
    manager->editNewestReminder("", clock.now().addSecs(900));
    auto stored = refetch();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, ""); // exactly as given
    EXPECT_EQ(reminderDueDate(stored[0]), clock.now().addSecs(900));
    manager->cancelNewestReminder();
    EXPECT_TRUE(refetch().empty());
    // A completed reminder would be missing from the fetch too, so the list's folder is searched
    // to show that the file itself is gone.
    EXPECT_TRUE(QDir(m_dir.path() + "/local/" + list.identifier).entryList({"*.ics"}).isEmpty());
}
