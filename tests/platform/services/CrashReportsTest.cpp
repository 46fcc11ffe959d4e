/*
 * Checks the crash reporter by letting real processes die under it. A forked child arms the shared
 * reporter and raises a signal, while the parent waits for it and then reads the log the child
 * left on disk. The two crashes in the last test build on each other through that file, so it is
 * removed first and their order matters. The token and path rules are checked in the test process
 * itself.
 */
#include "platform/services/CrashReports.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using platform::services::CrashReports;

namespace {

// Crashes a child that started the reporter; returns the signal it died of.
int crashChild(int sig, const QString& token)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // Done in the child only, so the parent's copy of the shared reporter is left as it was.
        CrashReports::shared().configure(token);
        CrashReports::shared().start();
        ::raise(sig);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that survives raise() leaves through _exit(0) and gives 0 here, which matches
    // neither expected signal.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

QByteArray readLog()
{
    QFile file(CrashReports::logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CrashReports, TokenMustBeThirtyTwoLowerCaseHexDigits)
{
    auto& reports = CrashReports::shared();
    EXPECT_TRUE(reports.configure(QStringLiteral("0123456789abcdef0123456789abcdef")));
    EXPECT_TRUE(reports.hasToken());
    // Besides wrong lengths (16 and 33 digits) and upper case, two values have exactly 32
    // characters: one ends in g, the other has a newline as its 17th.
    for (const char* bad : {"", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef", "0123456789abcdef0123456789abcdef0",
                            "0123456789abcdef0123456789abcdeg", "0123456789abcdef\n123456789abcdef"}) {
        EXPECT_FALSE(reports.configure(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(reports.hasToken()) << bad;
    }
}

TEST(CrashReports, LogLivesInTheStateFolder)
{
    EXPECT_EQ(CrashReports::logFilePath(), qEnvironmentVariable("XDG_STATE_HOME") + "/io.tessaly.Quillory/crash.log");
}

TEST(CrashReports, CrashIsLoggedLocallyAndTheProcessStillDiesOfItsSignal)
{
    QFile::remove(CrashReports::logFilePath());
    const QString token = QStringLiteral("fedcba9876543210fedcba9876543210");

    EXPECT_EQ(crashChild(SIGSEGV, token), SIGSEGV);
    QByteArray log = readLog();
    EXPECT_TRUE(log.contains("crash: SIGSEGV (signal 11)")) << log.constData();
    EXPECT_GE(log.count("[0x"), 3) << "the report carries the stack: " << log.constData();
    EXPECT_FALSE(log.contains(token.toLatin1()));

    // A second crash appends; the first report stays.
    EXPECT_EQ(crashChild(SIGABRT, token), SIGABRT);
    log = readLog();
    EXPECT_TRUE(log.contains("SIGSEGV"));
    EXPECT_TRUE(log.contains("crash: SIGABRT (signal 6)"));
    EXPECT_EQ(log.count("--- crash:"), 2);
    EXPECT_FALSE(log.contains(token.toLatin1()));
    EXPECT_EQ(QFile(CrashReports::logFilePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}
