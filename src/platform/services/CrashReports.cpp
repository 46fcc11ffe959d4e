#include "platform/services/CrashReports.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::services {

namespace {

// Everything the handler needs is prepared before a crash: no allocation, no locks and
// only async-signal-safe calls in the handler itself.
char g_logPath[4096];
char g_version[128];
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
char g_altStack[64 * 1024];

void writeText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeNumber(int fd, long long value)
{
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    *--p = '\0';
    bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    writeText(fd, p);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
    }
}

void crashHandler(int sig)
{
    int savedErrno = errno;
    int fd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        writeText(fd, "--- crash: ");
        writeText(fd, signalName(sig));
        writeText(fd, " (signal ");
        writeNumber(fd, sig);
        writeText(fd, ") at unix time ");
        writeNumber(fd, (long long)now.tv_sec);
        writeText(fd, ", pid ");
        writeNumber(fd, (long long)::getpid());
        writeText(fd, ", ");
        writeText(fd, g_version);
        writeText(fd, "\n");
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND: the default action ends the process
    // with the same signal, so a core dump or the parent still sees the real cause.
    ::raise(sig);
}

} // namespace

CrashReports& CrashReports::shared()
{
    static CrashReports instance;
    return instance;
}

QString CrashReports::logFilePath()
{
    return foundation::Bundle::folder(foundation::Bundle::Folder::State) + QStringLiteral("/crash.log");
}

bool CrashReports::configure(const QString& token)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(token).hasMatch()) {
        m_token.clear();
        return false;
    }
    m_token = token;
    return true;
}

bool CrashReports::start()
{
    if (m_started)
        return true;
    const QString path = logFilePath();
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= qsizetype(sizeof g_logPath))
        return false;
    if (foundation::makeFolders(QFileInfo(path).absolutePath()) != 0)
        return false;
    std::memcpy(g_logPath, encoded.constData(), size_t(encoded.size()) + 1);

    const auto info = foundation::Bundle::main();
    const QByteArray version = (info.name.value_or(QStringLiteral("Quillory")) + QLatin1Char(' ')
                                + info.shortVersion.value_or(QString()) + QStringLiteral(" (")
                                + info.buildNumber.value_or(QString()) + QLatin1Char(')'))
                                   .toUtf8()
                                   .left(sizeof g_version - 1);
    std::memcpy(g_version, version.constData(), size_t(version.size()));
    g_version[version.size()] = '\0';

    // backtrace() loads its unwinder on first use; do that now, not inside the handler.
    // Asked for no frames, it loads the unwinder and walks nothing, so the unwind tables
    // of the program and its libraries stay unread until a crash needs them.
    void* warmUp[1];
    ::backtrace(warmUp, 0);

    stack_t altStack {};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, nullptr); // a stack overflow still gets its report

    struct sigaction action {};
    action.sa_handler = crashHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    bool all = true;
    for (int sig : fatalSignals)
        all = ::sigaction(sig, &action, nullptr) == 0 && all;
    m_started = true;
    return all;
}

} // namespace platform::services
