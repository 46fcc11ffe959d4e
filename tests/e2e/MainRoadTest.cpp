// The program itself on a desktop with a tray: a drag from its icon creates a timer,
// the window under the icon takes its description, and both are in the store file; a
// click on the icon opens the list with the timer's row; the end of the program
// (SIGTERM) leaves the store as it was, and the next start shows the same timer.
#include "Desktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <iostream>

using e2e::Desktop;

namespace {

struct StoredTimer {
    QString description;
    QDateTime created;
    QDateTime due;
};

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/io.tessaly.Quillory");
}

QString configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/io.tessaly.Quillory");
}

// The timers of the store, read through the store tool so that the test never depends
// on the file's layout.
std::vector<StoredTimer> readStore()
{
    std::vector<StoredTimer> timers;
    QProcess tool;
    tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("list")});
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return timers;
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() < 3 || fields[0] != QLatin1String("timer"))
            continue;
        StoredTimer timer;
        timer.due = QDateTime::fromMSecsSinceEpoch(fields[1].toLongLong(), Qt::UTC);
        timer.created = QDateTime::fromMSecsSinceEpoch(fields[2].toLongLong(), Qt::UTC);
        timer.description = fields.mid(3).join(QLatin1Char(' '));
        timers.push_back(timer);
    }
    return timers;
}

// The mapping on this 1080-point-high screen: six hours over the height, less the
// 50-point dead zone, in whole minutes.
qint64 expectedSeconds(double distance)
{
    const double raw = std::round(21600.0 / Desktop::height * (distance - 50));
    return qint64(std::max(raw - std::fmod(raw, 60.0), 60.0));
}

bool isDark(QRgb c) { return qGray(c) < 110; }
bool isLight(QRgb c) { return qGray(c) > 200; }

int countIn(const QImage& image, const QRect& box, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.valid(x, y) && test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

class MainRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dataDir()).removeRecursively();
        QDir(configDir()).removeRecursively();
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    }

    QString xdotool(const QStringList& args) { return desktop.run(QStringLiteral("xdotool"), args); }
    void moveTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }
    void pause(double seconds) { e2e::waitFor([] { return false; }, seconds); }

    // Starts the program and waits for its icon in the tray; the icon's rectangle.
    QRect startProgram()
    {
        program = desktop.launch(QStringLiteral(QUILLORY_BINARY), {});
        if (!program)
            return {};
        QRect icon;
        static const QRegularExpression line(QStringLiteral(R"("quillory": \("quillory" "quillory"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
        e2e::waitFor(
            [&] {
                const QString tree = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
                auto it = line.globalMatch(tree);
                while (it.hasNext()) {
                    const auto m = it.next();
                    const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                                  m.captured(2).toInt());
                    // The docked icon: small, in the tray at the top right.
                    if (r.width() <= 48 && r.height() <= 48 && r.x() > Desktop::width / 2 && r.y() >= 0 && r.y() < 40) {
                        icon = r;
                        return true;
                    }
                }
                return false;
            },
            10);
        pause(0.5); // the first frames and the dock settle
        return icon;
    }
    void stopProgram()
    {
        if (!program)
            return;
        ::kill(pid_t(program->processId()), SIGTERM);
        EXPECT_TRUE(program->waitForFinished(5000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        program = nullptr;
    }
    QString focusedWindowName() { return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed(); }

    void click(QPoint p)
    {
        moveTo(p);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    Desktop desktop;
    QProcess* program = nullptr;
};

} // namespace

TEST_F(MainRoadTest, ADragCreatesATimerThatKeepsItsDescription)
{
    QRect icon = startProgram();
    ASSERT_FALSE(icon.isEmpty()) << "no icon in the tray";
    // The first launch opens the list by itself; a click elsewhere closes it.
    pause(0.5);
    const QImage firstLaunch = desktop.screenshot(QStringLiteral("road-first-launch"));
    const QRect underIcon(icon.center().x() - 120, icon.bottom() + 14, 100, 30);
    EXPECT_GT(countIn(firstLaunch, underIcon, isDark), 1000) << "no popover at the first launch";
    click(QPoint(600, 700));
    pause(0.5);

    // Press on the icon, drag down and to the left, release.
    const QPoint press = icon.center();
    const QPoint offset(-240, 320); // 400 px
    moveTo(press);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= 8; ++i) {
        moveTo(press + offset * i / 8);
        pause(0.03);
    }
    pause(0.5);
    desktop.screenshot(QStringLiteral("road-drag"));
    const QDateTime released = QDateTime::currentDateTimeUtc();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // The timer is in the store file at once, without a description yet.
    ASSERT_TRUE(e2e::waitFor([] { return readStore().size() == 1; }, 5)) << "no timer stored";
    const StoredTimer made = readStore().front();
    EXPECT_TRUE(made.description.isEmpty());
    EXPECT_LE(std::abs(made.created.msecsTo(released)), 1500);
    const double ahead = made.created.msecsTo(made.due) / 1000.0;
    std::cout << "400 px -> due " << ahead << " s after the release\n";
    EXPECT_NEAR(ahead, double(expectedSeconds(400) + 7), 2.0);

    // The window under the icon has the keyboard: what is typed is its description.
    ASSERT_TRUE(e2e::waitFor([&] { return focusedWindowName() == QLatin1String("quillory"); }, 3))
        << "the quick-description window did not get the keyboard: " << focusedWindowName().toStdString();
    pause(0.6);
    const QImage window = desktop.screenshot(QStringLiteral("road-quick-description"));
    EXPECT_GT(countIn(window, QRect(icon.center().x() - 200, icon.bottom() + 30, 200, 100), isLight), 8000)
        << "no window under the icon";
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("buy milk")});
    pause(0.3);
    desktop.screenshot(QStringLiteral("road-typed"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(e2e::waitFor([] { return readStore().size() == 1 && readStore().front().description == "buy milk"; }, 5))
        << "the description did not reach the store";
    EXPECT_EQ(readStore().front().due, made.due) << "the description leaves the due date";

    // A click on the icon lists the timer.
    pause(1.0);
    click(icon.center());
    pause(0.8);
    const QImage list = desktop.screenshot(QStringLiteral("road-list"));
    EXPECT_GT(countIn(list, QRect(icon.center().x() - 250, icon.bottom() + 60, 200, 50), isLight), 5000)
        << "no row under the list's title bar";
    click(QPoint(600, 700));

    // SIGTERM ends it cleanly; the next start reads the same timer.
    stopProgram();
    ASSERT_EQ(readStore().size(), 1u);
    EXPECT_EQ(readStore().front().description, "buy milk");
    icon = startProgram();
    ASSERT_FALSE(icon.isEmpty());
    click(icon.center());
    pause(0.8);
    const QImage again = desktop.screenshot(QStringLiteral("road-list-after-restart"));
    EXPECT_GT(countIn(again, QRect(icon.center().x() - 250, icon.bottom() + 60, 200, 50), isLight), 5000)
        << "the timer is not listed after a restart";
    stopProgram();
}
