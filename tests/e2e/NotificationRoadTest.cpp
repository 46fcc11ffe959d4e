// A stored timer falls due while the program runs: dunst, the desktop's notification
// service on a private session bus, shows its notification; "Later" chosen from
// dunst's context menu postpones the timer by five minutes from that moment, and the
// next start reads the new due date.
#include "Program.h"

#include <QTemporaryDir>

#include <iostream>

using namespace e2e;

namespace {

class NotificationRoadTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        m_previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QProcess* bus = desktop.launch(QStringLiteral("dbus-daemon"),
                                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                        QStringLiteral("--print-address=1")});
        ASSERT_NE(bus, nullptr);
        ASSERT_TRUE(e2e::waitFor([&] { return bus->canReadLine() || (bus->waitForReadyRead(50) && bus->canReadLine()); }, 5));
        const QByteArray address = bus->readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        // What the desktop starts from here on talks on this bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // dunst's context menu runs its dmenu program with the action labels on standard
        // input and invokes the one printed back: this one picks "Later".
        const QString picker = m_dir.filePath(QStringLiteral("pick-later"));
        QFile script(picker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ngrep -m1 Later\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = m_dir.filePath(QStringLiteral("dunstrc"));
        QFile rc(config);
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(QStringLiteral("[global]\n    dmenu = %1\n    timeout = 0\n").arg(picker).toUtf8());
        rc.close();
        ASSERT_NE(desktop.launch(QStringLiteral("dunst"), {QStringLiteral("-config"), config}), nullptr);
        ASSERT_TRUE(e2e::waitFor([this] { return dunstctl({QStringLiteral("is-paused")}).trimmed() == "false"; }, 5))
            << "dunst did not come up";
    }
    void TearDown() override { qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus); }

    QString dunstctl(const QStringList& args) { return desktop.run(QStringLiteral("dunstctl"), args); }
    int displayed()
    {
        return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousBus;
};

} // namespace

TEST_F(NotificationRoadTest, LaterFromTheNotificationPostponesTheTimerByFiveMinutes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(writeNotFirstLaunch());
    ASSERT_TRUE(writeStore(QStringLiteral("water the plants"), now.addSecs(-60), now.addSecs(6)));
    ASSERT_FALSE(startProgram().isEmpty()) << "no icon in the tray";
    EXPECT_EQ(displayed(), 0) << "shown before it fell due";

    ASSERT_TRUE(e2e::waitFor([this] { return displayed() == 1; }, 15)) << "dunst showed no notification";
    const QImage shown = desktop.screenshot(QStringLiteral("notification-shown"));
    EXPECT_GT(countIn(shown, QRect(Desktop::width / 2, 0, Desktop::width / 2, 200), isLight), 200)
        << "no notification text on screen";

    const QDateTime chosen = QDateTime::currentDateTimeUtc();
    dunstctl({QStringLiteral("context")});
    ASSERT_TRUE(e2e::waitFor(
        [] {
            const auto timers = readStore();
            return timers.size() == 1 && timers.front().due > QDateTime::currentDateTimeUtc().addSecs(200);
        },
        5))
        << "the timer was not postponed";
    const QDateTime postponed = readStore().front().due;
    std::cout << "postponed to " << chosen.msecsTo(postponed) / 1000.0 << " s after the choice\n";
    EXPECT_NEAR(chosen.msecsTo(postponed) / 1000.0, 300.0, 2.0);
    EXPECT_TRUE(e2e::waitFor([this] { return displayed() == 0; }, 3)) << "the notification stayed";

    // The next start keeps the new date and does not announce the timer again.
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    pause(1.5);
    ASSERT_EQ(readStore().size(), 1u);
    EXPECT_EQ(readStore().front().due, postponed);
    EXPECT_EQ(readStore().front().description, "water the plants");
    EXPECT_EQ(displayed(), 0);
    stopProgram();
}
