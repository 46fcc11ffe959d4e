/*
 * Checks atomic writes, private folders and lock files against real files in a temporary folder.
 * Failing devices are put in place of the normal writes, and the results are then judged by the
 * returned status and by what is really on disk. The batch fixture extends the one for single
 * files, and both compare the whole folder listing, so a leftover temporary file shows up as an
 * extra name. Old contents are laid down through QFile, apart from the functions being tested. One
 * lock test changes XDG_RUNTIME_DIR for the whole process and puts it back at its end.
 */
#include "platform/foundation/Files.h"
#include "support/FailingDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

using namespace platform::foundation;
using testsupport::FailingDevice;

namespace {

// A file that can't be opened reads as "<missing>", so a comparison tells a lost file from an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT here returns from this helper alone; the calling test is marked as failed but
// runs on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString& path)
{
    // Zeroed first, so a failed lstat yields mode 0 rather than garbage. lstat reports on a link
    // itself, not on its target.
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("state.json")); }
    // Hidden and system entries are listed too, so that a leftover temporary is seen whatever its
    // name; folders are not listed.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
};

// Whatever the disk took before it failed, the old file is whole, the error says why
// and names the file, and nothing is left beside it.
TEST_F(AtomicWrite, ADiskThatFailsAfterAnyNumberOfBytesLeavesTheOldFileWhole)
{
    const QByteArray old = "{\"old\": true}\n";
    QByteArray next;
    for (int i = 0; i < 40; ++i)
        next += "{\"line\": " + QByteArray::number(i) + "},\n";
    writeRaw(path(), old);

    struct Case {
        std::size_t limit;
        bool failFlush;
        int errorCode;
    };
    std::vector<Case> cases;
    // With 550 bytes the limits run 0, 13, 26 … 546.
    for (std::size_t n = 0; n < std::size_t(next.size()); n += 13)
        cases.push_back({n, false, ENOSPC});
    // One byte short, 549, is not a multiple of 13 and so needs its own case.
    cases.push_back({std::size_t(next.size()) - 1, false, ENOSPC});
    cases.push_back({FailingDevice::unlimited, true, EIO}); // every byte taken, the flush fails
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << (c.failFlush ? ", flush fails" : ""));
        FailingDevice device(c.limit, c.failFlush);
        const platform::Status written = writeFileAtomically(path(), next);
        // Fatal, because the lines below read the error, which a successful status would not have.
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().domain, QStringLiteral("NSPOSIXErrorDomain"));
        EXPECT_EQ(written.error().code, c.errorCode);
        EXPECT_FALSE(written.error().failureReason.isEmpty());
        EXPECT_EQ(written.error().userInfo.value(QStringLiteral("path")).toString(), path());
        // The old file is never rewritten between cases, so damage done in one would also show in
        // those after it.
        EXPECT_EQ(readAll(path()), old);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("state.json")});
    }

    // A limit of exactly the content's size must be enough: 550 bytes pass where 549 did not.
    FailingDevice exact(std::size_t(next.size()));
    ASSERT_TRUE(writeFileAtomically(path(), next).ok());
    EXPECT_EQ(readAll(path()), next);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("state.json")});
}

TEST_F(AtomicWrite, APrivateFileIsTheUsersOnlyASharedOneKeepsItsMode)
{
    ASSERT_TRUE(writeFileAtomically(path(), "a").ok());
    // Private is the default access, and a new file gets it without being asked.
    EXPECT_EQ(modeOf(path()), 0600u);
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    ASSERT_TRUE(writeFileAtomically(path(), "b").ok());
    EXPECT_EQ(modeOf(path()), 0600u); // tightened by the next write

    const QString shared = dir.filePath(QStringLiteral("list.ics"));
    writeRaw(shared, "old");
    ::chmod(QFile::encodeName(shared).constData(), 0664);
    ASSERT_TRUE(writeFileAtomically(shared, "new", FileAccess::Shared).ok());
    // The mode has to come from the replaced file: under a common umask of 022 a newly created
    // file would get at most 0644 and lose the group's write bit.
    EXPECT_EQ(modeOf(shared), 0664u);
    EXPECT_EQ(readAll(shared), "new");
}

TEST_F(AtomicWrite, AMissingFolderIsAnErrorAndMakesNothing)
{
    const QString inMissing = dir.filePath(QStringLiteral("missing/state.json"));
    const platform::Status written = writeFileAtomically(inMissing, "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, ENOENT);
    // The parent folder is not created on the way to the error.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// A disk that fails the writes or the flush of one file, known by its temporary's name,
// and counts the flushes of folders.
class OneFileFails final : public FileWrites {
public:
    enum class Step { None, Write, Flush };
    // Installs itself and remembers the writer it displaced, which the destructor puts back.
    // Nested devices must therefore end in reverse order, as locals in a scope do.
    OneFileFails(QString name, Step step) : m_name(std::move(name)), m_step(step), m_previous(setFileWrites(this)) {}
    ~OneFileFails() override { setFileWrites(m_previous); }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        // Fails the way the system call does, with -1 and errno, so the caller takes its ordinary
        // error path. Other files go through to the real write.
        if (m_step == Step::Write && isTheFile(fd)) {
            errno = EIO;
            return -1;
        }
        return FileWrites::write(fd, data, size);
    }
    // Folders and files are told apart by fstat on the descriptor. The count is raised before the
    // failure is decided, so a flush that fails is counted as well.
    int fsync(int fd) override
    {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
            ++folderFlushes;
        else
            ++fileFlushes;
        if (m_step == Step::Flush && isTheFile(fd)) {
            errno = EIO;
            return -1;
        }
        return FileWrites::fsync(fd);
    }
    // Atomic, so that counts stay right even if flushes come from more than one thread.
    std::atomic<int> folderFlushes{0};
    std::atomic<int> fileFlushes{0};

private:
    // Finds the open file's name through its link in /proc, since write and fsync get just a
    // descriptor. A descriptor open on "150.ics.a1B2c3" matches the name "150.ics" but not
    // "0.ics". With Step::None this is not reached, so the name may be empty.
    bool isTheFile(int fd) const
    {
        const QString open = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd))).fileName();
        return isTemporaryFileOf(open, m_name);
    }
    QString m_name;
    Step m_step;
    FileWrites* m_previous;
};

class AtomicBatch : public AtomicWrite {
protected:
    // Files "0.ics" … in the folder, each holding "old <n>"; the batch gives each "new <n>".
    std::vector<FileContent> prepare(int count)
    {
        // Calling this again sets the files back to their old content, which lets a loop reuse the
        // same folder. For a one-digit number the new content is 5 + 40 = 45 bytes.
        std::vector<FileContent> files;
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.ics").arg(i));
            writeRaw(path, "old " + QByteArray::number(i));
            files.push_back({path, "new " + QByteArray::number(i) + QByteArray(40, 'x')});
        }
        return files;
    }
    QStringList names(int count) const
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("%1.ics").arg(i);
        // Sorted as text, so "10.ics" comes before "2.ics"; the listing it is compared with is
        // sorted the same way.
        out.sort();
        return out;
    }
    // Each file new where `written` says so, else old and its error naming it.
    void expectOutcome(const std::vector<FileContent>& files, const std::vector<platform::Status>& results,
                       const std::vector<bool>& written, int errorCode)
    {
        // Must hold before the loop, which indexes both vectors by file number. `written` needs an
        // entry for each file too.
        ASSERT_EQ(results.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "file " << i);
            if (written[i]) {
                EXPECT_TRUE(results[i].ok());
                EXPECT_EQ(readAll(files[i].path), files[i].bytes);
                continue;
            }
            ASSERT_FALSE(results[i].ok());
            EXPECT_EQ(results[i].error().code, errorCode);
            EXPECT_EQ(results[i].error().userInfo.value(QStringLiteral("path")).toString(), files[i].path);
            EXPECT_EQ(readAll(files[i].path), "old " + QByteArray::number(int(i)));
        }
        QStringList sorted = entries();
        sorted.sort();
        EXPECT_EQ(sorted, names(int(files.size()))); // no temporary file left
    }
};

// The disk fills part way through a batch: every file it could not take whole keeps its
// old content and reports why; the ones before are written.
TEST_F(AtomicBatch, ADiskThatFailsAfterAnyNumberOfBytesLeavesEachFileOldOrNewAndWhole)
{
    constexpr int kFiles = 3;
    // One size stands for the three files because their numbers have one digit; a file numbered 10
    // would be a byte longer and upset the sums below.
    const std::size_t each = prepare(kFiles).front().bytes.size();
    std::vector<std::size_t> limits;
    for (std::size_t n = 0; n <= each * kFiles; n += 7)
        limits.push_back(n);
    // The edges that steps of 7 miss: 45 bytes, just enough for the first file, and 89, one short
    // of the second.
    limits.push_back(each);
    limits.push_back(each * 2 - 1);
    for (const std::size_t limit : limits) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        const std::vector<FileContent> files = prepare(kFiles);
        FailingDevice device(limit);
        const auto results = writeFilesAtomically(files, FileAccess::Shared);
        // The files draw on the limit in batch order, so a file is written if it and those before
        // it fit. At 89 the sums 45, 90 and 135 give new, old, old.
        std::vector<bool> written;
        for (int i = 0; i < kFiles; ++i)
            written.push_back(each * std::size_t(i + 1) <= limit);
        expectOutcome(files, results, written, ENOSPC);
    }
    const std::vector<FileContent> files = prepare(kFiles);
    // With no byte limit but a failing flush, no file may be replaced, though its bytes were
    // taken.
    FailingDevice flushFails(FailingDevice::unlimited, true);
    expectOutcome(files, writeFilesAtomically(files), std::vector<bool>(kFiles, false), EIO);
}

// Whichever file fails, at whichever step, fails alone; the rest of the batch is written,
// across the groups a large batch is written in.
TEST_F(AtomicBatch, OneFileThatFailsFailsAloneAndEveryFolderIsFlushedOnce)
{
    constexpr int kFiles = 300;
    // The first, a middle and the last file, so that a failure at either end of the batch is
    // covered too.
    for (const int failing : {0, 150, kFiles - 1}) {
        for (const auto step : {OneFileFails::Step::Write, OneFileFails::Step::Flush}) {
            SCOPED_TRACE(testing::Message() << "file " << failing << (step == OneFileFails::Step::Write ? " write" : " flush"));
            const std::vector<FileContent> files = prepare(kFiles);
            OneFileFails device(QStringLiteral("%1.ics").arg(failing), step);
            const auto results = writeFilesAtomically(files, FileAccess::Shared);
            std::vector<bool> written(kFiles, true);
            written[std::size_t(failing)] = false;
            expectOutcome(files, results, written, EIO);
            // All 300 files share one folder, so a single folder flush serves the batch, even with
            // a failure in it.
            EXPECT_EQ(device.folderFlushes, 1);
            // A file whose write failed is never flushed, which leaves 299; one whose flush fails
            // was still counted, which makes 300.
            EXPECT_EQ(device.fileFlushes, step == OneFileFails::Step::Write ? kFiles - 1 : kFiles);
        }
    }

    // A rename that fails (a folder where the file should be) fails that file alone; two
    // folders are flushed once each.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/blocked")));
    const QString other = dir.filePath(QStringLiteral("sub/other"));
    // Fails nothing and just counts. The flushes expected are one for the top folder and one for
    // "sub".
    OneFileFails counting(QString(), OneFileFails::Step::None);
    const auto results = writeFilesAtomically(
        {{dir.filePath(QStringLiteral("a")), "a"}, {dir.filePath(QStringLiteral("sub/blocked")), "b"}, {other, "c"}});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok());
    ASSERT_FALSE(results[1].ok());
    // The error of rename itself, which can't put a file in a folder's place.
    EXPECT_EQ(results[1].error().code, EISDIR);
    EXPECT_TRUE(results[2].ok());
    EXPECT_EQ(readAll(other), "c");
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub/blocked"))).isDir());
    // A temporary left over from "blocked" would be listed here; the folder "blocked" is not, as
    // the filter takes files alone.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), QStringList{"other"});
    EXPECT_EQ(counting.folderFlushes, 2);
}

// A match is the target's name, a dot and exactly six letters or digits. So "a1B2c" and "a1B2c34"
// fail by length, "a1-2c3" by its hyphen and "Xa1B2c3" for want of the dot.
TEST(TemporaryFileNames, OnlyTheWritersOwnPatternMatches)
{
    const QString target = QStringLiteral("Quillory.storedata");
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"Quillory.storedata.a1B2c3", true},
        {"Quillory.storedata.XXXXXX", true},
        {"Quillory.storedata", false},
        {"Quillory.storedata.lock", false},
        {"Quillory.storedata.a1B2c", false},
        {"Quillory.storedata.a1B2c34", false},
        {"Quillory.storedata.a1-2c3", false},
        {"Quillory.storedataXa1B2c3", false},
        {"Other.storedata.a1B2c3", false},
        {"Quillory.storedata.unreadable-20260101", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTemporaryFileOf(QString::fromLatin1(c.name), target), c.matches) << c.name;
}

TEST(PrivateFolder, MadeAndTightenedWithItsFilesButNotItsSubfoldersOrLinks)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("new/io.tessaly.Quillory"));
    ASSERT_TRUE(makePrivateFolder(folder).ok());
    EXPECT_EQ(modeOf(folder), 0700u);
    // The parent made along the way is private as well, not just the last folder.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("new"))), 0700u);

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open + QStringLiteral("/reminders")));
    writeRaw(open + QStringLiteral("/notifications.json"), "{}");
    writeRaw(dir.filePath(QStringLiteral("elsewhere")), "x");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(open + QStringLiteral("/link")).constData()),
              0);
    // Modes are set explicitly so that the umask has no say in them. Names ending in "json" or
    // "where" are the files and get 0644; the folders get 0755.
    for (const QString& p : {open, open + QStringLiteral("/reminders"), open + QStringLiteral("/notifications.json"),
                             dir.filePath(QStringLiteral("elsewhere"))})
        ::chmod(QFile::encodeName(p).constData(), p.endsWith(QLatin1String("json")) || p.endsWith(QLatin1String("where")) ? 0644 : 0755);

    ASSERT_TRUE(makePrivateFolder(open).ok());
    EXPECT_EQ(modeOf(open), 0700u);
    EXPECT_EQ(modeOf(open + QStringLiteral("/notifications.json")), 0600u);
    EXPECT_EQ(modeOf(open + QStringLiteral("/reminders")), 0755u);
    // chmod follows links, so the target's unchanged mode shows that the link in the folder was
    // passed over.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("elsewhere"))), 0644u);

    writeRaw(dir.filePath(QStringLiteral("a-file")), "x");
    const platform::Status onFile = makePrivateFolder(dir.filePath(QStringLiteral("a-file")));
    ASSERT_FALSE(onFile.ok());
    EXPECT_EQ(onFile.error().code, ENOTDIR);
}

TEST(Lock, HeldUntilItsOwnerGoesThenFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.lock"));
    auto first = std::make_unique<FileLock>(path);
    ASSERT_TRUE(first->isLocked()) << first->failure().toStdString();
    {
        // Both locks live in one process, so a second attempt has to conflict even there, and it
        // reports Busy, not Failed.
        FileLock second(path);
        EXPECT_EQ(second.outcome(), FileLock::Outcome::Busy);
    }
    FileLock moved = std::move(*first);
    // Destroys the moved-from lock, which must not release what it no longer owns.
    first.reset();
    EXPECT_EQ(FileLock(path).outcome(), FileLock::Outcome::Busy); // the move kept it
    // Assigning over a held lock gives up the old one, so the first path is free on the next line.
    moved = FileLock(dir.filePath(QStringLiteral("other.lock")));
    EXPECT_TRUE(FileLock(path).isLocked());
    // The lock file stays on disk after its release; otherwise there would be no mode to read.
    EXPECT_EQ(modeOf(path), 0600u);

    const FileLock inMissing(dir.filePath(QStringLiteral("missing/store.lock")));
    EXPECT_EQ(inMissing.outcome(), FileLock::Outcome::Failed);
    EXPECT_FALSE(inMissing.failure().isEmpty());
}

TEST(Lock, NamedAfterTheCanonicalPathInTheRuntimeFolderElseBesideTheFile)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::symlink(QFile::encodeName(data).constData(), QFile::encodeName(dir.filePath(QStringLiteral("alias"))).constData()), 0);
    // A null value means the variable was not set, which the end of the test tells apart from set
    // but empty.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");

    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    // Its folder does not exist yet, so the path can't simply be resolved as a whole.
    const QString store = data + QStringLiteral("/io.tessaly.Quillory/Quillory.storedata");
    const QString lock = lockPathFor(store);
    EXPECT_EQ(QFileInfo(lock).absolutePath(), runtime);
    EXPECT_TRUE(QFileInfo(lock).fileName().startsWith(QStringLiteral("Quillory.storedata-"))) << lock.toStdString();
    // The same store through a link, or with a folder that exists only later, is one lock.
    EXPECT_EQ(lockPathFor(dir.filePath(QStringLiteral("alias/io.tessaly.Quillory/./Quillory.storedata"))), lock);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    EXPECT_EQ(lockPathFor(store), lock);
    // The same file name in another folder gets its own lock, so the lock's name must depend on
    // the full path.
    EXPECT_NE(lockPathFor(dir.filePath(QStringLiteral("other/io.tessaly.Quillory/Quillory.storedata"))), lock);

    // Needs the folder made above, since canonicalFilePath is empty for a path that does not
    // exist.
    const QString beside = QFileInfo(QFileInfo(store).absolutePath()).canonicalFilePath() + QStringLiteral("/Quillory.storedata.lock");
    // Empty, relative and nonexistent runtime folders each lead to the lock beside the store.
    for (const QByteArray& unusable : {QByteArray(), QByteArray("relative/run"), QFile::encodeName(dir.filePath("none"))}) {
        qputenv("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(lockPathFor(store), beside) << unusable.constData();
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
