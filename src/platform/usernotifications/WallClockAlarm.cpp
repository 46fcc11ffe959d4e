/*
 * Turns one date into a single callback, through a task on the current Clock or a kernel timer on
 * CLOCK_REALTIME. The kernel variant records the wanted state, pushes it to the timer with
 * rearm(), and learns of expiry or a clock change when the event loop finds the descriptor
 * readable. If the descriptor can't be made, arming and disarming go to a Clock alarm that feeds
 * the same handlers.
 */
#include "platform/usernotifications/WallClockAlarm.h"

#include "platform/foundation/SystemLog.h"

#include <QDBusConnection>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::usernotifications {

ClockAlarm::~ClockAlarm()
{
    // The task's callback captures this, so it must not outlive the object.
    disarm();
}

void ClockAlarm::arm(const QDateTime& at)
{
    disarm();
    const double seconds = static_cast<double>(foundation::Clock::current().now().msecsTo(at)) / 1000.0;
    // A date 1500 ms ahead gives 1.5 s; a past one gives a negative difference, raised to 0.
    m_task = foundation::ScheduledTask::after(seconds > 0 ? seconds : 0.0, [this] {
        // Cleared before the handler runs: the handler may arm the next alarm, and clearing
        // afterwards would drop that new task.
        m_task.clear();
        fired();
    });
}

void ClockAlarm::disarm()
{
    m_task.cancel();
}

SystemWallClockAlarm::SystemWallClockAlarm()
{
    m_fallback.setHandlers([this] { fired(); }, [this] { clockChanged(); });
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        foundation::SystemLog::write(QStringLiteral("Notifications: timerfd_create failed (%1); using the monotonic timer")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    }
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                         this, SLOT(onPrepareForSleep(bool)));
}

SystemWallClockAlarm::~SystemWallClockAlarm()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SystemWallClockAlarm::rearm()
{
    // Left all zero when m_armed is false, which stops the timer, so callers set m_armed and m_at
    // first.
    itimerspec spec{};
    if (m_armed) {
        qint64 ms = m_at.toMSecsSinceEpoch();
        if (ms <= 0)
            ms = 1; // an all-zero value would disarm
        spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        // The remainder in nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
        spec.it_value.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    }
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        foundation::SystemLog::write(QStringLiteral("Notifications: timerfd_settime failed (%1)")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void SystemWallClockAlarm::arm(const QDateTime& at)
{
    if (m_fd < 0) {
        m_armed = true;
        m_fallback.arm(at);
        return;
    }
    m_armed = true;
    m_at = at;
    rearm();
}

void SystemWallClockAlarm::disarm()
{
    m_armed = false;
    if (m_fd < 0) {
        m_fallback.disarm();
        return;
    }
    rearm();
}

void SystemWallClockAlarm::onReadable()
{
    quint64 expirations = 0;
    // Reading also resets the expiration count; otherwise the descriptor would stay readable and
    // the notifier would keep activating.
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        // The clock was set: the instant still holds, but re-check what is due.
        rearm();
        clockChanged();
        return;
    }
    if (n != static_cast<ssize_t>(sizeof expirations))
        return;
    // Before fired(), so that an arm() made by the handler isn't overwritten.
    m_armed = false;
    fired();
}

void SystemWallClockAlarm::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        clockChanged();
}

} // namespace platform::usernotifications
