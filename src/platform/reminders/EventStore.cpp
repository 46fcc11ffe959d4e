/*
 * Keeps reminders as .ics files, one folder per list below each account's folder. Saves and
 * removals collect in a pending list; a commit works each one out against the file now on disk,
 * writes the results in batches and has a change notification posted. Fetches and access answers
 * run on a worker queue, while a file watcher on its own thread picks out what other programs
 * changed and drops the events of changes made here. These threads share one Impl, and tasks sent
 * to the main queue hold it weakly. Lists and reminders can be read or changed only after access
 * was granted.
 */
#include "platform/reminders/EventStore.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileWatcher.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/WorkQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace platform::reminders {

using foundation::MainQueue::async;
namespace SystemLog = foundation::SystemLog;

namespace {

const QString kDomain = QStringLiteral("io.tessaly.Quillory.reminders");
enum ErrorCode { NoAccess = 1, NoSuchCalendar, WriteFailed, RemoveFailed, BadCalendar };

Error error(int code, const QString& description, const QString& reason = {})
{
    return Error::make(kDomain, code, description, reason);
}

// A list's folder name is ours to make, but a foreign one must not lead outside the root.
bool isPlainName(const QString& name)
{
    // The test for a leading dot also rules out "." and "..", and the one for a slash rules out
    // names such as "a/b".
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(0));
}

// The lists are shared with other programs: a file keeps the mode it has.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* why)
{
    // `why` is filled only on failure and must not be null.
    const Status written = foundation::writeFileAtomically(path, bytes, foundation::FileAccess::Shared);
    if (!written.ok())
        *why = written.error().failureReason;
    return written.ok();
}

} // namespace

// Shared, so that a task on the main queue can lock it through `self` while it runs. Such a lock
// may outlast the store, which is why these tasks also test `owner`, set to null when the store
// ends.
struct EventStore::Impl {
    EventStore* owner = nullptr;
    foundation::ScheduledTask gatherTask; // main thread only
    // Filled by the constructor, not empty from then on, and not changed afterwards, so threads
    // read it without a lock. The order counts: earlier accounts win when two hold a list of the
    // same name.
    std::vector<SourceFolder> sources;
    QString defaultCalendar;
    std::unique_ptr<AccessAuthority> authority;
    std::unique_ptr<foundation::WorkQueue> queue;
    // Guards `ownChanges`, which the changing thread fills and the watcher's thread empties.
    std::mutex ownChangesMutex;
    std::multiset<QString> ownChanges; // paths our commits are changing, each expecting one event
    // True from the first outside change until the gathering timer fires, so that one burst starts
    // one timer.
    std::atomic<bool> gatherPending{false};
    std::atomic<int> access{0}; // 0 undecided, 1 granted, -1 refused

    struct Pending {
        bool remove = false;
        Reminder reminder;
    };
    // Guards `pending` and `reported`. readAt takes it, so it must not be held around anything
    // that reads reminder files.
    mutable std::mutex mutex;
    std::vector<Pending> pending;
    QSet<QString> reported; // damaged files already logged, by path and time

    // A list's folder in whichever account holds it; the first account wins a clash.
    QString calendarPath(const QString& id) const
    {
        for (const SourceFolder& s : sources) {
            const QString path = s.path + QLatin1Char('/') + id;
            if (QFileInfo(path).isDir())
                return path;
        }
        // With no such folder anywhere the path lies in the first account and does not exist, so
        // callers that need the list test isDir on the result.
        return sources.front().path + QLatin1Char('/') + id;
    }
    const SourceFolder* sourceFolder(const QString& identifier) const
    {
        for (const SourceFolder& s : sources)
            if (s.source.identifier == identifier)
                return &s;
        return nullptr;
    }
    // One account folder is enough; a fetch gives no result rather than an empty one when none is
    // there, as with a drive that is not mounted.
    bool anyRootReadable() const
    {
        for (const SourceFolder& s : sources)
            if (QFileInfo(s.path).isDir())
                return true;
        return false;
    }

    std::optional<Reminder> readFile(const QString& calendar, const QString& fileName)
    {
        const QString path = calendarPath(calendar) + QLatin1Char('/') + fileName;
        if (!QFileInfo::exists(path))
            return std::nullopt; // not written yet, or deleted: nothing to skip
        return readAt(calendar, path, fileName);
    }

    // A file just listed in its folder.
    std::optional<Reminder> readAt(const QString& calendar, const QString& path, const QString& fileName)
    {
        QFile file(path);
        QString why;
        std::optional<Reminder> r;
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that vanished between listing and opening is passed over without a log entry;
            // other failures to open are logged below.
            if (file.error() == QFileDevice::OpenError && !QFileInfo::exists(path))
                return std::nullopt; // deleted since it was listed
            why = file.errorString();
        } else if (file.size() > ics::maximumFileSize) {
            why = QStringLiteral("larger than 1 MiB");
        } else {
            r = ics::parse(file.readAll(), &why);
        }
        if (!r) {
            // The modification time is part of the key, so a damaged file is logged once, and
            // again only after it was changed and is still unreadable.
            const QString key = path + QLatin1Char('@')
                + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
            bool first;
            {
                // readCalendar and commit call this from several threads at once. The lock covers
                // just the set, so that the file work runs in parallel.
                std::lock_guard lock(mutex);
                first = !reported.contains(key);
                reported.insert(key);
            }
            if (first)
                SystemLog::write(QStringLiteral("Skipping reminder file %1: %2").arg(path, why));
            return std::nullopt;
        }
        // The list goes in twice: a caller moves a reminder by changing calendarIdentifier, and
        // pathsOf sees the move because the origin still names the old list. The origin must
        // already be there after parsing.
        r->calendarIdentifier = calendar;
        r->origin->calendarIdentifier = calendar;
        r->origin->fileName = fileName;
        return r;
    }

    // Reads a list's files in name order. Each file has its own slot in `read`, so the threads
    // need no lock and the order does not depend on which one finishes first; unreadable files
    // leave their slot empty and are dropped at the end.
    std::vector<Reminder> readCalendar(const QString& calendar)
    {
        const QString folder = calendarPath(calendar);
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        const int count = int(files.size());
        std::vector<std::optional<Reminder>> read(std::size_t(files.size()));
        // Opening and parsing the files is nearly all of a fetch: a long list is shared
        // out among a few threads, each taking every n-th file.
        constexpr int kFilesPerThread = 64;
        constexpr int kMostThreads = 4;
        // 50 files give 0, raised to 1 thread; 130 give 2; 300 give 4, where the second thread
        // takes files 1, 5, 9 and so on.
        const int threads = std::clamp(count / kFilesPerThread, 1, kMostThreads);
        foundation::concurrentPerform(threads, [&](int first) {
            for (int i = first; i < count; i += threads)
                read[std::size_t(i)] = readAt(calendar, folder + QLatin1Char('/') + files[i], files[i]);
        });
        std::vector<Reminder> out;
        out.reserve(read.size());
        for (std::optional<Reminder>& r : read)
            if (r)
                out.push_back(std::move(*r));
        return out;
    }

    std::vector<Calendar> listCalendars() const
    {
        std::vector<Calendar> out;
        QSet<QString> seen;
        for (const SourceFolder& s : sources) {
            const QDir dir(s.path);
            for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                // A name already seen in an earlier account is skipped, which matches
                // calendarPath: the list shown is the one whose files are read.
                if (!isPlainName(name) || seen.contains(name))
                    continue;
                seen.insert(name);
                Calendar c;
                c.identifier = name;
                c.sourceIdentifier = s.source.identifier;
                QFile title(dir.filePath(name) + QStringLiteral("/displayname"));
                if (title.open(QIODevice::ReadOnly))
                    c.title = QString::fromUtf8(title.readAll()).trimmed();
                // A missing, unreadable or blank displayname leaves the folder name as the title.
                if (c.title.isEmpty())
                    c.title = name;
                out.push_back(c);
            }
        }
        return out;
    }

    // Commits made in one turn (a copy of many timers) are posted once, on a later turn.
    void postChanged()
    {
        // The first caller sets the flag and queues the post; later ones find it set and rely on
        // that post.
        if (commitPostPending.exchange(true))
            return;
        std::weak_ptr<Impl> weak = self;
        async([weak] {
            auto strong = weak.lock();
            if (!strong)
                return;
            // Cleared before posting, so that a commit made from here on, by an observer for
            // instance, queues a post of its own.
            strong->commitPostPending = false;
            if (strong->owner)
                foundation::NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(EventStoreChangedNotification), strong->owner);
        });
    }
    std::atomic<bool> commitPostPending{false};

    bool isSourceFolder(const QString& path) const
    {
        for (const SourceFolder& s : sources)
            if (s.path == path)
                return true;
        return false;
    }

    // Follows every account folder and list folder, new ones included.
    void watch()
    {
        // Without a running watcher no folder is watched, and the store still works.
        if (const Status started = watcher.start(); !started.ok()) {
            SystemLog::write(QStringLiteral("Reminders: no file watcher; outside changes are seen on the next fetch"));
            return;
        }
        watchFolders();
    }

    void watchFolders()
    {
        for (const SourceFolder& s : sources) {
            addWatch(s.path);
            for (const QString& name : QDir(s.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (isPlainName(name))
                    addWatch(s.path + QLatin1Char('/') + name);
        }
    }

    void addWatch(const QString& folder)
    {
        using Change = foundation::FileWatcher::Change;
        // A folder that does not exist gets no watch. A list folder made later is added by
        // changesRead, through the event in its account folder.
        if (QFileInfo(folder).isDir())
            (void)watcher.watch(folder, Change::Written | Change::Created | Change::Removed | Change::MovedOut
                                            | Change::MovedIn);
    }

    // Our commit is about to change `path`: its one event is ours, not news.
    void expectOwnChange(const QString& path)
    {
        // Only where an event will come: an entry never consumed would hide a later change.
        if (!watcher.isWatching(QFileInfo(path).path()))
            return;
        // Recorded before the disk is touched, since the event can reach the watcher's thread
        // before the call that makes the change has returned.
        std::lock_guard lock(ownChangesMutex);
        ownChanges.insert(path);
    }
    // Takes back an expectation when the change failed and no event will come. Erasing by iterator
    // drops one entry; erasing by value would also drop those of other changes to the same path.
    void forgetOwnChange(const QString& path)
    {
        std::lock_guard lock(ownChangesMutex);
        if (auto it = ownChanges.find(path); it != ownChanges.end())
            ownChanges.erase(it);
    }

    // On the watcher's thread.
    void changesRead(const foundation::FileWatcher::Batch& batch)
    {
        using Change = foundation::FileWatcher::Change;
        // After an overflow it is unknown what was lost, so that alone counts as news.
        bool news = batch.overflowed;
        std::vector<QString> newFolders;
        for (const foundation::FileWatcher::Event& event : batch.events) {
            if (event.name.isEmpty())
                continue; // a folder itself went: its parent's event tells
            const QString path = event.folder + QLatin1Char('/') + event.name;
            if (event.isFolder) {
                // Folders matter only directly inside an account folder, where they are lists.
                // Folders inside a list and hidden ones are ignored.
                if (!isSourceFolder(event.folder) || !isPlainName(event.name))
                    continue;
                // A list made with files in it at once: the folder's news covers them.
                if (event.changes & (Change::Created | Change::MovedIn))
                    newFolders.push_back(path);
            } else if (!event.name.endsWith(QLatin1String(".ics")) && event.name != QLatin1String("displayname")) {
                continue; // temporary files and the like; their rename is the news
            }
            // A create counts too: a hard link (as vdirsyncer writes) brings nothing else.
            {
                // An event for an expected path uses up one entry and is no news. With one entry
                // and two events on a path, the second is taken as somebody else's change.
                std::lock_guard lock(ownChangesMutex);
                if (auto own = ownChanges.find(path); own != ownChanges.end()) {
                    ownChanges.erase(own);
                    continue;
                }
            }
            news = true;
        }
        // Watches go on before the notification is sent, so that changes made to a new list after
        // the observers' fetch are noticed too.
        for (const QString& folder : newFolders)
            addWatch(folder);
        if (batch.overflowed)
            watchFolders(); // events were dropped: lists made meanwhile are found again
        // The exchange comes last, so a batch without news leaves the flag alone; while a gather
        // is pending, further news is covered by its post.
        if (news && !gatherPending.exchange(true))
            gatherChanges();
    }

    // A burst is gathered for 100 ms and posted once.
    void gatherChanges()
    {
        std::weak_ptr<Impl> weak = self;
        // The timer belongs to the main thread, so the watcher's thread only queues this step. The
        // lambdas hold the state weakly: a strong reference inside the stored timer would have the
        // state keep itself alive.
        async([weak] {
            auto impl = weak.lock();
            if (!impl || !impl->owner)
                return;
            // Kept, so the store's end cancels it.
            impl->gatherTask = foundation::ScheduledTask::after(0.1, [weak] {
                auto strong = weak.lock();
                if (!strong || !strong->owner)
                    return;
                strong->gatherTask.clear();
                // Cleared before posting, so that a change arriving while observers run starts a
                // new gather instead of being lost.
                strong->gatherPending = false;
                foundation::NotificationCenter::defaultCenter().post(QString::fromLatin1(EventStoreChangedNotification),
                                                                     strong->owner);
            });
        });
    }

    void stopWatching() { watcher.stop(); }

    // What a pending change does on disk, worked out from the files as they are now.
    struct Planned {
        // Nothing stands for a change that needs no disk work: a removal whose file is gone or
        // holds another UID, or a save that would write the same bytes.
        enum class Kind { Nothing, Write, Remove } kind = Kind::Nothing;
        QString path;
        QByteArray bytes;
        QString movedFrom; // a move's old file, removed once the new one is in place
    };

    // The file a pending change is about, and a move's old file (else empty).
    std::pair<QString, QString> pathsOf(const Pending& op) const
    {
        const Reminder& r = op.reminder;
        // A removal looks where the reminder was read from, even if the caller has since given it
        // another list. One without an origin is looked for under the file name made from its UID.
        if (op.remove) {
            const QString cal = r.origin ? r.origin->calendarIdentifier : r.calendarIdentifier;
            const QString name = r.origin ? r.origin->fileName : ics::fileNameForUid(r.uid);
            return {calendarPath(cal) + QLatin1Char('/') + name, QString()};
        }
        // A reminder read from list A as x.ics and now set to list B gives B's path with the name
        // made from the UID, and A/x.ics as the old file. Unmoved, it keeps the name it was read
        // under, which may differ from the one made from the UID.
        const bool movedFrom = r.origin && r.origin->calendarIdentifier != r.calendarIdentifier;
        const QString name = (r.origin && !movedFrom) ? r.origin->fileName : ics::fileNameForUid(r.uid);
        return {calendarPath(r.calendarIdentifier) + QLatin1Char('/') + name,
                movedFrom ? calendarPath(r.origin->calendarIdentifier) + QLatin1Char('/') + r.origin->fileName
                          : QString()};
    }

    // Works out one change without altering the reminder files, so commit can run it on several
    // threads. `out` is filled for writeBatch or the removal in commit, and its kind stays Nothing
    // when no work is left. A failed status means this change is dropped while the others go on.
    Status plan(const Pending& op, Planned& out)
    {
        const Reminder& r = op.reminder;
        const auto [path, old] = pathsOf(op);
        out.path = path;
        if (op.remove) {
            if (!QFileInfo::exists(path))
                return Status::success(); // already gone
            const QString cal = r.origin ? r.origin->calendarIdentifier : r.calendarIdentifier;
            // The UID is read again from the file, because another program may have put a
            // different reminder under this name.
            auto onDisk = readFile(cal, QFileInfo(path).fileName());
            if (!onDisk || onDisk->uid != r.uid)
                return Status::success(); // already gone, or not ours to delete
            out.kind = Planned::Kind::Remove;
            return Status::success();
        }
        // The list may have been removed between the save and this commit, so the check in
        // saveReminder is not enough.
        if (!isPlainName(r.calendarIdentifier) || !QFileInfo(calendarPath(r.calendarIdentifier)).isDir())
            return error(NoSuchCalendar, QStringLiteral("The reminder's list does not exist."), r.calendarIdentifier);
        // Our changes go onto what is on disk now, so what others changed since survives.
        std::optional<QByteArray> current;
        // The file present decides the case. For a move this looks at the destination, so a
        // reminder there with the same UID is updated and one with another UID stops the move.
        if (QFileInfo::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return error(WriteFailed, QStringLiteral("The reminder could not be saved."), file.errorString());
            current = file.readAll();
            // The file as it was read was one we may write, with this UID: only a changed
            // one needs looking at again.
            const bool asRead = r.origin && old.isEmpty() && !r.origin->text.isEmpty() && *current == r.origin->text;
            // The short cut needs the same bytes at the same path as when the reminder was read. A
            // moved reminder or one without an origin takes the full check of parsing and
            // comparing the UID.
            if (!asRead) {
                const auto onDisk = ics::parse(*current);
                if (!onDisk)
                    return error(WriteFailed, QStringLiteral("The reminder's file is not one this program may write."), path);
                if (onDisk->uid != r.uid)
                    return error(WriteFailed, QStringLiteral("Another reminder holds the reminder's file name."), path);
            }
        } else if (r.origin && old.isEmpty()) {
            // Only for a reminder that was read from this very path: writing it anew would bring
            // back what somebody deleted. A new or moved reminder may find no file here.
            return error(WriteFailed, QStringLiteral("The reminder was deleted since it was read."), path);
        }
        // `current` is null when the file is to be made; otherwise the serializer gets the bytes
        // on disk to work the changes into.
        QByteArray bytes = ics::serialize(r, QDateTime::currentDateTimeUtc(), current ? &*current : nullptr);
        if (current && bytes == *current)
            return Status::success(); // nothing changed: nothing written, nothing for a sync tool to send
        out.kind = Planned::Kind::Write;
        out.bytes = std::move(bytes);
        out.movedFrom = old;
        return Status::success();
    }

    // The writes of a commit go to the disk together: one wait for all of them.
    void writeBatch(std::vector<Planned>& batch, std::optional<Error>& first)
    {
        // The results are matched to `batch` by index, so both must keep the same order and
        // length. The bytes are moved out, while path and movedFrom stay in the batch for the
        // steps after the write.
        std::vector<foundation::FileContent> files;
        files.reserve(batch.size());
        for (Planned& p : batch) {
            expectOwnChange(p.path);
            files.push_back({p.path, std::move(p.bytes)});
        }
        const std::vector<Status> written = foundation::writeFilesAtomically(files, foundation::FileAccess::Shared);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // One failed file does not stop the rest. `first` keeps the earliest error over the
            // whole commit, so a value already there is not replaced.
            if (!written[i].ok()) {
                forgetOwnChange(batch[i].path);
                if (!first)
                    first = error(WriteFailed, QStringLiteral("The reminder could not be saved."),
                                  written[i].error().failureReason);
                continue;
            }
            // The old file goes only after the new one was written: a failed write leaves the
            // reminder in its old list, since the loop has moved on before reaching this step.
            if (const QString& old = batch[i].movedFrom; !old.isEmpty()) {
                expectOwnChange(old);
                if (!QFile::remove(old))
                    forgetOwnChange(old);
            }
        }
        batch.clear();
    }

    // Carries out the changes in two steps, planning and then disk work in the order of `work`.
    // Removals happen at once, writes collect in a batch, and a batch is written early only when a
    // later change touches one of its files. Failures do not undo or stop other changes; the first
    // one is returned.
    Status commit(const std::vector<Pending>& work)
    {
        const int count = int(work.size());
        std::vector<Planned> plans(work.size());
        std::vector<Status> planned(work.size(), Status::success());
        // Working a change out only reads the disk: when no two changes touch one file (a
        // store copy, completing them all) a few threads share that work.
        bool distinct = true;
        {
            QSet<QString> touched;
            for (const Pending& op : work) {
                const auto [path, old] = pathsOf(op);
                // Both paths of a move count. Saving one reminder twice meets the same path, and
                // moving a reminder out of list A and then removing A's file meets it as the
                // move's old file.
                distinct = distinct && !touched.contains(path) && (old.isEmpty() || !touched.contains(old));
                touched.insert(path);
                if (!old.isEmpty())
                    touched.insert(old);
            }
        }
        constexpr int kChangesPerThread = 32;
        constexpr int kMostThreads = 4;
        // 20 changes run on 1 thread, 100 on 3 and 200 on 4. When changes share a file nothing is
        // planned ahead, as the later plan depends on the earlier write.
        const int threads = distinct ? std::clamp(count / kChangesPerThread, 1, kMostThreads) : 1;
        if (distinct) {
            foundation::concurrentPerform(threads, [&](int firstIndex) {
                // Each index belongs to one thread, so the elements of `plans` and `planned` are
                // written without a lock.
                for (int i = firstIndex; i < count; i += threads)
                    planned[std::size_t(i)] = plan(work[std::size_t(i)], plans[std::size_t(i)]);
            });
        }
        std::optional<Error> first;
        std::vector<Planned> batch;
        QSet<QString> batched; // the files the batch is changing
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (!distinct) {
                // A change to a file still in the batch is worked out on what the batch wrote.
                const auto [path, old] = pathsOf(work[i]);
                // Planned against the old file, the second change would undo the first or miss it,
                // so the batch goes to disk before this change is worked out.
                if (batched.contains(path) || (!old.isEmpty() && batched.contains(old))) {
                    writeBatch(batch, first);
                    batched.clear();
                }
                planned[i] = plan(work[i], plans[i]);
            }
            // An error from planning is recorded here rather than on the threads, so that the
            // first in the order of `work` is the one kept.
            if (!planned[i].ok()) {
                if (!first)
                    first = planned[i].error();
                continue;
            }
            Planned& p = plans[i];
            if (p.kind == Planned::Kind::Remove) {
                // A removal need not wait for the batch: a file that the batch still holds was
                // written out above, before the removal was planned.
                expectOwnChange(p.path);
                if (!QFile::remove(p.path)) {
                    forgetOwnChange(p.path);
                    if (!first)
                        first = error(RemoveFailed, QStringLiteral("The reminder could not be removed."), p.path);
                }
            } else if (p.kind == Planned::Kind::Write) {
                // The old file of a move is noted too, since it stays on disk until the batch is
                // written.
                batched.insert(p.path);
                if (!p.movedFrom.isEmpty())
                    batched.insert(p.movedFrom);
                batch.push_back(std::move(p));
            }
        }
        // Writes what is left; an empty batch passes through without effect on the result.
        writeBatch(batch, first);
        if (first)
            return *first;
        return Status::success();
    }

    // Runs on the worker and settles `access` before calling the completion, so that the
    // completion can already use the store. It is called on the worker too.
    void answerAccess(AccessAuthority::Answer answer, const AccessCompletion& completion)
    {
        // An answer that carries an error counts as refused even if it says granted.
        bool granted = answer.granted && !answer.error;
        // The root and our own folders are made; a sync tool's are its own. One that
        // cannot be made leaves nothing to read or write: no access.
        for (const SourceFolder& s : sources) {
            const bool ours = s.source.type == Source::Type::Local || &s == &sources.front(); // the root
            // mkpath also succeeds for a folder that is already there. After a first failure
            // `granted` is false and no further folder is tried.
            if (granted && ours && !QDir().mkpath(s.path)) {
                answer.error = error(WriteFailed, QStringLiteral("The reminders folder could not be created."), s.path);
                granted = false;
            }
        }
        access = granted ? 1 : -1;
        if (granted) {
            std::weak_ptr<Impl> weak = self;
            // Watching starts on a later turn of the main loop, after the folders were made,
            // because a missing folder would get no watch.
            async([weak] {
                if (auto strong = weak.lock())
                    strong->watch();
            });
        }
        if (completion)
            completion(granted, answer.error);
    }

    std::mutex queueMutex; // guards `queue` against an answer arriving while the store goes
    // Set by the constructor before a task can be queued. It is weak because a shared pointer to
    // itself would keep the state from being freed.
    std::weak_ptr<Impl> self;
    // Reads on a thread of its own; last, so that it stops before what its handler uses goes.
    foundation::FileWatcher watcher{[this](const foundation::FileWatcher::Batch& batch) { changesRead(batch); }};
};

EventStore::EventStore(Options options) : d(std::make_shared<Impl>())
{
    // Needed before requestAccess or a commit, whose queued tasks are built from this pointer.
    d->self = d;
    d->owner = this;
    d->sources = std::move(options.sources);
    // This gives the list of accounts at least one entry, which calendarPath and answerAccess need
    // for front().
    if (d->sources.empty())
        d->sources.push_back({Source{QStringLiteral("local"), QStringLiteral("Local"), Source::Type::Local}, defaultRoot()});
    // Paths are joined with '/' and compared as text. "/a/lists/" becomes "/a/lists", so that a
    // watched path and the path recorded for our own change are spelled alike.
    for (SourceFolder& s : d->sources)
        s.path = QDir::cleanPath(s.path);
    d->defaultCalendar = options.defaultCalendarIdentifier;
    d->authority = options.authority ? std::move(options.authority) : std::make_unique<GrantingAccessAuthority>();
    d->queue = std::make_unique<foundation::WorkQueue>("reminders");
}

// Ends the work in order: first the worker, whose tasks still use the state, then the watcher,
// which could start another gather, then the timer. Clearing `owner` last makes main queue tasks
// that are still waiting return without posting.
EventStore::~EventStore()
{
    std::unique_ptr<foundation::WorkQueue> queue;
    {
        // The queue is taken out under the lock but drained outside it, so an access answer that
        // arrives meanwhile finds null and returns instead of waiting for the drain.
        std::lock_guard lock(d->queueMutex);
        queue = std::move(d->queue);
    }
    queue.reset(); // runs what is queued, then joins: no worker task outlives us
    d->stopWatching();
    d->gatherTask.cancel();
    d->owner = nullptr;
}

QString EventStore::configPath()
{
    return foundation::Bundle::folder(foundation::Bundle::Folder::Config) + QStringLiteral("/reminders.conf");
}

// The first usable root line of the configuration wins; without one the lists go in a folder below
// the data folder. root = "~/Lists" loses its quotes and becomes the home folder followed by
// /Lists.
QString EventStore::defaultRoot()
{
    QFile conf(configPath());
    if (conf.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'));
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (!line.startsWith(QLatin1String("root")))
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The whole name before '=' must match, so a line such as "rootless = x" passes the
            // quick test above but is skipped here.
            if (eq < 0 || line.left(eq).trimmed() != QLatin1String("root"))
                continue;
            QString value = line.mid(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            // Only a plain "~" or a leading "~/" stands for the home folder. "~name/x" stays as it
            // is and is then refused as not absolute.
            if (value == QLatin1String("~") || value.startsWith(QLatin1String("~/")))
                value = QDir::homePath() + value.mid(1);
            if (QDir::isAbsolutePath(value))
                return QDir::cleanPath(value);
            // A relative path would depend on the working directory. The search goes on, so a
            // later root line can still count.
            SystemLog::write(QStringLiteral("Ignoring root=%1 in %2: not an absolute path").arg(value, configPath()));
        }
    }
    return foundation::Bundle::baseFolder(foundation::Bundle::Folder::Data) + QStringLiteral("/calendars");
}

void EventStore::requestAccess(AccessCompletion completion)
{
    // Asked on a later turn of main, so that nothing answers inside this call; the answer
    // is handled on the worker.
    std::weak_ptr<Impl> weak = d;
    foundation::MainQueue::async([weak, completion = std::move(completion)]() mutable {
        auto strong = weak.lock();
        if (!strong || !strong->owner)
            return;
        // The authority may keep this callback for long, so it holds the state weakly and an
        // answer after the store's end does nothing.
        strong->authority->requestDecision([weak, completion](AccessAuthority::Answer answer) mutable {
            auto impl = weak.lock();
            if (!impl)
                return;
            // The answer may come from another thread while the destructor takes the queue away.
            // The lock makes the test for null and the use of the queue one step.
            std::lock_guard lock(impl->queueMutex);
            if (!impl->queue)
                return; // the store is gone
            impl->queue->async([weak, completion = std::move(completion), answer = std::move(answer)]() mutable {
                auto impl = weak.lock();
                if (impl)
                    impl->answerAccess(std::move(answer), completion);
            });
        });
    });
}

// False both while undecided and after a refusal.
bool EventStore::hasAccess() const { return d->access.load() == 1; }

std::vector<Source> EventStore::sources() const
{
    if (!hasAccess())
        return {};
    std::vector<Source> out;
    for (const SourceFolder& s : d->sources)
        out.push_back(s.source);
    return out;
}

std::vector<Calendar> EventStore::calendars() const
{
    if (!hasAccess())
        return {};
    return d->listCalendars();
}

// Without access the list is empty, so this finds nothing then as well.
std::optional<Calendar> EventStore::calendarWithIdentifier(const QString& identifier) const
{
    for (const Calendar& c : calendars())
        if (c.identifier == identifier)
            return c;
    return std::nullopt;
}

std::optional<Calendar> EventStore::defaultCalendarForNewReminders() const
{
    const std::vector<Calendar> lists = calendars();
    if (!d->defaultCalendar.isEmpty()) {
        for (const Calendar& c : lists)
            if (c.identifier == d->defaultCalendar)
                return c;
        // A configured list that is missing gives no result rather than another list, so that new
        // reminders do not land somewhere unexpected.
        return std::nullopt;
    }
    // The first list of the first synced account that has one, else the first local list.
    for (const Source::Type type : {Source::Type::Synced, Source::Type::Local})
        for (const SourceFolder& s : d->sources)
            if (s.source.type == type)
                for (const Calendar& c : lists)
                    if (c.sourceIdentifier == s.source.identifier)
                        return c;
    return std::nullopt;
}

// Makes only the folder. The title is in the returned value and reaches the disk with
// saveCalendar; until then listings show the identifier as the title. No change notification is
// queued here.
Result<Calendar> EventStore::createCalendar(const QString& title, const QString& sourceIdentifier)
{
    if (!hasAccess())
        return error(NoAccess, QStringLiteral("Access to reminders was not granted."));
    const SourceFolder* source = d->sourceFolder(sourceIdentifier);
    if (!source)
        return error(BadCalendar, QStringLiteral("The account does not exist."), sourceIdentifier);
    Calendar c;
    c.identifier = foundation::makeUuidString();
    c.title = title;
    c.sourceIdentifier = sourceIdentifier;
    const QString path = source->path + QLatin1Char('/') + c.identifier;
    // The new folder would otherwise come back as news through the watch on its account folder.
    d->expectOwnChange(path);
    if (!QDir().mkpath(path)) {
        d->forgetOwnChange(path);
        return error(WriteFailed, QStringLiteral("The list could not be created."), path);
    }
    d->addWatch(path); // at once, so that what we write in it next is known as ours
    return c;
}

// The title is written at once whatever `commit` says; the flag only decides whether the change
// notification is queued.
Status EventStore::saveCalendar(const Calendar& calendar, bool commit)
{
    if (!hasAccess())
        return error(NoAccess, QStringLiteral("Access to reminders was not granted."));
    if (!isPlainName(calendar.identifier) || !QFileInfo(d->calendarPath(calendar.identifier)).isDir())
        return error(NoSuchCalendar, QStringLiteral("The list does not exist."), calendar.identifier);
    QString why;
    const QString titlePath = d->calendarPath(calendar.identifier) + QStringLiteral("/displayname");
    d->expectOwnChange(titlePath);
    if (!writeAtomically(titlePath, calendar.title.toUtf8(), &why)) {
        d->forgetOwnChange(titlePath);
        return error(WriteFailed, QStringLiteral("The list could not be saved."), why);
    }
    if (commit)
        d->postChanged();
    return Status::success();
}

// Deletes the reminder files one by one, and the folder only if no .ics file had to be kept. Like
// saveCalendar it works at once, and `commit` only governs the notification. An error because of
// kept files comes after the readable reminders were already deleted, which is why the
// notification is queued before it.
Status EventStore::removeCalendar(const Calendar& calendar, bool commit)
{
    if (!hasAccess())
        return error(NoAccess, QStringLiteral("Access to reminders was not granted."));
    if (!isPlainName(calendar.identifier) || !QFileInfo(d->calendarPath(calendar.identifier)).isDir())
        return error(NoSuchCalendar, QStringLiteral("The list does not exist."), calendar.identifier);
    // Files we may not write are not ours to delete either: they stay, with the list.
    const QString folder = d->calendarPath(calendar.identifier);
    const QDir dir(folder);
    int kept = 0;
    // Hidden files are listed too, unlike in readCalendar, so that an unreadable hidden .ics file
    // also keeps the folder from being removed.
    for (const QString& name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files | QDir::Hidden)) {
        if (d->readFile(calendar.identifier, name)) {
            d->expectOwnChange(dir.filePath(name));
            if (!QFile::remove(dir.filePath(name)))
                d->forgetOwnChange(dir.filePath(name));
        } else {
            ++kept;
            SystemLog::write(QStringLiteral("Keeping %1 in the list being removed").arg(dir.filePath(name)));
        }
    }
    if (kept == 0) {
        // Each entry left in the folder that the watcher reports needs its own expectation; the
        // folder's removal is reported by the account folder above it.
        const QString titlePath = folder + QStringLiteral("/displayname");
        if (QFileInfo::exists(titlePath))
            d->expectOwnChange(titlePath);
        d->expectOwnChange(folder);
        if (!QDir(folder).removeRecursively())
            return error(RemoveFailed, QStringLiteral("The list could not be removed."), calendar.identifier);
    }
    if (commit)
        d->postChanged();
    if (kept > 0)
        return error(RemoveFailed, QStringLiteral("The list was kept: %1 files in it are not reminders this program may change.").arg(kept),
                     folder);
    return Status::success();
}

// Reads on the worker and calls the completion there. The result is absent without access, without
// a list in the predicate or when no account folder exists; if it is present but empty, nothing
// matched.
void EventStore::fetchIncompleteReminders(ReminderPredicate predicate, FetchCompletion completion)
{
    // The plain pointer holds because the destructor runs the queue to its end before the state
    // can go.
    Impl* impl = d.get();
    d->queue->async([impl, predicate = std::move(predicate), completion = std::move(completion)] {
        std::optional<std::vector<Reminder>> result;
        // Access is tested when the task runs, so a fetch queued behind an access answer sees the
        // outcome of that answer.
        if (impl->access.load() == 1 && !predicate.calendarIdentifiers.empty() && impl->anyRootReadable()) {
            result.emplace();
            for (const QString& id : predicate.calendarIdentifiers) {
                if (!isPlainName(id))
                    continue;
                for (Reminder& r : impl->readCalendar(id)) {
                    if (r.completed)
                        continue;
                    // The range includes its start and leaves out its end: from 10:00 to 11:00
                    // takes a reminder due at 10:00 but not one due at 11:00. With either bound
                    // set, reminders without a due time are dropped.
                    if (predicate.dueStarting || predicate.dueEnding) {
                        const auto due = instantOf(r.dueDateComponents, r.dueTimeZone);
                        if (!due || (predicate.dueStarting && *due < *predicate.dueStarting)
                            || (predicate.dueEnding && *due >= *predicate.dueEnding))
                            continue;
                    }
                    result->push_back(std::move(r));
                }
            }
        }
        if (completion)
            completion(std::move(result));
    });
}

// Tries the file name made from the UID in each list first, which opens few files. Other programs
// may name files differently, so a miss falls back to reading whole lists until the UID turns up.
// All of it runs on the calling thread.
std::optional<Reminder> EventStore::reminderWithIdentifier(const QString& uid) const
{
    if (!hasAccess() || uid.isEmpty())
        return std::nullopt;
    for (const Calendar& c : d->listCalendars()) {
        // The name alone is no proof: the file may hold another reminder, so the UID inside must
        // match.
        if (auto r = d->readFile(c.identifier, ics::fileNameForUid(uid)); r && r->uid == uid)
            return r;
    }
    for (const Calendar& c : d->listCalendars())
        for (Reminder& r : d->readCalendar(c.identifier))
            if (r.uid == uid)
                return std::move(r);
    return std::nullopt;
}

// Queues a copy, so changes the caller makes afterwards need another save. With `commit` false
// nothing is written until commit() is called, and reset() drops it. With `commit` true the status
// covers all pending changes, not just this one.
Status EventStore::saveReminder(Reminder& reminder, bool commit)
{
    if (!hasAccess())
        return error(NoAccess, QStringLiteral("Access to reminders was not granted."));
    if (!isPlainName(reminder.calendarIdentifier) || !QFileInfo(d->calendarPath(reminder.calendarIdentifier)).isDir())
        return error(NoSuchCalendar, QStringLiteral("The reminder's list does not exist."), reminder.calendarIdentifier);
    // Set on the caller's object before it is copied, so that a second save has the same UID and
    // updates the same file.
    if (reminder.uid.isEmpty())
        reminder.uid = foundation::makeUuidString();
    {
        std::lock_guard lock(d->mutex);
        d->pending.push_back({false, reminder});
    }
    // The lock was released with the block above; commit() takes the same mutex and would block on
    // it otherwise.
    return commit ? this->commit() : Status::success();
}

// Queues the removal like a save. The file is looked at only on commit, and one that is gone by
// then counts as success.
Status EventStore::removeReminder(const Reminder& reminder, bool commit)
{
    if (!hasAccess())
        return error(NoAccess, QStringLiteral("Access to reminders was not granted."));
    if (reminder.uid.isEmpty())
        return error(NoSuchCalendar, QStringLiteral("The reminder was never saved."));
    {
        std::lock_guard lock(d->mutex);
        d->pending.push_back({true, reminder});
    }
    return commit ? this->commit() : Status::success();
}

Status EventStore::commit()
{
    std::vector<Impl::Pending> work;
    {
        std::lock_guard lock(d->mutex);
        // Taken out in one step, so that changes queued from now on wait for the next commit. The
        // lock must be free before the work starts, because reading a damaged file locks the same
        // mutex to log it.
        work.swap(d->pending);
    }
    if (work.empty())
        return Status::success();
    const Status committed = d->commit(work);
    // Posted even after an error, since some of the changes may have reached the disk.
    d->postChanged();
    return committed;
}

// Forgets the changes not yet committed. Lists are not affected, as their changes are written at
// once.
void EventStore::reset()
{
    std::lock_guard lock(d->mutex);
    d->pending.clear();
}

// `fn` goes on the queue that fetches and access answers use, and so runs on the worker.
void EventStore::barrier(std::function<void()> fn) { d->queue->async(std::move(fn)); }

} // namespace platform::reminders
