/*
 * Runs a folder watcher against real files in a temporary directory and checks which changes it
 * reports, on which thread, and when a watch ends. The watcher calls its handler on its own
 * thread; Recorder stores the batches there under a mutex and wakes the test thread, which waits
 * for a matching event instead of sleeping. Recorder can also hold that thread inside the handler,
 * so a test can let events pile up unread. Absence is checked by waiting for a later event first,
 * because events arrive in order.
 */
#include "platform/foundation/FileWatcher.h"

#include <QDir>
#include <QStringList>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using platform::foundation::FileWatcher;
using Change = FileWatcher::Change;

namespace {

constexpr auto kDeadline = std::chrono::seconds(20); // generous: nothing here asserts a time

// Gone is not in this set, yet the tests below expect it: the end of a watch is reported without
// being asked for.
const FileWatcher::Changes kEverything =
    Change::Written | Change::Created | Change::Removed | Change::MovedOut | Change::MovedIn;

// The file is closed when the function returns, and that close is what the watcher reports as
// Written.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Opened for writing and closed: one close-after-write event, nothing written.
void touchForWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

// The batches a watcher handed over, and a gate that can hold its thread inside the
// handler, so that the kernel's queue fills meanwhile.
class Recorder {
public:
    // The handler points back to this recorder, so the recorder must outlive the watcher. The
    // tests keep to this by declaring it first.
    FileWatcher::Handler handler()
    {
        return [this](const FileWatcher::Batch& batch) {
            std::unique_lock lock(m_mutex);
            m_batches.push_back(batch);
            m_threads.push_back(std::this_thread::get_id());
            m_changed.notify_all();
            // Waiting gives up the mutex, so the test thread can still look at the batches while
            // the watcher's thread is parked here. When not holding, it returns at once.
            m_changed.wait(lock, [&] { return !m_holding; });
        };
    }

    bool waitFor(const std::function<bool(const FileWatcher::Event&)>& match)
    {
        // Searches what has come in since the last clear(), so an event that arrived before this
        // call counts too.
        return waitUntil([&] {
            for (const FileWatcher::Batch& batch : m_batches)
                for (const FileWatcher::Event& event : batch.events)
                    if (match(event))
                        return true;
            return false;
        });
    }
    bool waitFor(const QString& folder, const QString& name, FileWatcher::Changes changes, bool isFolder = false)
    {
        return waitFor([&](const FileWatcher::Event& e) {
            // The event may carry more changes than asked for, but folder, name and kind must
            // match exactly.
            return e.folder == folder && e.name == name && (e.changes & changes) == changes && e.isFolder == isFolder;
        });
    }
    bool waitForOverflow()
    {
        return waitUntil([&] {
            for (const FileWatcher::Batch& batch : m_batches)
                if (batch.overflowed)
                    return true;
            return false;
        });
    }
    // Looks once and does not wait. A false result means something only after a later event has
    // been waited for.
    bool sawName(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        for (const FileWatcher::Batch& batch : m_batches)
            for (const FileWatcher::Event& event : batch.events)
                if (event.name == name)
                    return true;
        return false;
    }
    bool sawAny(FileWatcher::Changes changes)
    {
        std::lock_guard lock(m_mutex);
        for (const FileWatcher::Batch& batch : m_batches)
            for (const FileWatcher::Event& event : batch.events)
                if (event.changes & changes)
                    return true;
        return false;
    }
    // Forgets the batches but keeps the thread ids, so the check at the end of the table test
    // still covers every case.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_batches.clear();
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

    // The next batch holds the watcher's thread in the handler until release().
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    // Takes the presence of a batch as the sign that the thread is parked, so it needs a recorder
    // that was empty when hold() was called. With older batches in it, it would return true at
    // once.
    bool waitUntilHeld()
    {
        return waitUntil([&] { return m_holding && !m_batches.empty(); });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }

private:
    // The condition runs with the mutex held, so it must read the members directly; calling
    // sawName() or sawAny() from it would lock the same mutex twice. On reaching the deadline it
    // returns what the condition then says, so a missing event becomes a failed expectation and
    // not a hang.
    bool waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, condition);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FileWatcher::Batch> m_batches;
    std::vector<std::thread::id> m_threads;
    bool m_holding = false;
};

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders lie in one temporary directory, so moving a file between them is a plain
        // rename.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(watched()));
        ASSERT_TRUE(QDir().mkpath(elsewhere()));
    }
    QString watched() const { return m_dir.path() + "/watched"; }
    QString elsewhere() const { return m_dir.path() + "/elsewhere"; }
    QString in(const QString& name) const { return watched() + "/" + name; }

    // A running watcher on `folders`, for every change.
    static std::unique_ptr<FileWatcher> watching(Recorder& recorder, const QStringList& folders)
    {
        // The order matters: watch() fails until the watcher has been started. The checks are not
        // fatal because a function that returns a value cannot use the fatal ones.
        auto watcher = std::make_unique<FileWatcher>(recorder.handler());
        EXPECT_TRUE(watcher->start().ok());
        for (const QString& folder : folders)
            EXPECT_TRUE(watcher->watch(folder, kEverything).ok()) << folder.toStdString();
        return watcher;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileWatcherTest, ReportsEachChangeOfAWatchedFolderOnItsOwnThread)
{
    Recorder recorder;
    const auto watcher = watching(recorder, {watched()});

    struct Case {
        const char* name;
        std::function<void()> change;
        QString entry;
        FileWatcher::Changes expected;
        bool isFolder = false;
    };
    // The cases build on each other and must stay in this order. a.ics is created, rewritten and
    // then deleted; b.ics is moved in and out again, and its copy elsewhere is then the source of
    // the hard link. A link opens no file for writing, so Created is the change to expect there.
    const Case cases[] = {
        {"a new file", [&] { writeFile(in("a.ics")); }, "a.ics", Change::Written},
        {"a file rewritten in place", [&] { writeFile(in("a.ics"), "y"); }, "a.ics", Change::Written},
        {"a file renamed in from elsewhere",
         [&] {
             writeFile(elsewhere() + "/b.ics");
             ASSERT_TRUE(QFile::rename(elsewhere() + "/b.ics", in("b.ics")));
         },
         "b.ics", Change::MovedIn},
        {"a file renamed away", [&] { ASSERT_TRUE(QFile::rename(in("b.ics"), elsewhere() + "/b.ics")); }, "b.ics",
         Change::MovedOut},
        {"a hard link",
         [&] {
             ASSERT_EQ(::link(QFile::encodeName(elsewhere() + "/b.ics").constData(), QFile::encodeName(in("c.ics")).constData()),
                       0);
         },
         "c.ics", Change::Created},
        {"a deletion", [&] { ASSERT_TRUE(QFile::remove(in("a.ics"))); }, "a.ics", Change::Removed},
        {"a new folder", [&] { ASSERT_TRUE(QDir().mkdir(in("list"))); }, "list", Change::Created, true},
    };
    // Each case's event is the last its change makes: once seen, nothing of it is left to come.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would be satisfied by the first one's event, which has the
        // same name and change.
        recorder.clear();
        c.change();
        EXPECT_TRUE(recorder.waitFor(watched(), c.entry, c.expected, c.isFolder));
    }
    for (const std::thread::id id : recorder.threads())
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(FileWatcherTest, OnlyTheChangesAskedForAreReported)
{
    Recorder recorder;
    FileWatcher watcher(recorder.handler());
    ASSERT_TRUE(watcher.start().ok());
    // Only removals are asked for, while the steps below also write, create and rename a file.
    ASSERT_TRUE(watcher.watch(watched(), Change::Removed).ok());
    writeFile(in("a.ics"));
    ASSERT_TRUE(QFile::rename(in("a.ics"), in("b.ics")));
    ASSERT_TRUE(QFile::remove(in("b.ics")));
    // Events come in order: once the removal is in, what came before it would be too.
    ASSERT_TRUE(recorder.waitFor(watched(), "b.ics", Change::Removed));
    EXPECT_FALSE(recorder.sawAny(Change::Written | Change::Created | Change::MovedOut | Change::MovedIn));
}

TEST_F(FileWatcherTest, WatchingNeedsARunningWatcherAndAFolder)
{
    Recorder recorder;
    FileWatcher watcher(recorder.handler());
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_FALSE(watcher.watch(watched(), kEverything).ok()) << "not started";
    ASSERT_TRUE(watcher.start().ok());
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_TRUE(watcher.start().ok()) << "a second start does nothing";

    writeFile(in("file"));
    // One path does not exist and the other is a plain file; both must fail, name the path in the
    // error and leave no watch behind.
    for (const QString& path : {in("missing"), in("file")}) {
        const platform::Status status = watcher.watch(path, kEverything);
        ASSERT_FALSE(status.ok()) << path.toStdString();
        EXPECT_EQ(status.error().userInfo.value("path").toString(), path);
        EXPECT_FALSE(watcher.isWatching(path));
    }
    // A trailing slash is dropped, so the folder is known under its plain path.
    EXPECT_TRUE(watcher.watch(watched() + "/", kEverything).ok());
    EXPECT_TRUE(watcher.isWatching(watched()));

    // Stopping also forgets the watches, so a watcher started again has to be told its folders
    // anew.
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_FALSE(watcher.isWatching(watched()));
}

TEST_F(FileWatcherTest, AWatchedFolderRemovedOrMovedAwayEndsItsWatchAndCanBeWatchedAgain)
{
    struct Case {
        const char* name;
        FileWatcher::Changes parentSees;
        QString watchedAgain; // where the folder is afterwards
    };
    const Case cases[] = {
        {"removed", Change::Removed, "list"},
        {"moved away", Change::MovedOut, "list-renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left: the first one ends with "list" in place again, which
        // would make the mkdir below fail.
        QDir(in("list")).removeRecursively();
        QDir(in("list-renamed")).removeRecursively();
        ASSERT_TRUE(QDir().mkdir(in("list")));
        Recorder recorder;
        const auto watcher = watching(recorder, {watched(), in("list")});

        if (c.parentSees & Change::Removed)
            ASSERT_TRUE(QDir().rmdir(in("list")));
        else
            ASSERT_TRUE(QDir().rename(in("list"), in("list-renamed")));
        // Two events describe the same change. The folder's own watch reports Gone with an empty
        // name, and the parent's watch reports the entry by name. Waiting for Gone first matters,
        // since the watch is ended on the other thread.
        EXPECT_TRUE(recorder.waitFor(in("list"), QString(), Change::Gone, true));
        EXPECT_TRUE(recorder.waitFor(watched(), "list", c.parentSees, true));
        EXPECT_FALSE(watcher->isWatching(in("list")));

        // Nothing more comes from where the watch ended.
        ASSERT_TRUE(QDir().mkpath(in(c.watchedAgain)));
        // Written before the folder is watched again. In the removed case the folder has just been
        // made anew under its old path, and that alone must not bring the watch back.
        writeFile(in(c.watchedAgain) + "/early.ics");
        // The parent is still watched, so this later event shows that one for early.ics would have
        // arrived by now.
        writeFile(in("marker"));
        ASSERT_TRUE(recorder.waitFor(watched(), "marker", Change::Written));
        EXPECT_FALSE(recorder.sawName("early.ics"));

        ASSERT_TRUE(watcher->watch(in(c.watchedAgain), kEverything).ok());
        writeFile(in(c.watchedAgain) + "/late.ics");
        EXPECT_TRUE(recorder.waitFor(in(c.watchedAgain), "late.ics", Change::Written));
    }
}

TEST_F(FileWatcherTest, AFolderRenamedAndWatchedUnderItsNewNameKeepsItsWatch)
{
    ASSERT_TRUE(QDir().mkdir(in("list")));
    Recorder recorder;
    const auto watcher = watching(recorder, {watched(), in("list")});

    // The rename is read only after the folder is watched under its new name, as when
    // a caller answers an earlier event of the same burst.
    recorder.hold();
    // Produces the batch that parks the watcher's thread; the rename below then stays unread in
    // the queue.
    writeFile(in("first"));
    ASSERT_TRUE(recorder.waitUntilHeld());
    ASSERT_TRUE(QDir().rename(in("list"), in("renamed")));
    // The kernel keeps one watch per folder, not per path, so this call meets the existing watch
    // and gives it the new name. The rename still waiting in the queue belongs to the old name and
    // must not end the watch when it is read.
    ASSERT_TRUE(watcher->watch(in("renamed"), kEverything).ok());
    EXPECT_FALSE(watcher->isWatching(in("list")));
    recorder.release();

    ASSERT_TRUE(recorder.waitFor(watched(), "renamed", Change::MovedIn, true));
    writeFile(in("renamed") + "/a.ics");
    EXPECT_TRUE(recorder.waitFor(in("renamed"), "a.ics", Change::Written));
    EXPECT_TRUE(watcher->isWatching(in("renamed")));
}

TEST_F(FileWatcherTest, AnOverflowOfTheKernelsQueueIsReported)
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    // Text that is not a number becomes 0, which the next check treats as a reason to skip.
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 200000)
        GTEST_SKIP() << "the kernel queues " << limit << " events: too many to fill here";

    Recorder recorder;
    FileWatcher watcher(recorder.handler());
    ASSERT_TRUE(watcher.start().ok());
    ASSERT_TRUE(watcher.watch(watched(), Change::Written).ok());
    // While the thread is held nothing empties the queue. The loop below then closes limit + 1
    // files, one more than the queue can take, so the kernel has to drop events and report that it
    // did.
    recorder.hold();
    touchForWriting(in("first"));
    ASSERT_TRUE(recorder.waitUntilHeld());
    // Two names in turn, so that the kernel cannot fold repeated events into one.
    for (int i = 0; i <= limit; ++i)
        touchForWriting(in(i % 2 ? "a" : "b"));
    recorder.release();
    EXPECT_TRUE(recorder.waitForOverflow());
}

TEST_F(FileWatcherTest, StopsCleanlyWhileEventsArriveAndNoHandlerRunsAfter)
{
    // The writer keeps going through all the rounds, so stops and destructions happen while events
    // are still coming in.
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; writing; ++i)
            touchForWriting(in(i % 2 ? "a" : "b"));
    });
    std::atomic<int> handled{0};
    auto handler = [&](const FileWatcher::Batch&) {
        ++handled;
        // Makes the handler slow enough that a stop is likely to fall in the middle of a call.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    // Returns once the count has passed the given one, or false after the deadline. Callers pass a
    // count read just before, so success means that a handler ran since then.
    auto waitForMore = [&](int than) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (handled <= than && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return handled > than;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int stoppedAt = 0;
        {
            FileWatcher watcher(handler);
            ASSERT_TRUE(watcher.start().ok());
            ASSERT_TRUE(watcher.watch(watched(), Change::Written).ok());
            ASSERT_TRUE(waitForMore(handled));
            // Even rounds stop the watcher explicitly and start it again; odd rounds leave the
            // stop to the destructor alone.
            if (round % 2 == 0) {
                watcher.stop();
                // Read after stop() has returned, so passing it takes a handler call from the
                // restarted watcher.
                stoppedAt = handled;
                // Started again, it watches anew.
                ASSERT_TRUE(watcher.start().ok());
                ASSERT_TRUE(watcher.watch(watched(), Change::Written).ok());
                ASSERT_TRUE(waitForMore(stoppedAt));
            }
        } // the destructor stops it too
        stoppedAt = handled;
        // Five milliseconds is 25 times the pause inside the handler, and the writer is still
        // making events, so a thread that had survived the stop would raise the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(handled, stoppedAt) << "a handler ran after the stop";
    }
    // The flag ends the writer's loop, and the join has to come before the thread object and the
    // flag it reads go out of scope.
    writing = false;
    writer.join();
}
