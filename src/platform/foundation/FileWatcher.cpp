/*
 * Reads an inotify descriptor on a thread of its own and turns the kernel's raw events into
 * batches for one handler. start() opens the descriptor and an eventfd, watch() registers folders,
 * and run() polls both, translating events through two maps that tie watch descriptors to folder
 * paths. One mutex guards the maps and descriptors; it is released before the handler runs and
 * before stop() joins the thread, because both may need it. The order is start(), watch(), stop();
 * stop() forgets every watch, so after a restart the folders must be watched again.
 */
#include "platform/foundation/FileWatcher.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

const QString kDomain = QStringLiteral("NSPOSIXErrorDomain");

Error watchError(int code, const QString& description, const QString& path = {})
{
    Error error = Error::make(kDomain, code, description, QString::fromLocal8Bit(std::strerror(code)));
    if (!path.isEmpty())
        error.userInfo.insert(QStringLiteral("path"), path);
    return error;
}

// The self events are requested whatever was asked, so that translate() can report Gone.
// IN_ONLYDIR makes inotify_add_watch() refuse a path that is no folder.
std::uint32_t maskOf(FileWatcher::Changes changes)
{
    using Change = FileWatcher::Change;
    std::uint32_t mask = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF;
    if (changes & Change::Written)
        mask |= IN_CLOSE_WRITE;
    if (changes & Change::Created)
        mask |= IN_CREATE;
    if (changes & Change::Removed)
        mask |= IN_DELETE;
    if (changes & Change::MovedOut)
        mask |= IN_MOVED_FROM;
    if (changes & Change::MovedIn)
        mask |= IN_MOVED_TO;
    return mask;
}

FileWatcher::Changes changesOf(std::uint32_t mask)
{
    using Change = FileWatcher::Change;
    FileWatcher::Changes changes;
    if (mask & IN_CLOSE_WRITE)
        changes |= Change::Written;
    if (mask & IN_CREATE)
        changes |= Change::Created;
    if (mask & IN_DELETE)
        changes |= Change::Removed;
    if (mask & IN_MOVED_FROM)
        changes |= Change::MovedOut;
    if (mask & IN_MOVED_TO)
        changes |= Change::MovedIn;
    return changes;
}

// Enough for a burst; a longer stream is handed over in several batches, so that a stop
// is seen between them.
constexpr int kReadsPerBatch = 64;

} // namespace

struct FileWatcher::Impl {
    Handler handler;

    mutable std::mutex mutex; // guards what follows; never held while the handler runs
    int inotifyFd = -1;
    int wakeFd = -1;
    std::thread thread;
    bool stopping = false;
    struct Watch {
        QString folder;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::map<int, Watch> watches;           // descriptor -> what it watches
    std::map<QString, int> descriptors;     // folder -> descriptor

    // Caller holds the mutex.
    void forget(std::map<int, Watch>::iterator it)
    {
        // A folder deleted, made again and watched again has a new descriptor under the same path.
        // A late event of the old watch must then leave the path's entry alone, which the
        // comparison of descriptors ensures.
        if (auto d = descriptors.find(it->second.folder); d != descriptors.end() && d->second == it->first)
            descriptors.erase(d);
        watches.erase(it);
    }

    // Whether `watch`'s path still names the folder it watches (a folder renamed and
    // watched again under its new name).
    static bool stillThere(const Watch& watch)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(watch.folder).constData(), &info) == 0 && info.st_dev == watch.device
            && info.st_ino == watch.inode;
    }

    // Caller holds the mutex.
    void translate(const inotify_event& event, Batch& batch)
    {
        // An overflow event carries the descriptor -1, so it has to be seen before the lookup,
        // which would drop it.
        if (event.mask & IN_Q_OVERFLOW) {
            batch.overflowed = true;
            return;
        }
        const auto it = watches.find(event.wd);
        if (it == watches.end())
            return; // a watch already ended
        // A copy, because forget() erases the entry it comes from.
        const QString folder = it->second.folder;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            // After a move the kernel follows the folder to its new name; the path we
            // report no longer names it, so the watch ends there, unless it was watched
            // again under the new name already.
            if ((event.mask & IN_MOVE_SELF) && stillThere(it->second))
                return;
            if (event.mask & IN_MOVE_SELF)
                ::inotify_rm_watch(inotifyFd, event.wd);
            // When a watch ends the kernel sends IN_IGNORED too; with the entry gone, the lookup
            // above drops it, so Gone is reported once.
            forget(it);
            batch.events.push_back({folder, QString(), Change::Gone, true});
            return;
        }
        const Changes changes = changesOf(event.mask);
        if (!changes)
            return;
        batch.events.push_back({folder, event.len ? QFile::decodeName(event.name) : QString(), changes,
                                (event.mask & IN_ISDIR) != 0});
    }

    void run(int fd, int wake)
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The eventfd is never read, so it stays readable and a stop is seen at the next poll
            // even if it came while the handler ran. Events still queued then are not delivered.
            if (fds[1].revents)
                return;
            Batch batch;
            for (int reads = 0; reads < kReadsPerBatch; ++reads) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                // The descriptor is non-blocking: once the queue is empty the read fails with
                // EAGAIN and the batch is complete.
                if (n <= 0)
                    break;
                std::lock_guard lock(mutex);
                for (ssize_t offset = 0; offset < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    // Events vary in size: a 16-byte header plus len bytes of padded name, so a
                    // name padded to 16 bytes moves the offset by 32.
                    offset += ssize_t(sizeof(inotify_event) + event->len);
                    translate(*event, batch);
                }
            }
            if (batch.overflowed || !batch.events.empty())
                handler(batch);
        }
    }
};

FileWatcher::FileWatcher(Handler handler) : d(std::make_unique<Impl>())
{
    d->handler = std::move(handler);
}

FileWatcher::~FileWatcher()
{
    stop();
}

Status FileWatcher::start()
{
    std::lock_guard lock(d->mutex);
    if (d->thread.joinable())
        return Status::success();
    if (d->stopping)
        return watchError(ECANCELED, QStringLiteral("The file watcher is stopping."));
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const int code = errno;
    if (fd < 0)
        return watchError(code, QStringLiteral("No file watch could be opened."));
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int wakeCode = errno;
        ::close(fd);
        return watchError(wakeCode, QStringLiteral("No file watch could be opened."));
    }
    d->inotifyFd = fd;
    d->wakeFd = wake;
    // run() gets the descriptors by value, so it needs no lock to read them.
    d->thread = std::thread([impl = d.get(), fd, wake] { impl->run(fd, wake); });
    return Status::success();
}

bool FileWatcher::isRunning() const
{
    std::lock_guard lock(d->mutex);
    return d->thread.joinable();
}

Status FileWatcher::watch(const QString& folder, Changes changes)
{
    const QString path = QDir::cleanPath(folder);
    const QByteArray encoded = QFile::encodeName(path);
    std::lock_guard lock(d->mutex);
    if (d->inotifyFd < 0)
        return watchError(EBADF, QStringLiteral("The file watcher is not running."), path);
    const int wd = ::inotify_add_watch(d->inotifyFd, encoded.constData(), maskOf(changes));
    if (wd < 0)
        return watchError(errno, QStringLiteral("The folder “%1” cannot be watched.").arg(path), path);
    // Device and inode let stillThere() tell later whether the path still names this folder.
    struct stat info {};
    ::stat(encoded.constData(), &info);
    // The same folder under another name (renamed, then watched again) is one descriptor.
    if (auto known = d->watches.find(wd); known != d->watches.end() && known->second.folder != path)
        d->forget(known);
    d->watches[wd] = {path, info.st_dev, info.st_ino};
    d->descriptors[path] = wd;
    return Status::success();
}

bool FileWatcher::isWatching(const QString& folder) const
{
    std::lock_guard lock(d->mutex);
    return d->descriptors.count(QDir::cleanPath(folder)) > 0;
}

void FileWatcher::stop()
{
    // Moved out under the lock and joined outside it: the thread may be waiting for the mutex in
    // run() or in a handler's watch(), and a join under the lock would never end. Meanwhile
    // stopping makes start() fail with ECANCELED.
    std::thread thread;
    {
        std::lock_guard lock(d->mutex);
        thread = std::move(d->thread);
        d->stopping = true;
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(d->wakeFd, &one, sizeof one);
        }
    }
    if (thread.joinable())
        thread.join();
    // The descriptors are closed after the join, so run() does not poll a number that has since
    // been given to another file.
    std::lock_guard lock(d->mutex);
    if (d->inotifyFd >= 0)
        ::close(d->inotifyFd);
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
    d->inotifyFd = d->wakeFd = -1;
    d->watches.clear();
    d->descriptors.clear();
    d->stopping = false;
}

} // namespace platform::foundation
