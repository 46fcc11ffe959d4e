#include "core/EntryPoint.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// The real program, started with syslog captured into a file.
class Program : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        capture = dir.filePath(QStringLiteral("syslog.txt"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SYSLOG_CAPTURE_LIBRARY));
        env.insert(QStringLiteral("QUILLORY_SYSLOG_CAPTURE"), capture);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // A sanitizer build wants its runtime first; the shim is only a test helper.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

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

    QTemporaryDir dir;
    QString capture;
    QProcess process;
};

TEST_P(Program, WritesTheStartupLineAndQuitsCleanlyOnTheSignal)
{
    process.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(process.waitForStarted(30000));
    const QByteArray line = quillory::startupLine().toUtf8();
    ASSERT_TRUE(line.startsWith("Quillory for Mac Version ")) << line.constData();
    ASSERT_TRUE(waitForLine(line + '\n')) << captured().constData();

    // Signal only once the program catches it (SigCgt in /proc), never by a delay.
    ASSERT_TRUE(waitUntilCaught(GetParam()));
    ::kill(static_cast<pid_t>(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(captured().count(line), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, Program, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

} // namespace
