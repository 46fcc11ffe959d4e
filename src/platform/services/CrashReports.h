#pragma once

#include <QString>

namespace platform::services {

// The crash reporter: a signal handler that appends a short report (signal, time,
// version, backtrace) to a local log, $XDG_STATE_HOME/io.tessaly.Quillory/crash.log.
// Nothing is sent anywhere. The identifier token only names this installation to a
// report service; it is kept in memory and never written to the log.
class CrashReports {
public:
    static CrashReports& shared();

    // A token is 32 lower-case hexadecimal digits; anything else is refused (false) and
    // the reporter goes on without one.
    bool configure(const QString& token);
    bool hasToken() const { return !m_token.isEmpty(); }

    // Installs the handler for the fatal signals (once; later calls do nothing). Failures
    // are ignored: the program runs on without a crash log. False when it could not.
    bool start();
    bool isStarted() const { return m_started; }

    // Where the reports go.
    static QString logFilePath();

private:
    CrashReports() = default;
    QString m_token;
    bool m_started = false;
};

} // namespace platform::services
