#include "platform/foundation/Files.h"
#include "support/FailingDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::foundation;
using testsupport::FailingDevice;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("state.json")); }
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
    for (std::size_t n = 0; n < std::size_t(next.size()); n += 13)
        cases.push_back({n, false, ENOSPC});
    cases.push_back({std::size_t(next.size()) - 1, false, ENOSPC});
    cases.push_back({FailingDevice::unlimited, true, EIO}); // every byte taken, the flush fails
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << (c.failFlush ? ", flush fails" : ""));
        FailingDevice device(c.limit, c.failFlush);
        const platform::Status written = writeFileAtomically(path(), next);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().domain, QStringLiteral("NSPOSIXErrorDomain"));
        EXPECT_EQ(written.error().code, c.errorCode);
        EXPECT_FALSE(written.error().failureReason.isEmpty());
        EXPECT_EQ(written.error().userInfo.value(QStringLiteral("path")).toString(), path());
        EXPECT_EQ(readAll(path()), old);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("state.json")});
    }

    FailingDevice exact(std::size_t(next.size()));
    ASSERT_TRUE(writeFileAtomically(path(), next).ok());
    EXPECT_EQ(readAll(path()), next);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("state.json")});
}

TEST_F(AtomicWrite, APrivateFileIsTheUsersOnlyASharedOneKeepsItsMode)
{
    ASSERT_TRUE(writeFileAtomically(path(), "a").ok());
    EXPECT_EQ(modeOf(path()), 0600u);
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    ASSERT_TRUE(writeFileAtomically(path(), "b").ok());
    EXPECT_EQ(modeOf(path()), 0600u); // tightened by the next write

    const QString shared = dir.filePath(QStringLiteral("list.ics"));
    writeRaw(shared, "old");
    ::chmod(QFile::encodeName(shared).constData(), 0664);
    ASSERT_TRUE(writeFileAtomically(shared, "new", FileAccess::Shared).ok());
    EXPECT_EQ(modeOf(shared), 0664u);
    EXPECT_EQ(readAll(shared), "new");
}

TEST_F(AtomicWrite, AMissingFolderIsAnErrorAndMakesNothing)
{
    const QString inMissing = dir.filePath(QStringLiteral("missing/state.json"));
    const platform::Status written = writeFileAtomically(inMissing, "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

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
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("new"))), 0700u);

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open + QStringLiteral("/reminders")));
    writeRaw(open + QStringLiteral("/notifications.json"), "{}");
    writeRaw(dir.filePath(QStringLiteral("elsewhere")), "x");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(open + QStringLiteral("/link")).constData()),
              0);
    for (const QString& p : {open, open + QStringLiteral("/reminders"), open + QStringLiteral("/notifications.json"),
                             dir.filePath(QStringLiteral("elsewhere"))})
        ::chmod(QFile::encodeName(p).constData(), p.endsWith(QLatin1String("json")) || p.endsWith(QLatin1String("where")) ? 0644 : 0755);

    ASSERT_TRUE(makePrivateFolder(open).ok());
    EXPECT_EQ(modeOf(open), 0700u);
    EXPECT_EQ(modeOf(open + QStringLiteral("/notifications.json")), 0600u);
    EXPECT_EQ(modeOf(open + QStringLiteral("/reminders")), 0755u);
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
        FileLock second(path);
        EXPECT_EQ(second.outcome(), FileLock::Outcome::Busy);
    }
    FileLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(FileLock(path).outcome(), FileLock::Outcome::Busy); // the move kept it
    moved = FileLock(dir.filePath(QStringLiteral("other.lock")));
    EXPECT_TRUE(FileLock(path).isLocked());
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
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");

    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString store = data + QStringLiteral("/io.tessaly.Quillory/Quillory.storedata");
    const QString lock = lockPathFor(store);
    EXPECT_EQ(QFileInfo(lock).absolutePath(), runtime);
    EXPECT_TRUE(QFileInfo(lock).fileName().startsWith(QStringLiteral("Quillory.storedata-"))) << lock.toStdString();
    // The same store through a link, or with a folder that exists only later, is one lock.
    EXPECT_EQ(lockPathFor(dir.filePath(QStringLiteral("alias/io.tessaly.Quillory/./Quillory.storedata"))), lock);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    EXPECT_EQ(lockPathFor(store), lock);
    EXPECT_NE(lockPathFor(dir.filePath(QStringLiteral("other/io.tessaly.Quillory/Quillory.storedata"))), lock);

    const QString beside = QFileInfo(QFileInfo(store).absolutePath()).canonicalFilePath() + QStringLiteral("/Quillory.storedata.lock");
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
