// One program per store on a real desktop: two starts at once (autostart and a click in
// a menu) leave one process and one icon, and no timer is lost to the other's save.
// And a timer that falls due before the desktop's notification service runs is shown
// once the service appears, also after a restart in between.
#include "Program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <iostream>

using namespace e2e;

namespace {

// The store tool run on the desktop's environment: its exit status and output.
std::pair<int, QString> storeTool(const Desktop& desktop, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(desktop.environment());
    tool.start(QStringLiteral(QUILLORY_STORE_TOOL), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return {-1, QString()};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
}

QStringList descriptions()
{
    QStringList out;
    for (const StoredTimer& t : readStore())
        out << t.description;
    out.sort();
    return out;
}

class InstanceTest : public ProgramTest {};

} // namespace

TEST_F(InstanceTest, TwoStartsAtOnceLeaveOneProgramAndOneIconAndLoseNoTimer)
{
    ASSERT_TRUE(writeNotFirstLaunch());
    ASSERT_EQ(storeTool(desktop, {QStringLiteral("add"), QStringLiteral("3600"), QStringLiteral("before")}).first, 0);

    QProcess* first = launchProgram();
    QProcess* second = launchProgram();
    ASSERT_TRUE(first && second);
    // One of them finds the other running, says so and ends.
    QProcess* refused = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            refused = first->state() == QProcess::NotRunning ? first : second->state() == QProcess::NotRunning ? second : nullptr;
            return refused != nullptr;
        },
        20));
    program = refused == first ? second : first;
    EXPECT_EQ(refused->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(refused->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(refused->readAllStandardOutput()), QStringLiteral("Quillory is already running\n"));
    ASSERT_TRUE(waitFor([&] { return itemWindows().size() == 1; }, 10)) << "no icon";
    pause(1.5);
    EXPECT_EQ(itemWindows().size(), 1u) << "more than one icon";
    EXPECT_EQ(program->state(), QProcess::Running);

    // No other writer while it runs: the store tool is refused, and the store keeps
    // what it had.
    const auto [status, said] = storeTool(desktop, {QStringLiteral("add"), QStringLiteral("60"), QStringLiteral("behind")});
    EXPECT_NE(status, 0);
    std::cout << "store tool while the program runs: " << said.trimmed().toStdString() << "\n";

    // A timer made in the running program, by a drag from its icon.
    const QRect icon = itemWindows().front();
    const QPoint press = icon.center();
    moveTo(press);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + QPoint(-40, 300) * i / 8);
        pause(0.03);
    }
    pause(0.3);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([] { return readStore().size() == 2; }, 5)) << "the drag stored no timer";
    click(QPoint(600, 700)); // the description window closes, the timer stays
    pause(0.5);

    // Killed outright, it leaves no lock behind: the next start runs and finds both.
    ASSERT_TRUE(signalProgram(SIGKILL));
    ASSERT_TRUE(program->waitForFinished(5000));
    program = nullptr;
    ASSERT_FALSE(startProgram().isEmpty()) << "no icon after the holder was killed";
    EXPECT_EQ(itemWindows().size(), 1u);
    EXPECT_EQ(descriptions(), (QStringList{QString(), QStringLiteral("before")}));
    stopProgram();
    EXPECT_EQ(readStore().size(), 2u);
}

namespace {

class LateNotificationServer : public ProgramTest {
protected:
    // dunst's displayed count; none when it does not answer.
    std::optional<int> displayed()
    {
        bool ok = false;
        const int n = desktop.run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    int inHistory()
    {
        const QJsonDocument doc = QJsonDocument::fromJson(desktop.run(QStringLiteral("dunstctl"), {QStringLiteral("history")}).toUtf8());
        int n = 0;
        for (const QJsonValue& group : doc.object().value(QLatin1String("data")).toArray())
            n += int(group.toArray().size());
        return n;
    }
    QTemporaryDir files;
};

} // namespace

TEST_F(LateNotificationServer, ATimerDueBeforeTheServiceRunsIsShownOnceWhenItAppears)
{
    ASSERT_TRUE(files.isValid());
    const QString config = files.filePath(QStringLiteral("dunstrc"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[global]\nmarkup = full\n");
    }
    ASSERT_TRUE(desktop.startSessionBus()) << desktop.error().toStdString();
    ASSERT_TRUE(writeNotFirstLaunch());
    ASSERT_EQ(storeTool(desktop, {QStringLiteral("add"), QStringLiteral("2"), QStringLiteral("Tea & <biscuits>")}).first, 0);

    // Started at login before the notification daemon: the timer falls due meanwhile.
    ASSERT_FALSE(startProgram().isEmpty());
    const QDateTime due = readStore().front().due;
    ASSERT_TRUE(waitFor([&] { return QDateTime::currentDateTimeUtc() > due.addSecs(3); }, 10));
    // And the session is restarted before the daemon comes.
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    pause(1);

    const QDateTime appeared = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(desktop.startDunst(config)) << desktop.error().toStdString();
    QDateTime shown;
    ASSERT_TRUE(waitFor(
        [&] {
            if (displayed().value_or(0) == 0)
                return false;
            shown = QDateTime::currentDateTimeUtc();
            return true;
        },
        15))
        << "dunst showed nothing";
    std::cout << "shown " << appeared.msecsTo(shown) << " ms after dunst was started\n";
    desktop.screenshot(QStringLiteral("late-notification-server"));
    pause(2);
    EXPECT_EQ(displayed(), 1) << "shown more than once";

    // Shown is shown: not again at the next start.
    stopProgram();
    ASSERT_FALSE(startProgram().isEmpty());
    pause(2);
    EXPECT_EQ(displayed().value_or(0) + inHistory(), 1);
    stopProgram();
}
