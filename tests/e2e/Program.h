#pragma once
// The program itself on a private desktop with a tray: started and stopped by its
// process id, its icon found in the tray, its store file read back.
#include "Desktop.h"
#include "Items.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <vector>

namespace e2e {

struct StoredTimer {
    QString description;
    QDateTime created;
    QDateTime due;
};

inline QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/io.tessaly.Quillory");
}

inline QString configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/io.tessaly.Quillory");
}

// Where the program keeps its schedule (as the notification centre finds it).
inline QString stateDir()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/io.tessaly.Quillory");
}

// The timers of the store, read through the store tool so that the test never depends
// on the file's layout.
inline std::vector<StoredTimer> readStore()
{
    std::vector<StoredTimer> timers;
    QProcess tool;
    tool.start(QStringLiteral(QUILLORY_STORE_TOOL), {QStringLiteral("list")});
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return timers;
    static const QRegularExpression line(QStringLiteral(R"(^timer (-?\d+) (-?\d+) (.*)$)"));
    for (const QString& l : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        StoredTimer timer;
        timer.due = QDateTime::fromMSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC);
        timer.created = QDateTime::fromMSecsSinceEpoch(m.captured(2).toLongLong(), Qt::UTC);
        timer.description = m.captured(3);
        timers.push_back(timer);
    }
    return timers;
}

// Settings written before a start: the first-launch popover stays closed. With `trace`
// the program logs each step it takes, for the log of a case that fails.
inline bool writeNotFirstLaunch(bool trace = false)
{
    QDir().mkpath(configDir());
    QFile file(configDir() + QStringLiteral("/defaults.json"));
    return file.open(QIODevice::WriteOnly)
           && file.write(trace ? "{\"io.tessaly.Quillory.FirstLaunch\": false, \"io.tessaly.Quillory.enableLogging\": true}\n"
                               : "{\"io.tessaly.Quillory.FirstLaunch\": false}\n")
                  > 0;
}

// The mapping on this 1080-point-high screen: six hours over the height, less the
// 50-point dead zone, in whole minutes; Shift snaps to five-minute steps; never less
// than a minute ahead.
inline qint64 expectedSeconds(double distance, bool shift = false)
{
    const double raw = std::round(21600.0 / Desktop::height * (distance - 50));
    double duration = raw - std::fmod(raw, 60.0);
    if (shift) {
        duration = std::round(duration / 300) * 300;
        duration = std::max(duration, 300.0);
    }
    return qint64(std::max(duration, 60.0));
}

inline bool isDark(QRgb c) { return qGray(c) < 110; }
inline bool isLight(QRgb c) { return qGray(c) > 200; }
// Anything but the white root window the desktop starts with (Xvfb -wr).
inline bool isShaded(QRgb c) { return qGray(c) < 250; }

inline int countIn(const QImage& image, const QRect& box, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.valid(x, y) && test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The program on a desktop that each test starts as it needs (with or without a tray
// or compositor), with no store, settings or schedule of an earlier case.
class ProgramOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& dir : {dataDir(), configDir(), stateDir()})
            QDir(dir).removeRecursively();
    }

    QString xdotool(const QStringList& args) { return desktop.run(QStringLiteral("xdotool"), args); }
    void moveTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }
    void pause(double seconds) { e2e::waitFor([] { return false; }, seconds); }
    // Screenshots until one shows what `holds` looks for, or `seconds` pass; the last
    // one, kept as `name`.
    QImage screenshotWhen(const QString& name, const std::function<bool(const QImage&)>& holds, double seconds = 5)
    {
        QImage shot;
        e2e::waitFor(
            [&] {
                shot = desktop.screenshot(name);
                return !shot.isNull() && holds(shot);
            },
            seconds);
        return shot;
    }

    // Screenshots until `region` is the same in two in a row (its animations are over) and
    // `holds` of the last; that one, kept as `name`.
    QImage screenshotSettled(const QString& name, const QRect& region, const std::function<bool(const QImage&)>& holds,
                             double seconds = 5)
    {
        QImage previous;
        return screenshotWhen(
            name,
            [&](const QImage& shot) {
                const bool still = !previous.isNull() && previous == shot.copy(region);
                previous = shot.copy(region);
                return still && holds(shot);
            },
            seconds);
    }

    std::vector<QRect> itemWindows() { return e2e::itemWindows(desktop); }

    // A failed case prints what each program it started said, its system log lines too,
    // and keeps it as `<case>.log` among the artefacts.
    void TearDown() override
    {
        if (!HasFailure() || m_started.empty())
            return;
        QByteArray said;
        for (std::size_t i = 0; i < m_started.size(); ++i) {
            QProcess* p = m_started[i];
            const QByteArray state = p->state() != QProcess::NotRunning ? QByteArray("running")
                                     : p->exitStatus() == QProcess::CrashExit
                                         ? "killed by signal " + QByteArray::number(p->exitCode())
                                         : "ended with " + QByteArray::number(p->exitCode());
            said += "--- program " + QByteArray::number(qulonglong(i + 1)) + " (" + state + "), output:\n"
                    + p->readAllStandardOutput() + p->readAllStandardError();
        }
        QFile log(m_logFile);
        said += "--- system log:\n" + (log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(none)\n"));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QFile kept(artefactDir() + QLatin1Char('/')
                   + QString::fromUtf8(info->test_suite_name() + std::string(".") + info->name()).replace(QLatin1Char('/'), QLatin1Char('-'))
                   + QStringLiteral(".log"));
        if (kept.open(QIODevice::WriteOnly))
            kept.write(said);
        std::cout << said.constData() << std::flush;
    }

    // A step of the case, written among the program's log lines.
    void note(const QString& step)
    {
        QFile log(m_logFile);
        if (log.open(QIODevice::Append))
            log.write(QDateTime::currentDateTimeUtc().toString(QStringLiteral("[HH:mm:ss.zzz] ")).toUtf8()
                      + step.toUtf8() + '\n');
    }

    // The program on this desktop, its system log lines written to a file of the case.
    QProcess* launchProgram(const QStringList& arguments = {})
    {
        QProcessEnvironment log;
        log.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLORY_SYSLOG_CAPTURE));
        log.insert(QStringLiteral("QUILLORY_SYSLOG_CAPTURE"), m_logFile);
        QProcess* started = desktop.launch(QStringLiteral(QUILLORY_BINARY), arguments, log);
        if (started)
            m_started.push_back(started);
        return started;
    }

    // Starts the program and waits for its item window; its rectangle.
    QRect startProgram()
    {
        program = launchProgram();
        if (!program)
            return {};
        QRect icon;
        e2e::waitFor(
            [&] {
                const auto items = itemWindows();
                if (!items.empty())
                    icon = items.front();
                return !items.empty();
            },
            10);
        pause(0.5); // the first frames and the dock settle
        return icon;
    }
    // Sends `signal` to the program, which must still run: one that ended has no process
    // id left, and kill(0) would reach this whole process group, the test itself with it.
    bool signalProgram(int signal)
    {
        const qint64 pid = program && program->state() == QProcess::Running ? program->processId() : 0;
        EXPECT_GT(pid, 0) << "the program ended by itself";
        return pid > 0 && ::kill(pid_t(pid), signal) == 0;
    }
    void stopProgram()
    {
        if (!program)
            return;
        if (!signalProgram(SIGTERM)) {
            program = nullptr;
            return;
        }
        EXPECT_TRUE(program->waitForFinished(5000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        program = nullptr;
    }
    QString focusedWindowName() { return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed(); }

    // Whether the program's full-screen panel is up, as it is from the moment it takes a
    // press on its icon that is held or dragged.
    bool panelShown()
    {
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                     QStringLiteral("quillory")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString frame = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            if (frame.contains(QStringLiteral("WIDTH=%1\n").arg(Desktop::width))
                && frame.contains(QStringLiteral("HEIGHT=%1\n").arg(Desktop::height)))
                return true;
        }
        return false;
    }
    // Presses on the icon at `p` and holds until the program has taken the press (its
    // panel is up): it reads the press point where the pointer is when it gets to the
    // press, on a loaded machine after a quick drag's first steps.
    bool pressAndHold(QPoint p)
    {
        moveTo(p);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        return e2e::waitFor([&] { return panelShown(); }, 5);
    }

    void click(QPoint p)
    {
        moveTo(p);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    Desktop desktop;
    QProcess* program = nullptr;

private:
    QTemporaryDir m_logDir;
    QString m_logFile = m_logDir.filePath(QStringLiteral("syslog.txt"));
    std::vector<QProcess*> m_started; // owned by the desktop
};

// The same on a desktop with a tray, started for each case.
class ProgramTest : public ProgramOnDesktop {
protected:
    void SetUp() override
    {
        ProgramOnDesktop::SetUp();
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    }
};

} // namespace e2e
