// Saves killed at random points, then one start of the program: every timer whose save
// completed is in the store, once; each due one is announced exactly once; no temporary
// file is left. SOAK_SAVES sets the number of saves (1,000 unless told).
#include "platform/usernotifications/FakeNotificationServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <set>
#include <thread>

using notificationtest::FakeNotificationServer;
using notificationtest::waitFor;

namespace {

// Gives each child process a home of its own. The store tool and the program share env, so what
// the tool saves is what the program later finds at its start.
class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // With these unset, the data and state folders fall back to .local/share and .local/state
        // under HOME, which is where dataDir() and stateDir() look.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        // Lets the Qt children run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In a build with the address sanitizer, a leak report would turn a child's exit code
        // non-zero and fail the checks on it.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    }

    QString dataDir() const { return home.filePath(QStringLiteral(".local/share/io.tessaly.Quillory")); }
    QString stateDir() const { return home.filePath(QStringLiteral(".local/state/io.tessaly.Quillory")); }

    QStringList temporaryFiles() const
    {
        QStringList out;
        for (const QString& dir : {dataDir(), stateDir()}) {
            for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
                // Matches a store or notification file name followed by a dot and six letters or
                // digits: "notifications.json.aB3xY9" counts as left over, "notifications.json"
                // itself does not.
                static const QRegularExpression pattern(QStringLiteral(R"(^(Quillory\.storedata|notifications\.json)\.[A-Za-z0-9]{6}$)"));
                if (pattern.match(name).hasMatch())
                    out << name;
            }
        }
        return out;
    }

    // The store as the tool lists it: description -> due (ms), and how often each occurs.
    std::map<QString, std::pair<qint64, int>> stored()
    {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("list")});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0);
        std::map<QString, std::pair<qint64, int>> out;
        // "timer 5000 7 soak 12" gives due 5000 and the description "soak 12", spaces included.
        // The second number has to be there but is not used.
        static const QRegularExpression line(QStringLiteral(R"(^timer (-?\d+) (-?\d+) (.*)$)"));
        for (const QString& l : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = line.match(l);
            if (!m.hasMatch())
                continue;
            // A description seen for the first time starts with a count of 0. If it occurs twice,
            // the count becomes 2 and the due time is that of the later line.
            auto& entry = out[m.captured(3)];
            entry.first = m.captured(1).toLongLong();
            ++entry.second;
        }
        return out;
    }

    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(Soak, SavesKilledAtRandomPointsThenOneStart)
{
    // A SOAK_SAVES that is not a number reads as 0, and then no save is made.
    const int saves = qEnvironmentVariableIsSet("SOAK_SAVES") ? qEnvironmentVariableIntValue("SOAK_SAVES") : 1000;
    // The fixed seed repeats the sequence of draws, but the kill points still vary with the
    // measured time of a save.
    QRandomGenerator random(20261231);
    // Descriptions whose save reported success before the process ended; these are the ones that
    // must not be lost.
    std::set<QString> completed;
    int finished = 0;
    int killedAfterTheStore = 0;
    int killedBefore = 0;
    qint64 runtime = 0; // of the last save that ran to its end, in µs
    qint64 maxTemporary = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < saves; ++i) {
        // Half fall due within a second, half an hour from now.
        const QString description = QStringLiteral("soak %1").arg(i);
        const QString seconds = i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("36000");
        QProcess tool;
        tool.setProcessEnvironment(env);
        QElapsedTimer took;
        took.start();
        tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("add"), seconds, description});
        ASSERT_TRUE(tool.waitForStarted(10000));
        // Every tenth save runs to its end, to keep the time a save takes; the others are
        // killed at a random point of it.
        if (i % 10 != 0 && runtime > 0) {
            // The delay reaches a tenth beyond the last whole save: with runtime at 10,000 µs it
            // is 0 to 10,999 µs. Late parts of a save are therefore hit too, and some saves end
            // before their kill. Save 0 always runs through, so runtime is known before the first
            // kill.
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(qint64(runtime * 11 / 10))));
            ::kill(pid_t(tool.processId()), SIGKILL);
        }
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QByteArray out = tool.readAllStandardOutput();
        // What the tool wrote before it was killed can still be read from the pipe, so a killed
        // save can count as completed.
        const bool added = out.contains("added ");
        if (added)
            completed.insert(description);
        // A save that ended before its kill arrived also comes here, and must have succeeded like
        // an undisturbed one.
        if (tool.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
            ++finished;
            runtime = took.nsecsElapsed() / 1000;
        } else if (added) {
            ++killedAfterTheStore;
        } else {
            ++killedBefore;
        }
        // The process is gone by now, so these are files left behind, not files in use.
        maxTemporary = std::max<qint64>(maxTemporary, temporaryFiles().size());
    }
    const QStringList leftBefore = temporaryFiles();
    std::cout << saves << " saves in " << total.elapsed() / 1000.0 << " s (a whole save took " << runtime / 1000.0
              << " ms at the end): " << finished << " ran to their end, " << killedAfterTheStore
              << " were killed after the store was written, " << killedBefore << " before; " << leftBefore.size()
              << " temporary files left (at most " << maxTemporary << " at once)\n";

    // Every save that completed is in the store, once; nothing else is.
    const auto before = stored();
    // Goes from the reports to the store and not the other way: a save killed after writing but
    // before its message may be stored without being in completed.
    for (const QString& d : completed) {
        ASSERT_TRUE(before.count(d)) << d.toStdString() << " was saved and is gone";
    }
    int due = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const auto& [d, entry] : before) {
        EXPECT_EQ(entry.second, 1) << d.toStdString() << " is stored more than once";
        EXPECT_TRUE(d.startsWith(QLatin1String("soak "))) << d.toStdString();
        // The second of margin takes in a one-second timer saved just now: due at now + 900 ms, it
        // is not yet due here but will be when the program starts.
        due += entry.first <= now + 1000 ? 1 : 0;
    }
    std::cout << before.size() << " timers stored (" << completed.size() << " saves were reported done), " << due
              << " of them due\n";
    std::this_thread::sleep_for(std::chrono::seconds(2)); // every due one is past due now

    // One start, with a notification service: each due timer is shown exactly once.
    FakeNotificationServer server(QStringLiteral("soak-server"));
    // The service must have its name before the program starts, or the first notifications would
    // find nobody.
    ASSERT_TRUE(server.claim());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    program.start(QStringLiteral(QUILLORY_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Uses >= so that surplus notifications end the wait as well; the exact count is checked
    // further down. With nothing due it ends at once.
    const bool allShown = waitFor([&] { return int(server.notifies.size()) >= due; }, 120000);
    const qint64 shownAfter = started.elapsed();
    // The condition never holds, so this waits the full three seconds and gives a repeated
    // notification time to arrive.
    waitFor([] { return false; }, 3000); // and no more after them
    std::map<QString, int> shown;
    for (const auto& call : server.notifies)
        ++shown[call.summary];
    EXPECT_TRUE(allShown) << server.notifies.size() << " of " << due << " shown";
    int once = 0;
    for (const auto& [d, entry] : before) {
        // Uses the same now as the count above, so a timer cannot change sides between the two
        // loops.
        const bool isDue = entry.first <= now + 1000;
        const int times = shown.count(d) ? shown[d] : 0;
        EXPECT_EQ(times, isDue ? 1 : 0) << d.toStdString();
        once += isDue && times == 1 ? 1 : 0;
    }
    // Also catches a notification whose summary matches no stored description, which the loop over
    // before would miss.
    EXPECT_EQ(int(server.notifies.size()), due);
    // Read while the program still runs: files left by killed saves must be gone after the start,
    // not just after a proper exit.
    const QStringList leftAfter = temporaryFiles();
    EXPECT_TRUE(leftAfter.isEmpty()) << leftAfter.join(' ').toStdString();
    std::cout << "one start: " << server.notifies.size() << " notifications for " << due << " due timers (" << once
              << " exactly once), the last " << shownAfter << " ms after the start; " << leftAfter.size()
              << " temporary files left\n";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    const auto after = stored();
    // Announcing a timer does not take it out of the store, so the number stays the same, due ones
    // included.
    EXPECT_EQ(after.size(), before.size());
}

} // namespace
