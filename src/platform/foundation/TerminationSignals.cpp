/*
 * Turns a signal into one byte on a pipe, whose read end wakes the event loop, where the bytes are
 * drained and passed to the handler. The pipe is global because a signal handler receives no
 * context, and its read end also marks that installation has taken place.
 */
#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/SystemLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform::foundation {

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Async-signal-safe: one write; a full pipe already holds a pending quit.
    [[maybe_unused]] auto written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool TerminationSignals::install(Handler handler)
{
    auto* app = QCoreApplication::instance();
    if (!app || g_pipe[0] >= 0)
        return false;
    // Non-blocking on both ends: the signal handler cannot hang on a full pipe, and the read loop
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        SystemLog::write(QStringLiteral("Cannot watch for termination signals: no pipe"));
        return false;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [handler = std::move(handler)] {
        unsigned char bytes[64];
        for (;;) {
            const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                handler(bytes[i]);
        }
    });

    // The signal handlers go in last, so the first signal already finds the pipe and its notifier.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace platform::foundation
