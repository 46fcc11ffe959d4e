/*
 * Builds a private X desktop out of child processes and reads what the programs on it print.
 * start() comes first, because it finds the display that environment() hands to everything started
 * later; tray, compositor, bus and notification server follow as a test needs them. Long-running
 * programs go through launch(), which stores them in m_processes in starting order, while run()
 * handles short commands and keeps nothing. Being started is not taken as being ready: the start
 * methods poll with waitFor() until the program answers or its time is up, and leave the reason
 * for a failure in m_error. A Probe borrows its process from the Desktop, so the Desktop must
 * outlive it.
 */
#include "Desktop.h"

#include <iostream>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

namespace e2e {

QString artefactDir()
{
    // Runs side by side each keep their own.
    QString dir = qEnvironmentVariable("QUILLORY_E2E_ARTEFACTS");
    // The environment variable wins over the path of the same name compiled in; unset and empty
    // count alike.
    if (dir.isEmpty())
        dir = QStringLiteral(QUILLORY_E2E_ARTEFACTS);
    QDir().mkpath(dir);
    return dir;
}

// The condition is tested before the clock, so it runs at least once even with zero seconds. The
// limit is not checked while the condition runs: a 3 s command begun just before a 10 s limit can
// stretch the wait to about 13 s.
bool waitFor(const std::function<bool()>& condition, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (condition())
            return true;
        if (timer.elapsed() > seconds * 1000)
            return false;
        // Keeps Qt's timers and signals working during the wait; the sleep after it limits how
        // often the condition is polled.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

Desktop::Desktop() = default;

Desktop::~Desktop()
{
    // Newest first: the compositor and tray before the window manager and the server.
    while (!m_processes.empty()) {
        // Must precede the pop, since QProcess's destructor kills a program that still runs
        // without giving it a SIGTERM first.
        stop(m_processes.back().get());
        m_processes.pop_back();
    }
}

QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Otherwise toolkits that prefer Wayland would open their windows in the session the test was
    // started from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Inserted last, so a variable set by a test also overrides DISPLAY and the platform set
    // above.
    for (const QString& name : m_variables.keys())
        env.insert(name, m_variables.value(name));
    return env;
}

QProcess* Desktop::launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    for (const QString& name : extra.keys())
        env.insert(name, extra.value(name));
    process->setProcessEnvironment(env);
    // Display numbers, bus addresses and report lines are parsed from standard output, so error
    // text must not mix with them.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Should the test itself be killed (a CI time-out), its programs end with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        m_error = QStringLiteral("could not start %1").arg(program);
        return nullptr;
    }
    m_processes.push_back(std::move(process));
    // Points to the QProcess itself and not to its slot in the vector, so it stays valid when
    // later launches make the vector grow.
    return m_processes.back().get();
}

// Does nothing for null or for a program that has already ended, and leaves the object in
// m_processes, so a second call on it is harmless. A stubborn program takes up to about 5 s: 3 s
// after SIGTERM and 2 s after SIGKILL.
void Desktop::stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // By its id: SIGTERM, then SIGKILL if it does not go.
    const qint64 pid = process->processId();
    // An id of 0 would make kill() signal the test's own process group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    if (!process->waitForFinished(3000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        process->waitForFinished(2000);
    }
}

QString Desktop::run(const QString& program, const QStringList& arguments, double seconds) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing tool gives an empty result
    // just as a time-out does.
    if (!process.waitForFinished(int(seconds * 1000))) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // A command that succeeds but prints nothing looks the same to the caller as one that failed.
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool Desktop::start()
{
    // A window manager that never answers gets another try on a new server.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Only what this attempt adds is stopped on failure; programs launched earlier stay.
        const std::size_t before = m_processes.size();
        if (startOnce())
            return true;
        std::cerr << "desktop: " << m_error.toStdString() << "; trying again\n";
        while (m_processes.size() > before) {
            stop(m_processes.back().get());
            m_processes.pop_back();
        }
    }
    return false;
}

bool Desktop::startOnce()
{
    // The server picks a free display itself and writes its number to its standard output
    // once it accepts connections: no guessing, and no race with another test's server.
    QProcess* server = launch(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                       QStringLiteral("-screen"), QStringLiteral("0"),
                                                       QStringLiteral("%1x%2x24").arg(width).arg(height),
                                                       QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-wr")});
    if (!server)
        return false;
    QByteArray number;
    // Generous: a loaded machine can take long to start a server; a working one answers at once.
    waitFor(
        [&] {
            server->waitForReadyRead(10);
            number += server->readAllStandardOutput();
            // Output can arrive in pieces. If "10" comes before "5\n", stopping without the
            // newline would give display 10 instead of 105. A server that has died ends the wait
            // early.
            return number.endsWith('\n') || server->state() != QProcess::Running;
        },
        30);
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    // Nothing received fails here too, because an empty string does not convert to a number.
    if (!ok || server->state() != QProcess::Running) {
        m_error = QStringLiteral("Xvfb gave no display: %1").arg(QString::fromUtf8(server->readAllStandardError()));
        return false;
    }
    // Set before openbox is launched, since environment() passes it on as DISPLAY: "105\n" becomes
    // ":105".
    m_display = QStringLiteral(":%1").arg(n);
    QProcess* openbox = launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox)
        return false;
    // The window manager puts this property on the root window when it takes over the screen. Its
    // state is tested once more after the wait, because it may end while xprop is running.
    const bool wm = waitFor(
        [this, openbox] {
            return openbox->state() == QProcess::Running
                   && run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                          .contains(QLatin1String("window id"));
        },
        30) && openbox->state() == QProcess::Running;
    if (!wm)
        m_error = QStringLiteral("openbox did not come up on %1: %2")
                      .arg(m_display, QString::fromUtf8(openbox->readAllStandardError()));
    return wm;
}

bool Desktop::waitForProbe(const QString& wanted)
{
    // Each poll runs a fresh probe and looks for the wanted text anywhere in its output.
    return waitFor(
        [&] {
            return run(QStringLiteral(QUILLORY_TRAY_PROBE), {QStringLiteral("--query")}, 3).contains(wanted);
        },
        10);
}

bool Desktop::startTray()
{
    m_tray = launch(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                     QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                     QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
    // A failed launch gives null and skips the wait of 10 s.
    if (!m_tray || !waitForProbe(QStringLiteral("tray=1"))) {
        m_error = QStringLiteral("trayer did not take the tray selection");
        return false;
    }
    return true;
}

bool Desktop::startTray(const QString& program, const QStringList& arguments)
{
    // m_tray holds a single tray, so stopTray() has to come before starting another if the first
    // is to go.
    m_tray = launch(program, arguments);
    if (!m_tray || !waitForProbe(QStringLiteral("tray=1"))) {
        m_error = QStringLiteral("%1 did not take the tray selection").arg(program);
        return false;
    }
    return true;
}

void Desktop::stopTray()
{
    stop(m_tray);
    // The finished process stays in m_processes until the desktop ends; clearing the pointer makes
    // a second stopTray() a no-op.
    m_tray = nullptr;
}

bool Desktop::startCompositor()
{
    // The empty configuration keeps the settings of the user running the test out of the picture.
    QProcess* picom = launch(QStringLiteral("picom"), {QStringLiteral("--backend"), QStringLiteral("xrender"),
                                                      QStringLiteral("--config"), QStringLiteral("/dev/null")});
    if (!picom || !waitForProbe(QStringLiteral("compositor=1"))) {
        m_error = QStringLiteral("picom did not take the compositor selection");
        return false;
    }
    return true;
}

void Desktop::setVariable(const QString& name, const QString& value)
{
    m_variables.insert(name, value);
}

bool Desktop::startNotificationServer(const QString& dunstConfig)
{
    // The order matters: dunst finds the private bus through the address that the first step
    // stores, and is not started if that step fails.
    return startSessionBus() && startDunst(dunstConfig);
}

bool Desktop::startSessionBus()
{
    // A session bus that starts no services: a call to the notification service before
    // our dunst owns it would otherwise start another dunst, with its default settings.
    const QString busConfig = m_files.filePath(QStringLiteral("session-bus.conf"));
    QFile file(busConfig);
    if (!m_files.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:tmpdir=/tmp</listen>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n") < 0) {
        m_error = QStringLiteral("could not write %1").arg(busConfig);
        return false;
    }
    // Flushes the text to disk before dbus-daemon opens the file.
    file.close();
    // Without forking, the daemon remains the process we launched, so stop() reaches it by its id.
    QProcess* bus = launch(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + busConfig,
                                                           QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus)
        return false;
    QString address;
    waitFor(
        [&] {
            bus->waitForReadyRead(10);
            // Takes the address only as a whole line; a part of one stays buffered for the next
            // poll.
            if (bus->canReadLine())
                address = QString::fromUtf8(bus->readLine()).trimmed();
            return !address.isEmpty() || bus->state() != QProcess::Running;
        },
        10);
    if (address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address: %1").arg(QString::fromUtf8(bus->readAllStandardError()));
        return false;
    }
    // Programs already running keep their old environment, so whatever should use this bus must be
    // started after this point.
    setVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
}

bool Desktop::startDunst(const QString& dunstConfig)
{
    // Needs startSessionBus() first; otherwise dunst gets whatever bus address the test itself
    // inherited.
    QProcess* dunst = launch(QStringLiteral("dunst"), {QStringLiteral("-config"), dunstConfig});
    if (!dunst)
        return false;
    // dunstctl answers once dunst owns the notification service on our bus.
    if (!waitFor([this] { return !run(QStringLiteral("dunstctl"), {QStringLiteral("count")}, 2).isEmpty(); }, 10)) {
        m_error = QStringLiteral("dunst did not take the notification service: %1")
                      .arg(QString::fromUtf8(dunst->readAllStandardError()));
        return false;
    }
    return true;
}

QImage Desktop::screenshot(const QString& name) const
{
    const QString path = artefactDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                            QStringLiteral("root"), path});
    // Failure gives a null image, which callers can test with isNull().
    if (!import.waitForFinished(10000) || import.exitCode() != 0)
        return {};
    // One fixed format, whatever colour type the PNG has, so pixels of two screenshots can be
    // compared directly.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// --- Probe ---

Probe::Probe(Desktop& desktop, const QString& program)
    : m_desktop(desktop)
    , m_process(desktop.launch(program.isEmpty() ? QStringLiteral(QUILLORY_TRAY_PROBE) : program, {}))
{
}

Probe::~Probe()
{
    // Only ends the program; the QProcess still belongs to the desktop.
    m_desktop.stop(m_process);
}

bool Probe::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Moves complete lines to m_lines and keeps the rest for the next read: "a=1\nb=" adds "a=1" and
// leaves "b=". Decoding whole lines only also keeps a UTF-8 character split over two reads intact.
void Probe::readAvailable()
{
    if (!m_process)
        return;
    m_partial += m_process->readAllStandardOutput();
    int newline;
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(newline));
        m_partial.remove(0, newline + 1);
    }
}

// Lines that do not match are used up as well. With A1, B1, A2 waiting, asking for "B" returns B1
// and passes over A1, so asking for "A" next returns A2. Passed lines remain in lines().
QString Probe::waitForLine(const QString& prefix, double seconds, const std::function<bool(const QString&)>& accept)
{
    QString found;
    waitFor(
        [&] {
            // If the launch failed there is no process; the wait then runs its full time and
            // returns an empty string.
            if (m_process)
                m_process->waitForReadyRead(10);
            readAvailable();
            while (m_next < m_lines.size()) {
                const QString& line = m_lines[m_next++];
                if (line.startsWith(prefix) && (!accept || accept(line))) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

} // namespace e2e
