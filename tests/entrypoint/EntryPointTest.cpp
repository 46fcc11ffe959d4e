/*
 * Starts the built program as a child process in a temporary HOME and judges it from outside: by
 * exit status, standard output, captured syslog, the caught-signal mask in /proc, and the files it
 * leaves. One environment serves both the long-running process and the short helper runs, so they
 * meet the same store, lock and folders. A test starts the process, waits until it catches the
 * signal, and then sends that signal or inspects the files. Without the wait, an early signal
 * would end the process by its default action.
 */
#include "core/EntryPoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

// The real program, started with syslog captured into a file, in a HOME of its own.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        capture = dir.filePath(QStringLiteral("syslog.txt"));
        // Starts from the system's environment, so what the loader and Qt need stays in place, and
        // then overrides the variables that would lead to the real user's files.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SYSLOG_CAPTURE_LIBRARY));
        env.insert(QStringLiteral("QUILLORY_SYSLOG_CAPTURE"), capture);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        // The runtime folder must belong to the user alone (0700), and Qt complains about one that
        // is open to others. mkpath leaves the mode to the umask, so it is set here.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A sanitizer build wants its runtime first; the shim is only a test helper.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        environment = env;
        process.setProcessEnvironment(env);
        // Standard error goes straight through to the test's own, so the program's complaints show
        // in the test log, while standard output stays readable.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // Another process with the same environment, run to its end.
    struct Run {
        // Stays -1 when the process does not finish in time or is ended by a signal; a normal exit
        // on Linux gives 0 to 255.
        int exitCode = -1;
        QByteArray out;
    };
    Run run(const QString& program, const QStringList& arguments = {})
    {
        QProcess other;
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(program, arguments);
        Run result;
        // On a timeout the result keeps its -1 and empty output, and the destructor of the local
        // QProcess kills what still runs.
        if (!other.waitForFinished(60000))
            return result;
        result.exitCode = other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1;
        result.out = other.readAllStandardOutput();
        return result;
    }

    // Reads the whole file anew on each call. Before the first entry there is no file, which reads
    // as empty, so a caller can poll from the moment of the start.
    QByteArray captured()
    {
        QFile file(capture);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Waits, with a generous deadline and no assertion on time, for the start-up line.
    bool waitForLine(const QByteArray& line)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!captured().contains(line)) {
            if (std::chrono::steady_clock::now() > deadline || process.state() == QProcess::NotRunning)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Polls the kernel's bitmap of caught signals, in which signal n is bit n - 1: SIGTERM is 15,
    // so its mask is 1 << 14 = 0x4000, and SIGINT is 2, so its mask is 0x2.
    bool waitUntilCaught(int signal)
    {
        const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && process.state() != QProcess::NotRunning) {
            QFile file(status);
            if (file.open(QIODevice::ReadOnly)) {
                for (const QByteArray& row : file.readAll().split('\n')) {
                    if (row.startsWith("SigCgt:")) {
                        bool ok = false;
                        // The label takes 7 characters; after it come a tab, which trimmed()
                        // drops, and hex digits without "0x", hence the explicit base 16.
                        const qulonglong mask = row.mid(7).trimmed().toULongLong(&ok, 16);
                        if (ok && (mask & (1ull << (signal - 1))))
                            return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Declared before the process and so destroyed after it: a child still running at the end of a
    // failed test is killed before its folder is removed.
    QTemporaryDir dir;
    QString capture;
    QProcess process;
    QProcessEnvironment environment;
};

// The parameter is the signal number. The fixture already derives from Test, so WithParamInterface
// is added instead of TestWithParam, which would bring in a second Test base.
class Program : public ProgramFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Program, WritesTheStartupLineAndQuitsCleanlyOnTheSignal)
{
    process.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    const QByteArray line = quillory::startupLine().toUtf8();
    ASSERT_TRUE(line.startsWith("Quillory for Linux Version ")) << line.constData();
    // The newline is part of what is awaited: the capture writes it last, so a half-written entry
    // does not match.
    ASSERT_TRUE(waitForLine(line + '\n')) << captured().constData();

    // Signal only once the program catches it (SigCgt in /proc), never by a delay.
    ASSERT_TRUE(waitUntilCaught(GetParam()));
    ::kill(static_cast<pid_t>(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(60000));
    // A process that died of the signal itself would report CrashExit, so NormalExit with code 0
    // shows that the signal was handled and led to an ordinary quit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(captured().count(line), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, Program, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

// Every file and folder under the HOME but the log capture: path, mode, size, change time.
std::string snapshot(const QString& root, const QString& except)
{
    QStringList out;
    // Hidden and System bring in dot files, sockets and broken links, which a plain listing leaves
    // out.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        // The capture is left out because any further start may append to it. lstat describes a
        // link itself, not its target, and an entry that vanishes after the listing is skipped.
        if (path == except || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        out << QStringLiteral("%1 %2 %3 %4.%5 %6.%7")
                   .arg(path)
                   .arg(info.st_mode, 0, 8)
                   .arg(info.st_size)
                   .arg(info.st_mtim.tv_sec)
                   .arg(info.st_mtim.tv_nsec)
                   .arg(info.st_ctim.tv_sec)
                   .arg(info.st_ctim.tv_nsec);
    }
    // The iterator promises no order, so two snapshots are comparable as text only once sorted.
    out.sort();
    return out.join(QLatin1Char('\n')).toStdString();
}

using Instances = ProgramFixture;

// Runs a first instance until its files are quiet, then sends a second instance, a writer and a
// reader against it, and at last kills the first to see whether the lock goes with it.
TEST_F(Instances, ASecondStartSaysSoAndLeavesEveryFileToTheFirst)
{
    process.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(waitUntilCaught(SIGTERM));
    // The first start's own writes settle first: the same files for a whole second.
    std::string before = snapshot(dir.path(), capture);
    // Compares snapshots one second apart and stops at the first equal pair; after 60 seconds it
    // goes on with the latest one, which serves as the reference further down.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string now = snapshot(dir.path(), capture);
        if (now == before)
            break;
        before = now;
    }

    // A first start makes its folders for the user alone, and each file in them.
    auto modeOf = [](const QString& path) {
        struct stat info {};
        // The mask drops the file type, so a folder's 040700 becomes 0700. A missing path gives
        // -1, which equals no mode and fails the comparison.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    for (const char* kind : {"config", "data", "state"}) {
        const QDir folder(dir.filePath(QStringLiteral("%1/io.tessaly.Quillory").arg(QLatin1String(kind))));
        EXPECT_EQ(modeOf(folder.path()), 0700) << folder.path().toStdString();
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            EXPECT_EQ(modeOf(folder.filePath(name)), 0600) << name.toStdString();
    }

    const Run second = run(QStringLiteral(QUILLORY_BINARY));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "Quillory is already running\n");
    // Another writer of the store is refused too; a reader is not.
    EXPECT_NE(run(QStringLiteral(E2E_STORE_TOOL), {QStringLiteral("add"), QStringLiteral("60"), QStringLiteral("x")}).exitCode, 0);
    EXPECT_EQ(run(QStringLiteral(E2E_STORE_TOOL), {QStringLiteral("list")}).exitCode, 0);
    // The snapshot holds change times and the folders themselves, so even a temporary file made
    // and removed again, or a rewrite with the same bytes, would show here.
    EXPECT_EQ(snapshot(dir.path(), capture), before);
    EXPECT_EQ(process.state(), QProcess::Running);

    // A holder that dies without a word leaves no stale lock behind.
    process.kill();
    // kill() sends SIGKILL, which cannot be caught, so the program has no chance to release
    // anything. The next start must still come up and catch SIGTERM instead of leaving as a second
    // instance.
    ASSERT_TRUE(process.waitForFinished(30000));
    process.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(waitUntilCaught(SIGTERM));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(run(QStringLiteral(E2E_STORE_TOOL), {QStringLiteral("add"), QStringLiteral("60"), QStringLiteral("x")}).exitCode, 0);
}

TEST_F(Instances, AStartMakesItsFoldersPrivateAndRemovesWhatInterruptedSavesLeft)
{
    const QString state = dir.filePath(QStringLiteral("state/io.tessaly.Quillory"));
    const QString data = dir.filePath(QStringLiteral("data/io.tessaly.Quillory"));
    ASSERT_TRUE(QDir().mkpath(state) && QDir().mkpath(data + QStringLiteral("/reminders")));
    // Sets the mode with chmod after writing, so the umask has no say in it. The content is an
    // empty but well-formed schedule.
    auto put = [](const QString& path, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":1,\"scheduled\":[],\"delivered\":[]}");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    put(state + QStringLiteral("/notifications.json"), 0644);
    // Six characters after the last dot is the shape QSaveFile gives its temporary files. The name
    // ending in "unreadable-1" differs from it and must outlive the start.
    put(state + QStringLiteral("/notifications.json.a1B2c3"), 0600);
    put(data + QStringLiteral("/Quillory.storedata.Zz9Yy8"), 0600);
    put(data + QStringLiteral("/Quillory.storedata.unreadable-1"), 0600);
    ::chmod(QFile::encodeName(state).constData(), 0755);
    ::chmod(QFile::encodeName(data + QStringLiteral("/reminders")).constData(), 0755);

    process.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(waitUntilCaught(SIGTERM));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));

    auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    // The config folder was not prepared above, so the program has to make it with the right mode,
    // while the state folder has to be narrowed from 0755.
    for (const QString& folder : {state, data, dir.filePath(QStringLiteral("config/io.tessaly.Quillory"))})
        EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
    EXPECT_EQ(modeOf(state + QStringLiteral("/notifications.json")), 0600);
    EXPECT_EQ(modeOf(data + QStringLiteral("/reminders")), 0755); // shared with the lists' other programs
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config/io.tessaly.Quillory/defaults.json"))), 0600);
    EXPECT_FALSE(QFileInfo::exists(state + QStringLiteral("/notifications.json.a1B2c3")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Quillory.storedata.Zz9Yy8")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Quillory.storedata.unreadable-1")));
}

} // namespace
