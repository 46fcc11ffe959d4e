#pragma once
// A private X desktop for one test: Xvfb on a display it picks itself, openbox, and on
// request trayer as the system tray and picom as the compositor. Every process is
// started here and stopped here by its process id; nothing else on the machine is touched.
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace e2e {

// Polls `condition` until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& condition, double seconds);

// Where screenshots and logs of the cases are kept.
QString artefactDir();

class Desktop {
public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;

    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // False (with the reason in error()) when a piece did not come up in time.
    bool start();
    bool startTray();
    // Another tray: `program` with `arguments`, up once it owns the tray selection.
    bool startTray(const QString& program, const QStringList& arguments);
    void stopTray();
    bool startCompositor();
    // A private session bus and dunst on it, reading `dunstConfig`, as the notification
    // server; every program started afterwards talks to that bus.
    bool startNotificationServer(const QString& dunstConfig);
    // The two steps apart: the bus first, dunst on it later.
    bool startSessionBus();
    bool startDunst(const QString& dunstConfig);

    // Also set for every program this desktop starts or runs from now on.
    void setVariable(const QString& name, const QString& value);

    QString display() const { return m_display; }
    QString error() const { return m_error; }
    QProcessEnvironment environment() const;

    // Runs a short command on this display; its standard output, or empty on failure.
    QString run(const QString& program, const QStringList& arguments, double seconds = 5.0) const;
    // Starts a long-running program on this display, with `extra` added to its
    // environment; the desktop stops it at the end.
    QProcess* launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {});
    void stop(QProcess* process);

    // A screenshot of the whole screen, also kept as `<name>.png` among the artefacts.
    QImage screenshot(const QString& name) const;

private:
    bool startOnce();
    bool waitForProbe(const QString& wanted);

    QString m_display;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QProcess* m_tray = nullptr;
    QProcessEnvironment m_variables;
    QTemporaryDir m_files;
};

// One of our programs on the desktop (the tray probe unless told): reads its report
// lines as they come.
class Probe {
public:
    explicit Probe(Desktop& desktop, const QString& program = {});
    ~Probe();
    bool isRunning() const;
    // Waits for a line starting with `prefix` (and passing `accept`), after the lines
    // already taken; returns it, or empty on time-out.
    QString waitForLine(const QString& prefix, double seconds = 5.0,
                        const std::function<bool(const QString&)>& accept = {});
    const QStringList& lines() const { return m_lines; }
    QString transcript() const { return m_lines.join(QLatin1Char('\n')); }

private:
    void readAvailable();

    Desktop& m_desktop;
    QProcess* m_process;
    QStringList m_lines;
    QByteArray m_partial;
    int m_next = 0;
};

} // namespace e2e
