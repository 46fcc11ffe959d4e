// Delivery to the real notification service of the desktop tests: dunst on a virtual
// X display, on the test's private session bus.
#include "FakeNotificationServer.h"

#include "platform/usernotifications/DBusNotificationServer.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "support/ManualClockFixture.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

using namespace platform::usernotifications;
using namespace notificationtest;

namespace {

// Keeps its own copies, and leaves the other delegate calls at their defaults.
struct Activations : UserNotificationCenterDelegate {
    std::vector<UserNotification> activated;
    void userNotificationCenterDidActivateNotification(UserNotificationCenter&, const UserNotification& n) override
    {
        activated.push_back(n);
    }
};

// Ends a helper process by its own id: SIGTERM, then SIGKILL.
void stop(QProcess& process)
{
    // Makes the call harmless for a process that was never started, as when SetUp skips the test
    // or fails early: TearDown runs then too.
    if (process.state() == QProcess::NotRunning)
        return;
    // Taken while the process runs, since QProcess forgets the id once it has ended. It must be
    // above 0, because kill() with 0 would signal the whole process group, this test included.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    if (!process.waitForFinished(3000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        // Waits for the end after SIGKILL as well, so that the QProcess is not destroyed with its
        // process still running.
        process.waitForFinished(2000);
    }
}

bool serviceOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(DBusNotificationServer::serviceName);
}

class Dunst : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "dunst", "dunstctl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
        // A service left on the bus would make the wait for dunst's name below succeed at once and
        // would receive the notifications in its place.
        ASSERT_FALSE(serviceOwned());
        // Xvfb picks a free display itself and tells it on its standard output.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted(5000));
        QByteArray display;
        // The number may arrive in pieces, so the output is collected until the newline. Without
        // that, "1" could be taken for the display when "12" was on its way.
        ASSERT_TRUE(waitFor([&] {
            display += xvfb.readAllStandardOutput();
            return display.contains('\n');
        }, 10000)) << "Xvfb gave no display";
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
        // Leaves the virtual X display as the one dunst can choose, also when the tests are run
        // from a Wayland desktop.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));

        // dunst's context menu hands the action labels to its "dmenu" program and runs
        // the line it prints: this one picks "Later".
        const QString picker = dir.filePath(QStringLiteral("pick-later"));
        QFile script(picker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Reads the labels from its standard input and prints the first line with "Later" in it,
        // so no one has to click.
        script.write("#!/bin/sh\ngrep -m1 Later\n");
        script.close();
        // dunst runs the script as a program, which needs the execute bit; a newly written file
        // does not have it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString config = dir.filePath(QStringLiteral("dunstrc"));
        QFile rc(config);
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("[global]\n    dmenu = " + picker.toUtf8() + "\n");
        rc.close();
        dunst.setProcessEnvironment(env);
        dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
        ASSERT_TRUE(dunst.waitForStarted(5000));
        // A started process is not yet a service. Only when it owns the name can a notification
        // reach it.
        ASSERT_TRUE(waitFor(serviceOwned, 10000)) << dunst.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        center.reset();
        stop(dunst);
        stop(xvfb);
        // The bus gives up the name after the process has ended. Waiting for that lets the next
        // SetUp find the name free.
        waitFor([] { return !serviceOwned(); }, 5000);
    }

    // Runs in the environment of dunst itself. On a timeout the result is empty, which equals none
    // of the values waited for, so the callers simply ask again.
    QString dunstctl(const QStringList& arguments)
    {
        QProcess ctl;
        ctl.setProcessEnvironment(env);
        ctl.start(QStringLiteral("dunstctl"), arguments);
        if (!ctl.waitForFinished(5000))
            return {};
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir;
    QProcess xvfb;
    QProcess dunst;
    QProcessEnvironment env;
    Activations activations;
    std::unique_ptr<UserNotificationCenter> center;
};

TEST_F(Dunst, ShowsTheNotificationAtItsTimeAndLaterReachesTheDelegate)
{
    UserNotificationCenter::Options options;
    options.statePath = dir.filePath(QStringLiteral("state/notifications.json"));
    options.server = std::make_unique<DBusNotificationServer>(QDBusConnection::sessionBus());
    // No alarm is passed in, so here the centre's own has to follow the fixture's clock.
    center = std::make_unique<UserNotificationCenter>(std::move(options));
    center->setDelegate(&activations);
    waitFor([] { return false; }, 100); // the service's capabilities

    UserNotification n;
    n.identifier = QStringLiteral("tea");
    n.title = QStringLiteral("Tea & <biscuits>");
    n.informativeText = QStringLiteral("5 minutes timer");
    n.deliveryDate = clock.now().addSecs(300);
    n.soundName = UserNotification::defaultSoundName;
    // `hasActionButton` is left at its default, and the button is still expected to reach dunst.
    n.actionButtonTitle = QStringLiteral("Later");
    n.additionalActions = {{QStringLiteral("RemindMeIn1Hour"), QStringLiteral("Remind Me in an Hour")}};
    center->scheduleNotification(n);
    clock.advance(299);
    // Time for a notification sent a second too early to show up in the count.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QStringLiteral("0"));

    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == QStringLiteral("1"); },
                        10000));
    // The count can reach 1 before the centre has the reply. Without the id the activation below
    // could not be matched to the notification.
    waitFor([] { return false; }, 100); // the reply with dunst's id

    // Opens the menu, where the picker chooses "Later"; dunst then sends the action over the bus
    // as if the user had picked it.
    dunstctl({QStringLiteral("context")});
    ASSERT_TRUE(waitFor([&] { return !activations.activated.empty(); }, 10000));
    EXPECT_EQ(activations.activated.front().identifier, QStringLiteral("tea"));
    EXPECT_EQ(activations.activated.front().activationType, UserNotification::ActivationType::ActionButtonClicked);
    // What dunst showed goes to its history when closed: the title as the user wrote it.
    dunstctl({QStringLiteral("close-all")});
    // Escaping the title would show here as "&amp;" and "&lt;" in the history.
    EXPECT_TRUE(waitFor([&] { return dunstctl({QStringLiteral("history")}).contains(QStringLiteral("Tea & <biscuits>")); }, 5000))
        << dunstctl({QStringLiteral("history")}).toStdString();
}

} // namespace
