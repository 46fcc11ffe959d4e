#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>
#include <sys/types.h>

namespace platform::foundation {

// Who may read a file the program writes: only the user (the program's own state), or
// whoever the folder lets in (files other programs share, such as the reminder lists),
// with the mode an existing file already has.
enum class FileAccess { Private, Shared };

// Replaces `path` with `bytes`: a temporary file beside it ("<name>.XXXXXX") is written,
// flushed to the disk, renamed over `path`, and the folder is flushed, so a crash at any
// point leaves either the old file or the new one, whole. On failure the old file stays as
// it was, the temporary file is removed, and the error names the path and the cause
// (NSPOSIXErrorDomain, the errno).
Status writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::Private);

// One file of a batch and the bytes that replace it.
struct FileContent {
    QString path;
    QByteArray bytes;
};
// Replaces many files with the guarantee of writeFileAtomically but far fewer waits for
// the disk: every temporary file is written, all are flushed together, then renamed, and
// each folder is flushed once. A crash at any point leaves each file old or new, whole.
// Each file stands alone: one that fails keeps its old content and its error, the rest
// go on. One status per file, in order. A path must not appear twice.
std::vector<Status> writeFilesAtomically(const std::vector<FileContent>& files,
                                         FileAccess access = FileAccess::Private);

// Whether `name` is a temporary file that writeFileAtomically makes for `target`.
bool isTemporaryFileOf(const QString& name, const QString& target);

// The calls through which the atomic writer reaches the disk; tests install a device
// that fails. A large batch calls it from several threads at once.
class FileWrites {
public:
    virtual ~FileWrites() = default;
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int fsync(int fd);
};
// Installs `writes` (not owned); nullptr goes back to the system's. Returns the previous one.
FileWrites* setFileWrites(FileWrites* writes);

// mkdir -p, each folder made 0700; 0 or the errno of the step that failed (ENOTDIR when
// a part of the path is a file).
int makeFolders(const QString& path);

// Makes the program's own folder if needed, 0700, and tightens it and the files directly
// in it (0600) when they were left open to others. Subfolders are not touched: they may
// be places other programs share.
Status makePrivateFolder(const QString& path);

// An advisory lock (flock) on a file, held while this object lives. The kernel drops it
// when the process ends, so a crash never leaves it stale.
class FileLock {
public:
    enum class Outcome { Locked, Busy, Failed };
    // Opens (or makes, 0600) the file at `path` and tries once to lock it.
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    Outcome outcome() const { return m_outcome; }
    bool isLocked() const { return m_outcome == Outcome::Locked; }
    // Why it failed, when it did.
    const QString& failure() const { return m_failure; }
    const QString& path() const { return m_path; }

private:
    void release();

    QString m_path;
    int m_fd = -1;
    Outcome m_outcome = Outcome::Failed;
    QString m_failure;
};

// The lock that guards the file at `target` against a second writer: named after its
// canonical path, in $XDG_RUNTIME_DIR when that is usable, else beside the file.
QString lockPathFor(const QString& target);

} // namespace platform::foundation
