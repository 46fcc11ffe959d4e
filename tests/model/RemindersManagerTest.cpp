/*
 * Checks how RemindersManager asks for access, reloads after store changes, and finds, creates or
 * moves the list titled "Quillory". Real folders stand for a local and a synced account, and tests
 * put lists in them as another program would. The usual order is makeManager(), list folders,
 * grant(), then reminderList() and settle(), because the manager reads its options when made and a
 * move goes on behind the call. Later tests replace the disk writes to make a move fail or stop
 * half-way. Counters in the fixture add up, so a test that loops over cases resets or offsets
 * them.
 */
#include "model/ReminderDates.h"
#include "model/RemindersManager.h"
#include "model/RemindersManagerDelegate.h"

#include "RefusingWrites.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "support/ManualClockFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace quillory;
using namespace platform::reminders;
namespace foundation = platform::foundation;

namespace {

// Gives a fixed answer and counts the questions. The counter is not owned and must outlive the
// store that holds this authority.
class CountingAuthority final : public AccessAuthority {
public:
    CountingAuthority(Answer answer, std::atomic<int>* asked) : m_answer(std::move(answer)), m_asked(asked) {}
    Answer decide() override
    {
        ++*m_asked;
        return m_answer;
    }

private:
    Answer m_answer;
    std::atomic<int>* m_asked;
};

// Counts the three calls by kind. The counters are atomic so that they may be read while the
// store's worker is busy.
struct RecordingDelegate : RemindersManagerDelegate {
    std::atomic<int> fetched{0}, granted{0}, refused{0};
    void remindersManagerDidFetchReminders(RemindersManager&) override { ++fetched; }
    void remindersManagerDidNotGetPermission(RemindersManager&) override { ++refused; }
    void remindersManagerDidGetPermission(RemindersManager&) override { ++granted; }
};

// Two accounts in temporary folders: one local, one a sync tool keeps.
class RemindersManagerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // Both sinks go through record(), which takes the lock, so lines may come from different
        // threads.
        m_prevLog = foundation::SystemLog::setSink([this](const QString& l) { record(m_log, l); });
        m_prevOut = foundation::StandardOutput::setSink([this](const QString& l) { record(m_out, l); });
    }
    void TearDown() override
    {
        // Ended while its delegate and both sinks are still in place, since work that finishes now
        // may still use them.
        manager.reset();
        foundation::SystemLog::setSink(m_prevLog);
        foundation::StandardOutput::setSink(m_prevOut);
    }

    QString localPath() const { return m_dir.path() + "/local"; }
    QString syncedPath() const { return m_dir.path() + "/synced"; }

    // The local account is added before the synced one. A manager from an earlier call is
    // destroyed once the new one is built.
    void makeManager(bool withSynced = true, bool withLocal = true,
                     AccessAuthority::Answer answer = {true, std::nullopt})
    {
        EventStore::Options o;
        if (withLocal)
            o.sources.push_back({Source{"local", "Local", Source::Type::Local}, localPath()});
        if (withSynced)
            o.sources.push_back({Source{"synced", "Shared", Source::Type::Synced}, syncedPath()});
        // Read here and not later, so a test sets defaultCalendar before it calls this. An empty
        // string stands for no default list.
        o.defaultCalendarIdentifier = defaultCalendar;
        o.authority = std::make_unique<CountingAuthority>(answer, &asked);
        manager = std::make_unique<RemindersManager>(std::make_unique<EventStore>(std::move(o)));
        manager->setDelegate(&delegate);
    }

    // A case of a table starts over: empty folders, a new manager asking for access anew.
    void startOver(const QString& defaultList, bool withSynced = true, bool withLocal = true)
    {
        // Both folders are emptied before the new manager is made, so lists for a case have to be
        // added after this call.
        QDir(localPath()).removeRecursively();
        QDir(syncedPath()).removeRecursively();
        defaultCalendar = defaultList;
        // grant() asserts a count of exactly one, which a leftover from the previous case would
        // break.
        delegate.granted = 0;
        makeManager(withSynced, withLocal);
    }

    // Waits for everything queued on the store's worker so far, twice over for chained work.
    void settle()
    {
        // Work on the worker can post to the main thread and that can queue more on the worker, so
        // a single pass could stop half-way along such a chain.
        for (int i = 0; i < 3; ++i) {
            std::promise<void> done;
            manager->eventStore().barrier([&] { done.set_value(); });
            done.get_future().wait();
            clock.runPosted();
        }
    }

    void grant()
    {
        // Must come before the request: the manager looks at this wish when the answer arrives,
        // and setting it afterwards starts no observing.
        manager->setReloadDataImmediatelyUponChange(true);
        manager->requestEventStorePermission();
        settle();
        // A failed assertion ends this helper but not the test that called it.
        ASSERT_EQ(delegate.granted, 1);
    }

    // A list folder made as another program would.
    QString addList(const QString& root, const QString& folder, const QString& title)
    {
        EXPECT_TRUE(QDir().mkpath(root + "/" + folder));
        // The folder's name becomes the list's identifier, and this file holds the title it is
        // found by.
        QFile f(root + "/" + folder + "/displayname");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(title.toUtf8());
        return folder;
    }

    // Saves straight into the store, past the manager, so that the manager learns of it as it
    // would of an outside change. Without a due date neither a date nor an alarm is set.
    void addReminder(const QString& list, const QString& title, std::optional<QDateTime> due, bool completed = false)
    {
        Reminder r;
        r.calendarIdentifier = list;
        r.title = title;
        if (due)
            setReminderDueDate(r, *due);
        r.completed = completed;
        ASSERT_TRUE(manager->eventStore().saveReminder(r, true).ok());
    }

    // The titles in the manager's own order, so that one comparison checks both content and
    // sorting.
    QStringList titles()
    {
        QStringList out;
        for (const Reminder& r : manager->remindersArray())
            out << r.title;
        return out;
    }

    QStringList log() { return snapshot(m_log); }
    QStringList out() { return snapshot(m_out); }

    QTemporaryDir m_dir;
    QString defaultCalendar;
    std::atomic<int> asked{0};
    RecordingDelegate delegate;
    std::unique_ptr<RemindersManager> manager;

private:
    void record(QStringList& into, const QString& line)
    {
        std::lock_guard lock(m_mutex);
        into << line;
    }
    // The copy is made while the lock is held, so the caller gets a list that later lines cannot
    // change.
    QStringList snapshot(const QStringList& from)
    {
        std::lock_guard lock(m_mutex);
        return from;
    }
    // Guards both lists of lines below.
    std::mutex m_mutex;
    QStringList m_log, m_out;
    foundation::SystemLog::Sink m_prevLog;
    foundation::StandardOutput::Sink m_prevOut;
};

} // namespace

TEST_F(RemindersManagerTest, AsksOnceAndNeverBeforeBeingTold)
{
    makeManager();
    EXPECT_EQ(manager->reminderListName(), "Quillory");
    EXPECT_TRUE(manager->remindersArray().empty());
    settle();
    EXPECT_EQ(asked, 0);
    // The folder is absent because the store touches no disk before it is told to ask.
    EXPECT_FALSE(QFileInfo::exists(localPath()));
    manager->requestEventStorePermission();
    manager->requestEventStorePermission(); // before the answer
    settle();
    manager->requestEventStorePermission(); // after it
    settle();
    // Three requests, one question: repeating the call is harmless both while the answer is
    // pending and after it.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(delegate.granted, 1);
    EXPECT_EQ(delegate.refused, 0);
}

TEST_F(RemindersManagerTest, ARefusalOrAnErrorIsToldAndTheErrorPrinted)
{
    struct Case {
        const char* name;
        bool granted;
        int code; // 0: no error
        const char* message;
        QStringList printed;
    };
    // The middle case matters most: an error outweighs the grant, so it is reported as a refusal.
    const Case cases[] = {
        {"refused", false, 0, "", {}},
        {"granted with an error", true, 1, "No way", {"No way"}},
        {"refused with an error", false, 2, "Denied", {"Denied"}},
    };
    for (const auto& c : cases) {
        delegate.refused = 0;
        delegate.granted = 0;
        AccessAuthority::Answer answer;
        answer.granted = c.granted;
        // With code 0 the error stays unset, and then nothing may be printed.
        if (c.code != 0)
            answer.error = platform::Error::make("d", c.code, c.message);
        makeManager(true, true, answer);
        // The printed lines add up over the cases, so each one looks only at those after this
        // point.
        const int before = out().size();
        manager->requestEventStorePermission();
        settle();
        EXPECT_EQ(delegate.refused, 1) << c.name;
        EXPECT_EQ(delegate.granted, 0) << c.name;
        EXPECT_EQ(out().mid(before), c.printed) << c.name;
        // Without access there is no list, and callers get an empty optional.
        EXPECT_FALSE(manager->reminderList()) << c.name;
    }
}

TEST_F(RemindersManagerTest, WithoutAGrantedWishToReloadOutsideChangesAreNotFetched)
{
    makeManager();
    manager->requestEventStorePermission(); // reloadDataImmediatelyUponChange still false
    settle();
    manager->setReloadDataImmediatelyUponChange(true); // too late: no observer now
    const auto list = manager->reminderList();
    ASSERT_TRUE(list);
    // Committed and settled, so a manager that observed the store would have fetched it by the
    // check.
    addReminder(list->identifier, "t", clock.now().addSecs(60));
    settle();
    EXPECT_EQ(delegate.fetched, 0);
    EXPECT_TRUE(manager->remindersArray().empty());
}

TEST_F(RemindersManagerTest, StoreChangesReloadTheSortedTimers)
{
    makeManager();
    grant();
    const auto list = manager->reminderList();
    ASSERT_TRUE(list);
    const QDateTime now = clock.now();
    // Added out of order on purpose, so the result cannot match by the order of insertion.
    addReminder(list->identifier, "+1h", now.addSecs(3600));
    addReminder(list->identifier, "-2h", now.addSecs(-7200));
    addReminder(list->identifier, "+5m", now.addSecs(300));
    addReminder(list->identifier, "-10m", now.addSecs(-600));
    addReminder(list->identifier, "done", now.addSecs(100), true);
    addReminder(list->identifier, "no due date", std::nullopt);
    settle();
    EXPECT_GE(delegate.fetched, 1);
    // Running timers come first, soonest at the front: +300 s, then +3600 s. Overdue ones follow,
    // latest first: -600 s, then -7200 s. The completed one and the one without a due date are
    // left out.
    EXPECT_EQ(titles(), (QStringList{"+5m", "+1h", "-10m", "-2h"}));
}

TEST_F(RemindersManagerTest, TheCompletionBlockRunsAfterEveryStoringFetch)
{
    makeManager();
    grant();
    const auto list = manager->reminderList();
    ASSERT_TRUE(list);
    settle(); // the new list's own change report
    std::atomic<int> runs{0};
    // Set once and kept: the direct fetch and the reload each run it, which makes two.
    manager->setReloadCompletionBlock([&] { ++runs; });
    manager->fetchRemindersInList(*list);
    settle();
    manager->reloadReminders();
    settle();
    EXPECT_EQ(runs, 2);

    // A fetch that brings no result (the folders went away) changes nothing.
    addReminder(list->identifier, "kept", clock.now().addSecs(60));
    settle();
    ASSERT_EQ(titles(), QStringList{"kept"});
    // Taken after everything has settled, so any later increase must come from the fetch below.
    const int fetched = delegate.fetched;
    const int ran = runs;
    // With both account folders gone the fetch has nothing to read. The manager must keep its old
    // timers and call neither the delegate nor the block.
    ASSERT_TRUE(QDir(localPath()).removeRecursively());
    ASSERT_TRUE(QDir(syncedPath()).removeRecursively());
    manager->fetchRemindersInList(*list);
    settle();
    EXPECT_EQ(titles(), QStringList{"kept"});
    EXPECT_EQ(delegate.fetched, fetched);
    EXPECT_EQ(runs, ran);
}

TEST_F(RemindersManagerTest, FindsTheListByItsExactTitle)
{
    makeManager(false);
    // Differs from the wanted title in one capital letter, so a search that ignored case could
    // pick it.
    addList(localPath(), "a", "quillory");
    addList(localPath(), "b", "Quillory");
    grant();
    const auto list = manager->reminderList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->identifier, "b");
    EXPECT_TRUE(log().filter("stored locally").isEmpty()); // every account is local
    // Still the two made above, so no third list was created.
    EXPECT_EQ(manager->reminderListsArray().size(), 2u);
}

TEST_F(RemindersManagerTest, ASyncedListIsUsedAsItIs)
{
    makeManager();
    addList(syncedPath(), "s", "Quillory");
    addList(localPath(), "l", "Other");
    grant();
    // Asked twice to show that the answer is stable and the first call moves nothing.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(manager->reminderList()->identifier, "s");
    settle();
    EXPECT_EQ(manager->reminderListsArray().size(), 2u);
}

TEST_F(RemindersManagerTest, ALocalListStaysWhileNewRemindersGoLocallyAndSaysSoEachTime)
{
    // The default list is the local one, so new reminders go to the local account and there is no
    // synced place to move to.
    defaultCalendar = "l";
    makeManager();
    addList(localPath(), "l", "Quillory");
    grant();
    EXPECT_EQ(manager->reminderList()->identifier, "l");
    EXPECT_EQ(manager->reminderList()->identifier, "l");
    // Two calls, two lines: the message is not held back after the first time.
    EXPECT_EQ(log().filter("Reminders are not synchronised over iCloud but stored locally.").size(), 2);
}

TEST_F(RemindersManagerTest, ALocalListMovesIntoTheSyncedAccountOfNewReminders)
{
    const struct {
        const char* name;
        bool targetExists;
    } cases[] = {{"into a new list", false}, {"into the existing one", true}};
    for (const auto& c : cases) {
        // The default list lies in the synced account. That is what makes a local "Quillory" list
        // move there.
        startOver("inbox");
        addList(syncedPath(), "inbox", "Inbox");
        if (c.targetExists)
            addList(syncedPath(), "target", "Quillory");
        addList(localPath(), "l", "Quillory");
        grant();
        // Saved before the list is first asked for, because the call to reminderList() below
        // starts the move.
        addReminder("l", "open", clock.now().addSecs(60));
        addReminder("l", "done", clock.now().addSecs(-60), true);

        // Returns the target list straight away, while the reminders are moved on the store's
        // worker and need settle() to arrive.
        const auto target = manager->reminderList();
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ(target->sourceIdentifier, "synced") << c.name;
        // When a list with the title is already there, the reminders must join it and no second
        // one may be made.
        if (c.targetExists) {
            EXPECT_EQ(target->identifier, "target") << c.name;
        }
        settle();
        // The local folder goes once its reminders have been moved.
        EXPECT_FALSE(QFileInfo::exists(localPath() + "/l")) << c.name;
        manager->fetchRemindersInList(*target);
        settle();
        // The completed reminder does not appear, because a fetch leaves out completed ones.
        EXPECT_EQ(titles(), QStringList{"open"}) << c.name;
        // The local list is gone, so this call finds the synced one directly and starts no further
        // move.
        EXPECT_EQ(manager->reminderList()->identifier, target->identifier) << c.name;
    }
}

namespace {
using modeltest::RefusingWrites;
} // namespace

// The two cases stop the move at different points: at the making of the new list and at the saving
// of the reminders into it. In both, the local files must be as they were.
TEST_F(RemindersManagerTest, AMoveThatFailsAnywhereKeepsTheLocalListAndItsReminders)
{
    const struct {
        const char* name;
        QByteArray refused; // what the disk refuses during the move
    } cases[] = {
        {"the target cannot be made", "Quillory"},
        {"the commit of the moved reminders fails", "SUMMARY:open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver("inbox");
        addList(syncedPath(), "inbox", "Inbox");
        addList(localPath(), "l", "Quillory");
        grant();
        addReminder("l", "open", clock.now().addSecs(60));
        const QStringList before = QDir(localPath() + "/l").entryList({"*.ics"});
        ASSERT_EQ(before.size(), 1);
        // Read before writes are refused, as the reference for a comparison byte by byte.
        const QByteArray text = [&] {
            QFile f(localPath() + "/l/" + before[0]);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        RefusingWrites disk(c.refused);
        // Put in place after the set-up, whose own writes contain the same texts and have to
        // succeed.
        auto* previous = foundation::setFileWrites(&disk);
        manager->reminderList();
        // The move writes on the worker, so it has to finish before the old writer is put back;
        // otherwise its writes might succeed.
        settle();
        foundation::setFileWrites(previous);
        QFile f(localPath() + "/l/" + before[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the local reminder is gone";
        EXPECT_EQ(f.readAll(), text);
        EXPECT_TRUE(QFileInfo::exists(localPath() + "/l/displayname"));
    }
}

// Holds the first write that carries `marker` until released: a move caught half-way.
class HeldWrites final : public foundation::FileWrites {
public:
    explicit HeldWrites(QByteArray marker) : m_marker(std::move(marker)) {}
    // Runs on the thread that does the writing, so holding a write here also stops everything
    // queued behind it on that thread.
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        // fromRawData() wraps the caller's buffer without a copy, which is enough as it is used
        // just within this call.
        if (QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size)).contains(m_marker)) {
            std::unique_lock lock(m_mutex);
            // A later write with the same marker passes straight through, because m_held stays
            // true once set.
            if (!m_held) {
                m_held = true;
                m_changed.notify_all();
                // Waiting gives up the mutex, so release() can take it. The predicate covers false
                // wake-ups.
                m_changed.wait(lock, [&] { return m_released; });
            }
        }
        return FileWrites::write(fd, data, size);
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        // A write that does not come makes this return false after 20 seconds instead of blocking
        // for good.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    QByteArray m_marker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are guarded by m_mutex and go from false to true once, so an object serves for a
    // single hold.
    bool m_held = false;
    bool m_released = false;
};

// The worker is stopped in the middle of writing a moved reminder while the main thread destroys
// the manager. Destruction has to wait for the move, or reminders could be left split between the
// two lists.
TEST_F(RemindersManagerTest, AManagerThatGoesDuringAMoveLetsTheMoveFinishFirst)
{
    defaultCalendar = "inbox";
    makeManager();
    addList(syncedPath(), "inbox", "Inbox");
    addList(localPath(), "l", "Quillory");
    grant();
    addReminder("l", "open", clock.now().addSecs(60));

    HeldWrites disk("SUMMARY:open");
    auto* previous = foundation::setFileWrites(&disk);
    const auto target = manager->reminderList(); // the move's completion writes on the worker
    ASSERT_TRUE(target);
    // Makes sure that the move is really under way; otherwise the manager might go before it began
    // and the test would prove nothing.
    ASSERT_TRUE(disk.waitUntilHeld());
    // The completion is past its check when the manager goes; it goes on once released.
    std::thread releaser([&] {
        // The pause gives the main thread time to enter reset() while the write is still held. A
        // second thread must release it, as the main one may be blocked there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        disk.release();
    });
    manager.reset();
    // Joined before the old writer returns, as the thread uses the disk object of this frame.
    releaser.join();
    foundation::setFileWrites(previous);

    // No settle() is possible without a manager, so the folders must already be in their final
    // state when reset() returns.
    EXPECT_FALSE(QFileInfo::exists(localPath() + "/l")) << "the move did not finish";
    const QStringList moved = QDir(syncedPath() + "/" + target->identifier).entryList({"*.ics"});
    ASSERT_EQ(moved.size(), 1);
    QFile f(syncedPath() + "/" + target->identifier + "/" + moved[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("SUMMARY:open"));
}

TEST_F(RemindersManagerTest, ANewListGoesToTheDefaultAccountElseTheFirstLocalOneElseTheRoot)
{
    const struct {
        const char* name;
        bool synced, local;
        QString defaultList;
        std::optional<QString> source;
    } cases[] = {
        {"default account synced", true, true, "inbox", QString("synced")},
        {"no default list", true, true, "", QString("local")},
        // A root the sync tool keeps, still empty: no default list, and the root is ours.
        {"only a synced account, no default", true, false, "", QString("synced")},
    };
    // With "inbox" as default the new list follows it into the synced account. With no default the
    // local account is taken, and if there is none, the synced root.
    for (const auto& c : cases) {
        startOver(c.defaultList, c.synced, c.local);
        // The default list has to exist on disk, or its identifier would lead to no account.
        if (!c.defaultList.isEmpty())
            addList(syncedPath(), c.defaultList, "Inbox");
        grant();
        const auto list = manager->reminderList();
        ASSERT_EQ(list.has_value(), c.source.has_value()) << c.name;
        if (list) {
            EXPECT_EQ(list->sourceIdentifier, *c.source) << c.name;
            EXPECT_EQ(list->title, "Quillory") << c.name;
            EXPECT_EQ(manager->reminderList()->identifier, list->identifier) << c.name; // found, not made again
        }
    }
}

TEST_F(RemindersManagerTest, ADeadManagerIgnoresLateAnswers)
{
    makeManager();
    manager->setReloadDataImmediatelyUponChange(true);
    manager->requestEventStorePermission();
    // Destroyed without settling, so the answer may come before, during or after this line.
    manager.reset(); // the answer may still be queued
    // Zero and one are both right, depending on how far the answer had got. What counts is that a
    // late one neither crashes nor is told twice.
    EXPECT_LE(delegate.granted, 1);
}
