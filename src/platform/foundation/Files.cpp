/*
 * Replaces files so that a crash leaves old or new content, keeps the program's own folder
 * private, and names and takes lock files. In a write, stage() fills a temporary file beside each
 * target, the batch flushes and closes it, and a rename puts it over the target; the folders are
 * flushed last. A whole batch is flushed before its first rename. Data writes and flushes go
 * through a replaceable FileWrites shared by the whole process, while the other calls go to the
 * kernel directly. Errors carry the errno, which is read before a cleanup call can change it.
 */
#include "platform/foundation/Files.h"

#include "platform/foundation/WorkQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

constexpr int kTemporarySuffix = 6;
const char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

FileWrites& systemWrites()
{
    static FileWrites writes;
    return writes;
}

// Null means the system's calls. Atomic, because the threads of a batch read it while they write
// and flush.
std::atomic<FileWrites*> g_writes{nullptr};

FileWrites& writes()
{
    FileWrites* installed = g_writes.load();
    return installed ? *installed : systemWrites();
}

QString reasonOf(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Error writeError(const QString& path, int code)
{
    Error error = Error::make(QStringLiteral("NSPOSIXErrorDomain"), code,
                              QStringLiteral("The file “%1” couldn’t be saved.").arg(QFileInfo(path).fileName()),
                              reasonOf(code));
    error.userInfo.insert(QStringLiteral("path"), path);
    return error;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    writes().fsync(fd);
    ::close(fd);
}

// A new file beside `path`, "<name>.XXXXXX", made with `mode`; -1 with errno on failure.
int makeTemporary(const QByteArray& path, mode_t mode, QByteArray& made)
{
    thread_local std::minstd_rand random(std::random_device{}());
    // The array holds 62 letters and digits and a terminating zero, 63 bytes, so the last index
    // drawn is 63 - 2 = 61.
    std::uniform_int_distribution<int> letter(0, int(sizeof(kSuffixLetters)) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = path + '.';
        for (int i = 0; i < kTemporarySuffix; ++i)
            made += kSuffixLetters[letter(random)];
        // O_EXCL refuses a name that exists, even as a link, so another file is not overwritten.
        // That refusal alone leads to a new name; any other error goes back at once.
        const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The canonical form of a path whose last parts may not exist yet.
QString canonicalTarget(const QString& target)
{
    QString existing = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    QString rest;
    // Parts move from existing to rest until the remainder resolves. With only /home/u there,
    // /home/u/new/a.json gives the rest /a.json, then /new/a.json, and ends as the canonical form
    // of /home/u followed by /new/a.json.
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return QDir::cleanPath(QStringLiteral("/") + rest);
}

} // namespace

ssize_t FileWrites::write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

int FileWrites::fsync(int fd)
{
    return ::fsync(fd);
}

// Returns null when none was installed; passing that back restores the system's calls. The
// replaced object must outlive a write already under way, which may still be running in it.
FileWrites* setFileWrites(FileWrites* installed)
{
    return g_writes.exchange(installed);
}

namespace {

// A file of a batch on its way: its temporary file, open until it is flushed.
struct Staged {
    std::size_t index = 0;
    QByteArray target;
    QByteArray temporary;
    int fd = -1;
};

// The mode a new shared file gets. Read from the kernel where it tells: setting the
// umask to read it would change it for every thread meanwhile.
mode_t newSharedFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The line holds an octal number: 0022 is read as 18, and 0666 & ~022 gives 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t modeFor(const QByteArray& target, FileAccess access, mode_t newShared)
{
    // Private ignores the mode of an existing file, so one that was open to others is replaced by
    // one that is not. Shared keeps it: a target at 0640 gets a 0640 replacement.
    if (access != FileAccess::Shared)
        return 0600;
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0)
        return existing.st_mode & 07777;
    return newShared;
}

// Makes the temporary file beside the target and writes `bytes` into it; 0, or the errno
// with nothing left behind.
int stage(Staged& file, const QByteArray& bytes, FileAccess access, mode_t newShared)
{
    const mode_t mode = modeFor(file.target, access, newShared);
    file.fd = makeTemporary(file.target, mode, file.temporary);
    if (file.fd < 0)
        return errno;
    // The code arrives by value, so close() and unlink() cannot change the errno being reported.
    auto fail = [&](int code) {
        ::close(file.fd);
        ::unlink(file.temporary.constData());
        file.fd = -1;
        return code;
    };
    // open() applies the umask; a shared file keeps exactly the mode it had.
    if (access == FileAccess::Shared && ::fchmod(file.fd, mode) != 0)
        return fail(errno);
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    // A write may take fewer bytes than asked: if 4096 of 10000 go, data moves on by 4096 and 5904
    // are left. An interrupted call is repeated, and one that takes nothing counts as a full disk,
    // which also keeps the loop from spinning.
    while (left > 0) {
        const ssize_t written = writes().write(file.fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : ENOSPC);
        data += written;
        left -= std::size_t(written);
    }
    return 0;
}

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    return writeFilesAtomically({FileContent{path, bytes}}, access).front();
}

std::vector<Status> writeFilesAtomically(const std::vector<FileContent>& files, FileAccess access)
{
    const int count = int(files.size());
    // Both vectors are sized before the threads start, and each index belongs to one thread, so
    // neither needs a lock.
    std::vector<Status> results(files.size(), Status::success());
    std::vector<QByteArray> temporaries(files.size()); // empty: failed, nothing to rename
    // Making, renaming and flushing files is the kernel's work, which several threads
    // share well; a few files are not worth the threads.
    constexpr int kFilesPerThread = 32;
    constexpr int kMostThreads = 4;
    // Few enough open at once to stay far below the descriptor limit.
    constexpr int kOpenAtOnce = 128 / kMostThreads;
    // 100 files give 3 threads: the first takes 0, 3, 6 and so on, the second 1, 4, 7. From 128
    // files on it stays at 4; an empty batch gets 1, whose loops run no turn.
    const int threads = std::clamp(count / kFilesPerThread, 1, kMostThreads);
    // Read once, before the threads start: the fallback sets the umask to 0 for a moment, which
    // another thread could mistake for the real one.
    const mode_t newShared = access == FileAccess::Shared ? newSharedFileMode() : 0600;
    concurrentPerform(threads, [&](int first) {
        std::vector<Staged> open;
        // A group is up to 32 files of this thread. With 3 threads, the first stages 0 to 93 in
        // steps of 3, flushes and closes them, then goes on at 96.
        for (int group = first; group < count; group += threads * kOpenAtOnce) {
            open.clear();
            for (int i = group; i < std::min(count, group + threads * kOpenAtOnce); i += threads) {
                Staged file;
                file.index = std::size_t(i);
                file.target = QFile::encodeName(files[file.index].path);
                if (const int code = stage(file, files[file.index].bytes, access, newShared); code != 0) {
                    results[file.index] = writeError(files[file.index].path, code);
                    continue;
                }
                // Every file's write-back starts before the first wait, so the flushes
                // below mostly find their data on the disk already.
                ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                open.push_back(std::move(file));
            }
            for (Staged& file : open) {
                // The data must be on the disk before the rename makes it the file.
                int code = writes().fsync(file.fd) == 0 ? 0 : errno;
                // close() can report a failed write too, so its error counts, but an fsync error
                // came first and is kept.
                if (::close(file.fd) != 0 && code == 0)
                    code = errno;
                if (code != 0) {
                    ::unlink(file.temporary.constData());
                    results[file.index] = writeError(files[file.index].path, code);
                    continue;
                }
                temporaries[file.index] = std::move(file.temporary);
            }
        }
    });
    // Every file is on the disk before the first becomes the file.
    concurrentPerform(threads, [&](int first) {
        for (int i = first; i < count; i += threads) {
            const QByteArray& temporary = temporaries[std::size_t(i)];
            if (temporary.isEmpty())
                continue;
            // The temporary file lies in the target's folder, so the rename stays on one file
            // system and replaces the target in one step.
            if (::rename(temporary.constData(), QFile::encodeName(files[std::size_t(i)].path).constData()) != 0) {
                const int code = errno;
                ::unlink(temporary.constData());
                results[std::size_t(i)] = writeError(files[std::size_t(i)].path, code);
            }
        }
    });
    // And the renames themselves, once a folder.
    std::vector<QByteArray> folders;
    // Only a folder that saw a successful rename needs the flush; files in the same folder share
    // one.
    for (int i = 0; i < count; ++i) {
        if (temporaries[std::size_t(i)].isEmpty() || !results[std::size_t(i)].ok())
            continue;
        const QByteArray folder = QFile::encodeName(QFileInfo(files[std::size_t(i)].path).absolutePath());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const QByteArray& folder : folders)
        syncFolder(folder);
    return results;
}

bool isTemporaryFileOf(const QString& name, const QString& target)
{
    // For the target a.json, a.json.Ab3xYz fits: 6 + 1 + 6 = 13 characters, with the dot at index
    // 6.
    if (name.size() != target.size() + 1 + kTemporarySuffix || !name.startsWith(target)
        || name.at(target.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = target.size() + 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() > 127 || !std::strchr(kSuffixLetters, char(c.unicode())))
            return false;
    }
    return true;
}

int makeFolders(const QString& path)
{
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(current);
        if (::mkdir(encoded.constData(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat info {};
        // stat() follows links, so a link to a folder passes as a folder.
        if (error == EEXIST && ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

Status makePrivateFolder(const QString& path)
{
    auto failed = [&](int code, const QString& where) {
        Error error = Error::make(QStringLiteral("NSPOSIXErrorDomain"), code,
                                  QStringLiteral("The folder “%1” couldn’t be made private.").arg(path), reasonOf(code));
        error.userInfo.insert(QStringLiteral("path"), where);
        return Status(error);
    };
    if (const int code = makeFolders(path); code != 0)
        return failed(code, path);
    const QByteArray folder = QFile::encodeName(path);
    // O_NOFOLLOW on the folder and fstatat without following on its files: a link in our
    // folder is not a reason to change the mode of whatever it points at.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dirFd < 0)
        return failed(errno, path);
    struct stat info {};
    // Only the owner's bits are kept: 0755 becomes 0700. A folder without bits for others is left
    // as it is.
    if (::fstat(dirFd, &info) == 0 && (info.st_mode & 077) != 0 && ::fchmod(dirFd, info.st_mode & 0700) != 0) {
        const int code = errno;
        ::close(dirFd);
        return failed(code, path);
    }
    // On success the stream owns dirFd, so closedir() closes it as well.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return Status::success();
    }
    Status result = Status::success();
    while (const dirent* entry = ::readdir(dir)) {
        struct stat file {};
        if (::fstatat(dirFd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)
            || (file.st_mode & 077) == 0)
            continue;
        // O_NOFOLLOW and O_NONBLOCK cover an entry replaced since fstatat(): a link is refused,
        // and a pipe does not hold up the open.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 || ::fchmod(fd, file.st_mode & 0700) != 0) {
            // The first failure is the one returned; the files after it are still tried.
            if (result.ok())
                result = failed(errno, path + QLatin1Char('/') + QFile::decodeName(entry->d_name));
        }
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
    return result;
}

FileLock::FileLock(const QString& path)
    : m_path(path)
{
    const QByteArray encoded = QFile::encodeName(path);
    m_fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_failure = reasonOf(errno);
        return;
    }
    // LOCK_NB returns at once with EWOULDBLOCK when another open of the file holds the lock, even
    // one in this process.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_outcome = Outcome::Locked;
        return;
    }
    const int code = errno;
    m_outcome = code == EWOULDBLOCK ? Outcome::Busy : Outcome::Failed;
    m_failure = reasonOf(code);
    ::close(m_fd);
    m_fd = -1;
}

FileLock::~FileLock()
{
    release();
}

// The source gives up the descriptor and reads as Failed, so just one object closes it and claims
// the lock.
FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_outcome(std::exchange(other.m_outcome, Outcome::Failed))
    , m_failure(std::move(other.m_failure))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    // Without this check a self-assignment would release the very lock it should keep.
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_outcome = std::exchange(other.m_outcome, Outcome::Failed);
        m_failure = std::move(other.m_failure);
    }
    return *this;
}

void FileLock::release()
{
    // Closing the last descriptor drops the lock; the file stays, so a waiting
    // process never locks a file that is about to vanish.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString lockPathFor(const QString& target)
{
    // Two names of one file, say through a linked folder, lead to one canonical path and so to one
    // lock.
    const QString canonical = canonicalTarget(target);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    // The runtime folder counts only if it is absolute, a folder, owned by this user and writable;
    // otherwise the lock lies beside the target.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)
        && ::stat(QFile::encodeName(runtime).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && ::access(QFile::encodeName(runtime).constData(), W_OK) == 0) {
        // The hash of the whole path keeps files of the same name in different folders apart; 24
        // hex digits are 96 bits of it.
        const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(24);
        return runtime + QLatin1Char('/') + QFileInfo(canonical).fileName() + QLatin1Char('-') + QString::fromLatin1(hash)
            + QStringLiteral(".lock");
    }
    return canonical + QStringLiteral(".lock");
}

} // namespace platform::foundation
