/*
 * Drives an EventStore against real folders in a temporary directory and checks both what it
 * answers and the bytes it leaves on the disk. The fixture builds a store over a local and a
 * synced root and gathers the log lines written meanwhile. Most tests first ask for access, since
 * a store without a grant neither reads nor writes, then make a list, save reminders and compare a
 * fetch with the files. An access request needs posted main-queue work to be run by the fixture's
 * clock, while a fetch is simply waited for. A save or removal with a false last argument stays
 * pending until commit() writes it or reset() drops it.
 */
#include "platform/reminders/EventStore.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "support/FailingDevice.h"
#include "support/ManualClockFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <future>

#include <unistd.h>
#include <map>
#include <thread>

using namespace platform;
using namespace platform::reminders;
using testsupport::FailingDevice;

namespace {

// Gives the same prepared answer each time it is asked, so a test can play a refusal, or a grant
// that comes with an error.
class ScriptedAuthority final : public AccessAuthority {
public:
    explicit ScriptedAuthority(Answer answer) : m_answer(std::move(answer)) {}
    Answer decide() override { return m_answer; }

private:
    Answer m_answer;
};

// A missing file and an empty one both give empty bytes. Where that difference matters, the tests
// check the file's existence separately.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open marks the test as failed but returns only from this helper; the caller goes on.
// The QFile closes at the end of the scope, so the bytes are readable by others once this returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets its own fixture object, and with it a fresh temporary folder and an empty log.
// The sink can be called from other threads than the test's, so m_log is touched only under
// m_logMutex. The stores are locals of the test bodies and are destroyed before TearDown() puts
// the previous sink back.
class EventStoreTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // The sink captures this fixture, so it must not stay installed after the fixture is gone;
        // the previous one is kept for TearDown() to restore.
        m_previousLog = foundation::SystemLog::setSink([this](const QString& line) {
            std::lock_guard lock(m_logMutex);
            m_log << line;
        });
    }
    void TearDown() override { foundation::SystemLog::setSink(m_previousLog); }

    // Builds the store without making any folder. The local source goes in first and the synced
    // one second, an order that sources() is later expected to keep. Without an answer no
    // authority is set, and the tests that do so expect access to be granted.
    std::unique_ptr<EventStore> makeStore(std::optional<AccessAuthority::Answer> answer = std::nullopt)
    {
        EventStore::Options o;
        o.sources.push_back({Source{"local", "On this computer", Source::Type::Local}, root()});
        o.sources.push_back({Source{"synced", "Shared", Source::Type::Synced}, m_dir.path() + "/synced"});
        // Read once, here: a test that wants a named default list must set m_defaultCalendar
        // before it calls makeStore().
        o.defaultCalendarIdentifier = m_defaultCalendar;
        if (answer)
            o.authority = std::make_unique<ScriptedAuthority>(*answer);
        return std::make_unique<EventStore>(std::move(o));
    }

    // Keeps only the yes or no; a test that also needs to know whether an error came uses ask().
    bool grant(EventStore& store) { return ask(store).first; }

    // The authority is asked on main, on a later turn; the answer comes on the worker.
    template <typename T>
    T await(std::future<T> future)
    {
        // The wait is cut into 1 ms slices so that posted main-queue work runs between them on
        // this thread. Blocking on get() at once would hang: the question to the authority would
        // stay in the queue, and no answer could follow.
        while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            clock.runPosted();
        return future.get();
    }
    std::pair<bool, bool> ask(EventStore& store)
    {
        // The callback holds its own share of the promise, so the promise stays alive while the
        // worker is still inside set_value(), even if this function has already returned with the
        // result.
        auto answered = std::make_shared<std::promise<std::pair<bool, bool>>>();
        store.requestAccess([answered](bool granted, std::optional<Error> e) { answered->set_value({granted, bool(e)}); });
        return await(answered->get_future());
    }

    // Blocks without running the clock, so it relies on a fetch finishing without any turn of the
    // main queue. An absent result means the fetch failed; an empty vector means it worked and
    // nothing matched.
    std::optional<std::vector<Reminder>> fetch(EventStore& store, ReminderPredicate p)
    {
        std::promise<std::optional<std::vector<Reminder>>> done;
        store.fetchIncompleteReminders(std::move(p), [&](auto r) { done.set_value(std::move(r)); });
        return done.get_future().get();
    }

    // Commits at once, so the list's folder exists when this returns. The checks are EXPECT and
    // not ASSERT because a fatal assertion can't be used in a function that returns a value.
    Calendar makeList(EventStore& store, const QString& title)
    {
        auto c = store.createCalendar(title, "local");
        EXPECT_TRUE(c.ok());
        EXPECT_TRUE(store.saveCalendar(c.value(), true).ok());
        return c.value();
    }

    // Leaves the uid empty. saveReminder() fills it in on the caller's object, even for a pending
    // save, so the file name can be worked out before the commit. Tests that need a known name set
    // the uid first.
    static Reminder reminderIn(const Calendar& list, const QString& title, std::optional<DateComponents> due = {})
    {
        Reminder r;
        r.calendarIdentifier = list.identifier;
        r.title = title;
        r.dueDateComponents = due;
        return r;
    }

    // Returns a copy taken under the lock, so the caller can filter it while other threads go on
    // logging.
    QStringList log()
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    QString root() const { return m_dir.path() + "/reminders"; }

    QTemporaryDir m_dir;
    QString m_defaultCalendar;

private:
    foundation::SystemLog::Sink m_previousLog;
    std::mutex m_logMutex;
    QStringList m_log;
};

} // namespace

TEST_F(EventStoreTest, CreationTouchesNothingAndWithoutAGrantNothingIsReadOrWritten)
{
    const struct {
        const char* name;
        std::optional<AccessAuthority::Answer> answer;
        bool ask;
    } cases[] = {
        {"never asked", std::nullopt, false},
        {"refused", AccessAuthority::Answer{false, std::nullopt}, true},
        {"granted with an error", AccessAuthority::Answer{true, Error::make("x", 1, "broken")}, true},
    };
    // Each case takes another way to end up without access. The last one shows that a grant
    // accompanied by an error counts as a refusal. The folder is looked for before and after the
    // calls, so a call that fails but still makes the folder is caught too.
    for (const auto& c : cases) {
        auto store = makeStore(c.answer);
        EXPECT_FALSE(QFileInfo::exists(root())) << c.name;
        if (c.ask) {
            EXPECT_FALSE(grant(*store)) << c.name;
        }
        EXPECT_FALSE(store->hasAccess()) << c.name;
        EXPECT_TRUE(store->calendars().empty()) << c.name;
        EXPECT_TRUE(store->sources().empty()) << c.name;
        EXPECT_FALSE(fetch(*store, {{"x"}, {}, {}})) << c.name;
        Reminder r;
        r.calendarIdentifier = "x";
        EXPECT_FALSE(store->saveReminder(r, true).ok()) << c.name;
        EXPECT_FALSE(store->createCalendar("t", "local").ok()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(root())) << c.name;
    }
}

TEST_F(EventStoreTest, CompletionsRunOnTheWorkerNeverInsideTheCall)
{
    auto store = makeStore();
    std::atomic<bool> returned{false};
    std::promise<std::pair<bool, bool>> seen;
    store->requestAccess([&](bool, std::optional<Error>) {
        seen.set_value({foundation::MainQueue::isMainThread(), returned.load()});
    });
    // The authority is asked on a later main turn, and such a turn comes only in await() below.
    // The flag is therefore set before the callback can run, unless the store calls it inside
    // requestAccess(), which is what this test would catch.
    returned = true;
    const auto [onMain, afterReturn] = await(seen.get_future());
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(afterReturn);
}

TEST_F(EventStoreTest, ListsAndRemindersRoundTripThroughTheFolder)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "Quillory");
    const auto calendars = store->calendars();
    ASSERT_EQ(calendars.size(), 1u);
    EXPECT_EQ(calendars[0].title, "Quillory");
    // The folder is named by the list's identifier, and the title stands alone in a file beside
    // the items, with no line end.
    EXPECT_EQ(readAll(root() + "/" + list.identifier + "/displayname"), "Quillory");

    Reminder r = reminderIn(list, "Tea", DateComponents{1, 2026, 3, 1, 10, 5, 0});
    ASSERT_TRUE(store->saveReminder(r, true).ok());
    ASSERT_FALSE(r.uid.isEmpty());
    EXPECT_TRUE(QFile::exists(root() + "/" + list.identifier + "/" + r.uid + ".ics"));

    auto fetched = fetch(*store, {{list.identifier}, {}, {}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->size(), 1u);
    EXPECT_EQ((*fetched)[0].uid, r.uid);
    EXPECT_EQ((*fetched)[0].title, "Tea");
    EXPECT_EQ((*fetched)[0].calendarIdentifier, list.identifier);

    // Starts from the fetched copy, not from r, so the edit carries along what the store noted
    // when it read the file.
    Reminder done = (*fetched)[0];
    done.completed = true;
    ASSERT_TRUE(store->saveReminder(done, true).ok());
    fetched = fetch(*store, {{list.identifier}, {}, {}});
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->empty()); // present but empty, not absent
    // Completing only takes the reminder out of the incomplete fetch; a lookup by identifier still
    // finds it until it is removed.
    EXPECT_TRUE(store->reminderWithIdentifier(r.uid)->completed);

    ASSERT_TRUE(store->removeReminder(*store->reminderWithIdentifier(r.uid), true).ok());
    EXPECT_FALSE(store->reminderWithIdentifier(r.uid));
    EXPECT_FALSE(fetch(*store, {{}, {}, {}})); // no list is a failure
}

TEST_F(EventStoreTest, DueRangeFiltersByTheDueDate)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QTimeZone berlin("Europe/Berlin");
    // The three dated reminders and the undated one are saved as pending and reach the folder in
    // the single commit below.
    for (int hour : {8, 9, 10}) {
        Reminder r = reminderIn(list, QString::number(hour), DateComponents{1, 2026, 3, 1, hour, 0, 0});
        ASSERT_TRUE(store->saveReminder(r, false).ok());
    }
    Reminder undated = reminderIn(list, "undated");
    ASSERT_TRUE(store->saveReminder(undated, false).ok());
    ASSERT_TRUE(store->commit().ok());

    auto at = [&](int h) { return QDateTime(QDate(2026, 3, 1), QTime(h, 0), berlin); };
    // The range includes its start and excludes its end: from 8 to 10 gives 8 and 9, and an end at
    // 9 gives 8 alone. A reminder without a due date comes back only when neither bound is set.
    const struct {
        std::optional<QDateTime> from, to;
        QStringList titles;
    } cases[] = {
        {{}, {}, {"10", "8", "9", "undated"}},
        {at(9), {}, {"10", "9"}},
        {{}, at(9), {"8"}},
        {at(8), at(10), {"8", "9"}},
        {at(11), {}, {}},
    };
    for (const auto& c : cases) {
        auto fetched = fetch(*store, {{list.identifier}, c.from, c.to});
        ASSERT_TRUE(fetched);
        QStringList titles;
        for (const Reminder& r : *fetched)
            titles << r.title;
        // The test asks only which reminders match, not in what order. The sort is by text, which
        // is why "10" stands before "8" in the expected lists.
        titles.sort();
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(EventStoreTest, PendingChangesWaitForCommitAndResetDropsThem)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    Reminder a = reminderIn(list, "a");
    ASSERT_TRUE(store->saveReminder(a, false).ok());
    // The uid is already known here although nothing has been written, because the pending save
    // assigned it.
    const QString path = root() + "/" + list.identifier + "/" + a.uid + ".ics";
    EXPECT_FALSE(QFile::exists(path));
    store->reset();
    // After reset() there is nothing left to commit, and an empty commit counts as a success. The
    // same reminder object can then be saved again, and this time its file appears.
    EXPECT_TRUE(store->commit().ok());
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(store->saveReminder(a, false).ok());
    ASSERT_TRUE(store->commit().ok());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(EventStoreTest, ForeignAndDamagedFilesAreSkippedOnceInTheLogAndNeverRewritten)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    // Cut off in the middle of the component's opening line, so it can't be parsed. The event
    // below is complete but holds no VTODO.
    const QByteArray damaged = "BEGIN:VCALENDAR\r\nBEGIN:VTO";
    const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    writeFile(dir + "damaged.ics", damaged);
    writeFile(dir + "event.ics", event);
    Reminder ok = reminderIn(list, "fine");
    ASSERT_TRUE(store->saveReminder(ok, true).ok());

    // The second pass reads the same folder again, so a store that logged its skips on each read
    // would show two lines per file below.
    for (int pass = 0; pass < 2; ++pass) {
        auto fetched = fetch(*store, {{list.identifier}, {}, {}});
        ASSERT_TRUE(fetched);
        ASSERT_EQ(fetched->size(), 1u);
        EXPECT_EQ((*fetched)[0].title, "fine");
    }
    EXPECT_EQ(log().filter("damaged.ics").size(), 1);
    EXPECT_EQ(log().filter("event.ics").size(), 1);
    // Writes once more into the same folder, to show that saving a neighbour leaves the two
    // skipped files as they were.
    ok.title = "edited";
    ASSERT_TRUE(store->saveReminder(ok, true).ok());
    EXPECT_EQ(readAll(dir + "damaged.ics"), damaged);
    EXPECT_EQ(readAll(dir + "event.ics"), event);
}

TEST_F(EventStoreTest, EditingAForeignItemKeepsItsFileAndWhatOthersAddedSince)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString path = root() + "/" + list.identifier + "/from-phone.ics";
    // The file name has nothing to do with the UID, so a save can hit the right file only by
    // remembering where the item was read.
    writeFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VTODO\r\nUID:../../evil\r\n"
                    "SUMMARY:old\r\nX-SYNC-ETAG:1\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    auto fetched = fetch(*store, {{list.identifier}, {}, {}});
    ASSERT_TRUE(fetched && fetched->size() == 1u);
    Reminder stale = (*fetched)[0];
    // Another program adds a property after we read the item.
    QByteArray now = readAll(path);
    // The reminder in hand was read when the tag was 1. The save must therefore take the file as
    // it is now and put only the edited title into it; writing back what was read earlier would
    // lose both the 2 and the new property.
    now.replace("X-SYNC-ETAG:1\r\n", "X-SYNC-ETAG:2\r\nCATEGORIES:later\r\n");
    writeFile(path, now);

    stale.title = "new";
    ASSERT_TRUE(store->saveReminder(stale, true).ok());
    const QByteArray out = readAll(path);
    EXPECT_TRUE(out.contains("SUMMARY:new")) << out.constData();
    EXPECT_TRUE(out.contains("X-SYNC-ETAG:2"));
    EXPECT_TRUE(out.contains("CATEGORIES:later"));
    // One file means the edit went into from-phone.ics and no second file was made under a name
    // taken from the UID.
    EXPECT_EQ(QDir(root() + "/" + list.identifier).entryList({"*.ics"}, QDir::Files).size(), 1);
    // Used as a plain path from the list's folder, the UID would climb two levels, from
    // reminders/<list> to the temporary folder itself, so that is where a stray file would turn
    // up.
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/evil.ics"));
}

TEST_F(EventStoreTest, ANewForeignLookingUidStaysInItsFolder)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    Reminder r = reminderIn(list, "x");
    // This item was never read from a file, so its name has to be made from the UID. It must come
    // out as a single file inside the list's folder, while the item keeps the UID unchanged and
    // can be looked up by it.
    r.uid = "../../escape";
    ASSERT_TRUE(store->saveReminder(r, true).ok());
    const QStringList files = QDir(root() + "/" + list.identifier).entryList({"*.ics"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/escape.ics"));
    EXPECT_EQ(store->reminderWithIdentifier("../../escape")->title, "x");
}

TEST_F(EventStoreTest, FailuresAreReportedNotSwallowed)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    Reminder nowhere;
    nowhere.calendarIdentifier = "missing";
    EXPECT_FALSE(store->saveReminder(nowhere, true).ok());
    nowhere.calendarIdentifier = "../outside";
    EXPECT_FALSE(store->saveReminder(nowhere, true).ok());

    // A folder where the file should go makes the write fail; the rest of the commit goes on.
    Reminder blocked = reminderIn(list, "blocked");
    blocked.uid = "blocked";
    ASSERT_TRUE(QDir().mkpath(root() + "/" + list.identifier + "/blocked.ics"));
    Reminder fine = reminderIn(list, "fine");
    // Both saves succeed because they are only pending; the folder in the way is not met until the
    // commit writes.
    ASSERT_TRUE(store->saveReminder(blocked, false).ok());
    ASSERT_TRUE(store->saveReminder(fine, false).ok());
    const Status s = store->commit();
    ASSERT_FALSE(s.ok());
    EXPECT_FALSE(s.error().localizedDescription.isEmpty());
    EXPECT_TRUE(store->reminderWithIdentifier(fine.uid));
}

// A commit's writes go to the disk as one batch. Wherever the disk fails, each file is
// its old self byte for byte or the new one whole, the commit says it failed, and the
// removal in the same commit is done.
TEST_F(EventStoreTest, ACommitTheDiskFailsPartWayLeavesEachFileOldOrNewAndSaysSo)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    // Five reminders are saved first; the last one fetched is removed and the other four are
    // edited. With one added, a full commit writes kEdited + 1 = 5 files.
    constexpr int kEdited = 4;
    struct Case {
        std::size_t limit;
        bool failFlush;
        int newFiles; // -1: some prefix, as far as the bytes went
    };
    // With a limit of 0 or 1 no file gets through whole, and with no limit all five do. The middle
    // limits may stop anywhere, so only the prefix rule is checked for them. When the flush fails,
    // no file may be new although the limit let them all through.
    const std::vector<Case> cases = {
        {0, false, 0}, {1, false, 0}, {350, false, -1}, {700, false, -1}, {1000, false, -1},
        {FailingDevice::unlimited, true, 0},
        {FailingDevice::unlimited, false, kEdited + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << (c.failFlush ? ", flush fails" : ""));
        // The cases share one store and one list, so the files of the case before are cleared away
        // first.
        for (const QString& name : QDir(dir).entryList({"*.ics"}, QDir::Files))
            QFile::remove(dir + name);
        std::vector<Reminder> saved;
        for (int i = 0; i <= kEdited; ++i) {
            Reminder r = reminderIn(list, "old " + QString::number(i), DateComponents{1, 2026, 5, 1, 10, i, 0});
            ASSERT_TRUE(store->saveReminder(r, true).ok());
        }
        auto fetched = fetch(*store, {{list.identifier}, {}, {}});
        ASSERT_TRUE(fetched);
        ASSERT_EQ(fetched->size(), std::size_t(kEdited + 1));
        // Keeps the exact bytes from before the commit, by uid, so that an untouched file can be
        // told from one rewritten with equal content in another form.
        std::map<QString, QByteArray> old;
        for (const Reminder& r : *fetched)
            old[r.uid] = readAll(dir + r.origin->fileName);
        // Copied before pop_back(), since the removal and the check at the end of the case still
        // need its origin, which names the file.
        const Reminder removed = fetched->back();
        fetched->pop_back();
        std::vector<Reminder> order; // the files in the commit's order
        for (Reminder& r : *fetched) {
            r.title = "new " + r.title;
            ASSERT_TRUE(store->saveReminder(r, false).ok());
            order.push_back(r);
        }
        Reminder added = reminderIn(list, "new one", DateComponents{1, 2026, 5, 2, 10, 0, 0});
        ASSERT_TRUE(store->saveReminder(added, false).ok());
        // Pushed only after the save, because the save gives the new reminder its uid, and the
        // loop below finds the file by it.
        order.push_back(added);
        ASSERT_TRUE(store->removeReminder(removed, false).ok());

        Status committed = Status::success();
        {
            // The inner scope keeps the failing device alive for the commit alone; the setup
            // before it and the checks after it run without it.
            FailingDevice device(c.limit, c.failFlush);
            committed = store->commit();
        }
        int newFiles = 0;
        // Stays true while each file so far is new. With the first two new and the rest old or
        // absent, the count is 2 and the case passes; new, old, new fails at the third, since
        // files must be written in the commit's order.
        bool prefix = true;
        for (const Reminder& r : order) {
            const QString path = dir + ics::fileNameForUid(r.uid);
            const QByteArray now = readAll(path);
            if (old.count(r.uid) && now == old[r.uid]) {
                prefix = false;
                continue;
            }
            // The added reminder has no old bytes, so for it "not written" means that the file
            // doesn't exist.
            if (!old.count(r.uid) && !QFileInfo::exists(path)) {
                prefix = false;
                continue;
            }
            // What is neither the old bytes nor absent must be the new item whole: it has to parse
            // and carry the new title. A half-written file fails here.
            const auto onDisk = ics::parse(now);
            ASSERT_TRUE(onDisk) << path.toStdString();
            EXPECT_EQ(onDisk->title, r.title);
            EXPECT_TRUE(prefix) << "written after one that failed: " << r.title.toStdString();
            ++newFiles;
        }
        if (c.newFiles >= 0)
            EXPECT_EQ(newFiles, c.newFiles);
        // Success may be reported only when all five files are new; a partial commit must come
        // back as a failure with a reason.
        EXPECT_EQ(committed.ok(), newFiles == int(order.size()));
        if (!committed.ok())
            EXPECT_FALSE(committed.error().failureReason.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir + removed.origin->fileName));
        // Looks for names with something after ".ics", hidden ones included, which a plain "*.ics"
        // listing would not show.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".ics.").size(), 0) << "no temporary left";
    }
}

// A long list is read, written and completed by a few threads at once: every reminder
// comes back once, in the folder's order, a damaged file among them is skipped once.
TEST_F(EventStoreTest, ALongListIsReadWholeAndInOrderAndCompletedInOneCommit)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        // The due minutes start again after 59, so r060 is due at the same time as r000. Sorting
        // by date would mix up the order expected below, which follows the file names.
        Reminder r = reminderIn(list, QString::number(i), DateComponents{1, 2026, 5, 1, 10, i % 60, 0});
        // Padded to three digits so that the order by text is also the order by number: r007 comes
        // before r010, where r7 would come after r10.
        r.uid = QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(store->saveReminder(r, false).ok());
    }
    ASSERT_TRUE(store->commit().ok());
    // The name sorts next to r150.ics, so the damaged file lies in the middle of the list and
    // would shift what follows if it left a gap.
    writeFile(dir + "r150-damaged.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTO");
    for (int round = 0; round < 2; ++round) {
        auto fetched = fetch(*store, {{list.identifier}, {}, {}});
        ASSERT_TRUE(fetched);
        ASSERT_EQ(fetched->size(), std::size_t(kCount));
        for (int i = 0; i < kCount; ++i) {
            EXPECT_EQ((*fetched)[std::size_t(i)].uid, QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_EQ((*fetched)[std::size_t(i)].title, QString::number(i));
        }
    }
    EXPECT_EQ(log().filter("r150-damaged.ics").size(), 1);

    auto fetched = fetch(*store, {{list.identifier}, {}, {}});
    ASSERT_TRUE(fetched);
    for (Reminder& r : *fetched) {
        r.completed = true;
        ASSERT_TRUE(store->saveReminder(r, false).ok());
    }
    ASSERT_TRUE(store->commit().ok());
    EXPECT_TRUE(fetch(*store, {{list.identifier}, {}, {}})->empty());
    // The 300 completed reminders keep their files, and the damaged one makes 301.
    EXPECT_EQ(QDir(dir).entryList({"*.ics"}, QDir::Files).size(), kCount + 1);
    EXPECT_EQ(readAll(dir + "r150-damaged.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VTO");
}

TEST_F(EventStoreTest, MovingToAnotherListMovesTheFile)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar a = makeList(*store, "A");
    const Calendar b = makeList(*store, "B");
    Reminder r = reminderIn(a, "r");
    ASSERT_TRUE(store->saveReminder(r, true).ok());
    // The copy read back still knows its file in the first list. Saving it under the other list
    // has to write there and also drop the old file, or the reminder would show up in both.
    Reminder copy = *store->reminderWithIdentifier(r.uid);
    copy.calendarIdentifier = b.identifier;
    ASSERT_TRUE(store->saveReminder(copy, true).ok());
    EXPECT_EQ(fetch(*store, {{a.identifier}, {}, {}})->size(), 0u);
    EXPECT_EQ(fetch(*store, {{b.identifier}, {}, {}})->size(), 1u);
}

TEST_F(EventStoreTest, ChangesArePostedOnMainOncePerBurstAndOursOnlyOnce)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    clock.runPosted(); // the watcher starts on main
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    // The watcher reads on its own thread; a gathered burst is posted 100 ms later.
    auto settleWatcher = [&] {
        QThread::msleep(150);
        clock.runPosted();
        clock.advance(0.1);
        clock.runPosted();
    };
    // Gets the news of the list just made out of the way before the observer starts counting.
    settleWatcher();
    int posts = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        EventStoreChangedNotification, store.get(), [&](const foundation::Notification&) {
            EXPECT_TRUE(foundation::MainQueue::isMainThread());
            ++posts;
        });

    for (int i = 0; i < 3; ++i) {
        Reminder r = reminderIn(list, QString::number(i));
        ASSERT_TRUE(store->saveReminder(r, false).ok());
    }
    ASSERT_TRUE(store->commit().ok());
    // The commit only queues its post; it arrives with the next main turn, once for all three
    // reminders.
    EXPECT_EQ(posts, 0) << "never inside the call";
    clock.runPosted();
    EXPECT_EQ(posts, 1);
    settleWatcher();
    EXPECT_EQ(posts, 1) << "the watcher saw our own commit again";
    // Many commits in one turn, as a copy of many timers makes them: one post.
    posts = 0;
    for (int i = 0; i < 5; ++i) {
        Reminder r = reminderIn(list, QString("c%1").arg(i));
        ASSERT_TRUE(store->saveReminder(r, true).ok());
    }
    clock.runPosted();
    EXPECT_EQ(posts, 1);
    settleWatcher();
    EXPECT_EQ(posts, 1);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const QByteArray item = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:o\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // The cases run in order and build on each other: the rewrite and the deletion need o0.ics and
    // o1.ics from the first burst, and v.ics goes into the folder that the new list made.
    const Case cases[] = {
        {"a burst of renamed writes", [&] {
             // Each item is written under a dot name and then renamed, so one burst holds many
             // folder events for five items, yet one post is expected.
             for (int i = 0; i < 5; ++i) {
                 writeFile(dir + QString(".tmp%1").arg(i), item);
                 QFile::rename(dir + QString(".tmp%1").arg(i), dir + QString("o%1.ics").arg(i));
             }
         }},
        {"a file rewritten in place", [&] {
             QFile f(dir + "o0.ics");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(item);
         }},
        {"a deletion", [&] { QFile::remove(dir + "o1.ics"); }},
        {"a hard link, as vdirsyncer writes", [&] {
             // With a hard link the file appears complete under its final name, without being
             // written or renamed there, so a watcher that waits for either of those would miss
             // it.
             writeFile(dir + ".tmp-link", item);
             ASSERT_EQ(::link(QFile::encodeName(dir + ".tmp-link").constData(), QFile::encodeName(dir + "o9.ics").constData()), 0);
             QFile::remove(dir + ".tmp-link");
         }},
        {"a new list from outside", [&] {
             ASSERT_TRUE(QDir().mkpath(root() + "/work"));
             writeFile(root() + "/work/w.ics", item);
         }},
        {"a file in the new list", [&] { writeFile(root() + "/work/v.ics", item); }},
        {"a list's title", [&] { writeFile(dir + "displayname", "Renamed"); }},
        {"a file that is no item", [&] { writeFile(dir + "notes.txt", "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts = 0;
        c.change();
        // The first half of settleWatcher() is done by hand here, so that the count can be checked
        // after the watcher has read but before the 100 ms have passed on the manual clock.
        QThread::msleep(150);
        clock.runPosted();
        EXPECT_EQ(posts, 0) << "posted before the burst was gathered";
        clock.advance(0.1);
        clock.runPosted();
        const bool news = std::string(c.name) != "a file that is no item";
        EXPECT_EQ(posts, news ? 1 : 0);
        // A second full round shows that the same change doesn't bring a late second post.
        settleWatcher();
        EXPECT_EQ(posts, news ? 1 : 0);
    }
}

TEST_F(EventStoreTest, ListsBelongToTheAccountWhoseFolderHoldsThem)
{
    m_defaultCalendar = "shared-list";
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const auto sources = store->sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1].type, Source::Type::Synced);
    EXPECT_FALSE(store->defaultCalendarForNewReminders()); // named, but not there yet
    EXPECT_FALSE(store->createCalendar("x", "nowhere").ok());

    const Calendar local = makeList(*store, "Mine");
    auto shared = store->createCalendar("Shared list", "synced");
    ASSERT_TRUE(shared.ok());
    ASSERT_TRUE(store->saveCalendar(shared.value(), true).ok());
    EXPECT_TRUE(QFileInfo(m_dir.path() + "/synced/" + shared->identifier).isDir());
    // Made behind the store's back and without a displayname file. The folder alone is enough for
    // it to count as a list, and its name is the identifier set as default at the top.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/synced/shared-list"));
    ASSERT_EQ(store->defaultCalendarForNewReminders()->sourceIdentifier, "synced");
    EXPECT_EQ(store->calendarWithIdentifier(local.identifier)->sourceIdentifier, "local");
    EXPECT_EQ(store->calendarWithIdentifier(shared->identifier)->sourceIdentifier, "synced");

    // A reminder moved across accounts leaves the old folder.
    Reminder r = reminderIn(local, "r");
    ASSERT_TRUE(store->saveReminder(r, true).ok());
    Reminder moved = *store->reminderWithIdentifier(r.uid);
    moved.calendarIdentifier = shared->identifier;
    ASSERT_TRUE(store->saveReminder(moved, true).ok());
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/synced/" + shared->identifier + "/" + r.uid + ".ics"));
    EXPECT_FALSE(QFile::exists(root() + "/" + local.identifier + "/" + r.uid + ".ics"));

    ASSERT_TRUE(store->removeCalendar(local, true).ok());
    EXPECT_FALSE(store->calendarWithIdentifier(local.identifier));
    // The list is already gone, and removing it again is reported as a failure, not passed over as
    // done.
    EXPECT_FALSE(store->removeCalendar(local, true).ok());
}

TEST_F(EventStoreTest, TheLocalRootIsTheSharedCalendarsFolderOrTheOneTheConfigNames)
{
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME"), previousData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
    const QString conf = m_dir.path() + "/config/io.tessaly.Quillory/reminders.conf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(conf).path()));
    // The expected paths show the rules: a trailing slash is dropped, quotes are taken off and ~
    // becomes the home folder, while a relative path falls back to the default. A key that merely
    // begins with "root" is not taken for it.
    struct Case {
        const char* name;
        std::optional<QByteArray> text;
        QString want;
    };
    const Case cases[] = {
        {"no config", std::nullopt, m_dir.path() + "/data/calendars"},
        {"root line", "# lists\nroot = " + (m_dir.path() + "/todo/").toUtf8() + "\n", m_dir.path() + "/todo"},
        {"quoted, from home", "root=\"~/lists\"\n", QDir::homePath() + "/lists"},
        {"relative is ignored", "root=lists\n", m_dir.path() + "/data/calendars"},
        {"other keys only", "rooted=/x\n", m_dir.path() + "/data/calendars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before wrote, so "no config" really runs without the file. As the
        // file changes between calls, defaultRoot() has to read it anew each time.
        QFile::remove(conf);
        if (c.text)
            writeFile(conf, *c.text);
        EXPECT_EQ(EventStore::defaultRoot(), c.want);
    }
    qputenv("XDG_CONFIG_HOME", previousConfig);
    qputenv("XDG_DATA_HOME", previousData);
}

TEST_F(EventStoreTest, ARootThatCannotBeMadeIsNoAccess)
{
    // A plain file stands where a parent folder would have to be, so the root can't be created. No
    // authority is set, so the refusal comes from the folder, and it must carry an error.
    writeFile(m_dir.path() + "/file", "x");
    EventStore::Options o;
    o.sources.push_back({Source{"local", "Local", Source::Type::Local}, m_dir.path() + "/file/calendars"});
    EventStore store(std::move(o));
    const auto [granted, withError] = ask(store);
    EXPECT_FALSE(granted);
    EXPECT_TRUE(withError);
    EXPECT_FALSE(store.hasAccess());
    EXPECT_FALSE(store.createCalendar("Quillory", "local").ok());
}

TEST_F(EventStoreTest, NewRemindersGoToTheFirstSyncedListElseTheFirstLocalOne)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    EXPECT_FALSE(store->defaultCalendarForNewReminders());
    const Calendar local = makeList(*store, "Home");
    EXPECT_EQ(store->defaultCalendarForNewReminders()->identifier, local.identifier);
    // The synced folder is made after the local list and takes over as default at once, without a
    // commit or a new store.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/synced/work"));
    EXPECT_EQ(store->defaultCalendarForNewReminders()->identifier, "work");
}

TEST_F(EventStoreTest, SkippedFilesStayByteForByteThroughCompletingAndRemovingTheRest)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    auto wrap = [](const QByteArray& body) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VTODO\r\nUID:u@h\r\n" + body
            + "END:VTODO\r\nEND:VCALENDAR\r\n";
    };
    // Each entry is left out for its own reason: cut short, a property the store doesn't know, no
    // VTODO, no UID, a repeat rule, or a description of one byte more than 1 MiB. Those made by
    // wrap() share one UID, so they are told apart by file name only.
    const std::map<QString, QByteArray> skipped = {
        {"damaged.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTO"},
        {"unknown-property.ics", wrap("FOO:bar\r\nDUE:20260501T100000Z\r\n")},
        {"event.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"no-uid.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:20260501T100000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
        {"repeating.ics", wrap("RRULE:FREQ=WEEKLY\r\nDUE:20260501T100000Z\r\n")},
        {"huge.ics", wrap("DESCRIPTION:" + QByteArray(1024 * 1024 + 1, 'x') + "\r\n")},
    };
    for (const auto& [name, text] : skipped)
        writeFile(dir + name, text);
    for (int i = 0; i < 3; ++i) {
        Reminder r = reminderIn(list, QString::number(i), DateComponents{1, 2026, 5, 1, 10, i, 0});
        ASSERT_TRUE(store->saveReminder(r, true).ok());
    }
    auto fetched = fetch(*store, {{list.identifier}, {}, {}});
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->size(), 3u);
    for (Reminder& r : *fetched) {
        r.completed = true;
        ASSERT_TRUE(store->saveReminder(r, false).ok());
    }
    ASSERT_TRUE(store->commit().ok());
    EXPECT_TRUE(fetch(*store, {{list.identifier}, {}, {}})->empty());
    for (const auto& [name, text] : skipped) {
        EXPECT_EQ(readAll(dir + name), text) << name.toStdString();
        // The folder has been read several times by now, for the fetches and the saves, and still
        // each skipped file has one line in the log.
        EXPECT_EQ(log().filter(name).size(), 1) << name.toStdString();
    }
    // Removing the list keeps them, and says so.
    EXPECT_FALSE(store->removeCalendar(list, true).ok());
    for (const auto& [name, text] : skipped)
        EXPECT_EQ(readAll(dir + name), text) << name.toStdString();
    EXPECT_EQ(QDir(dir).entryList({"*.ics"}, QDir::Files).size(), int(skipped.size()));
}

TEST_F(EventStoreTest, ASaveWritesOnlyWhenSomethingChangedAndNeverOverAnotherFile)
{
    auto store = makeStore();
    ASSERT_TRUE(grant(*store));
    const Calendar list = makeList(*store, "L");
    const QString dir = root() + "/" + list.identifier + "/";
    Reminder r = reminderIn(list, "tea", DateComponents{1, 2026, 5, 1, 10, 0, 0});
    r.uid = "tea@host";
    ASSERT_TRUE(store->saveReminder(r, true).ok());
    EXPECT_TRUE(log().filter("Skipping").isEmpty()) << "a file not yet written is no skip";

    auto read = fetch(*store, {{list.identifier}, {}, {}})->at(0);
    const QByteArray before = readAll(dir + "tea@host.ics");
    // This is the modification time in milliseconds. A rewrite with the same content would leave
    // the bytes equal but move this time, so the two checks together show that nothing was
    // written.
    const qint64 inode = QFileInfo(dir + "tea@host.ics").fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    // Without the pause a rewrite could fall into the same millisecond and go unnoticed.
    QThread::msleep(20);
    ASSERT_TRUE(store->saveReminder(read, true).ok());
    EXPECT_EQ(readAll(dir + "tea@host.ics"), before);
    EXPECT_EQ(QFileInfo(dir + "tea@host.ics").fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(), inode);

    struct Case {
        const char* name;
        QByteArray onDisk; // empty: deleted
    };
    const Case cases[] = {
        {"held by another UID", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:other\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
        {"held by a skipped file", "BEGIN:VCALENDAR\r\nBEGIN:VTO"},
        {"deleted since the read", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir + "tea@host.ics");
        if (!c.onDisk.isEmpty())
            writeFile(dir + "tea@host.ics", c.onDisk);
        Reminder edit = read;
        edit.title = "changed";
        EXPECT_FALSE(store->saveReminder(edit, true).ok());
        // For the deleted case both sides are empty, since readAll() gives empty bytes for a
        // missing file; the failed save must not bring the item back.
        EXPECT_EQ(readAll(dir + "tea@host.ics"), c.onDisk);
    }
}
