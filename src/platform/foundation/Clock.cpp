/*
 * Keeps a process-wide pointer to the current clock and implements the two clocks it can stand
 * for: one driven by Qt's event loop, the other by explicit calls. Callers reach a clock through
 * Clock::current(), which falls back to the SystemClock singleton while the pointer is null.
 * ScheduledTask ties a task id to the epoch of the clock that issued it, since both clocks number
 * their tasks from 1. Both clocks guard their task tables with a mutex and release it before
 * running a callback, so callbacks can schedule, cancel or post again.
 */
#include "platform/foundation/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform::foundation {

namespace {
std::atomic<Clock*> g_installed{nullptr};
} // namespace

QDateTime Clock::referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

double Clock::secondsSinceReferenceDate(const QDateTime& date)
{
    // msecsTo compares the instants in UTC, so a date in another time zone gives the right value.
    // Dates before the reference come out negative; 2001-01-01 00:00:01.500 UTC gives 1.5.
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

double Clock::secondsSinceReferenceDate() const
{
    return secondsSinceReferenceDate(now());
}

Clock::Clock()
    : m_epoch([] {
        // Counting starts at 1, so the epoch 0 of a default-built ScheduledTask matches no clock.
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1);
    }())
{
}

ScheduledTask ScheduledTask::after(double seconds, Clock::Callback fn)
{
    ScheduledTask task;
    task.m_clock = &Clock::current();
    task.m_epoch = task.m_clock->epoch();
    task.m_id = task.m_clock->scheduleAfter(seconds, std::move(fn));
    return task;
}

void ScheduledTask::cancel()
{
    // The epochs are compared before m_clock is used, because that pointer may refer to a
    // destroyed clock. Clearing the id afterwards makes a second cancel do nothing.
    if (isOnCurrentClock())
        m_clock->cancel(m_id);
    m_id = 0;
}

Clock& Clock::current()
{
    // The acquire pairs with the release in install(), so a thread that sees the pointer also sees
    // the finished clock behind it.
    if (Clock* clock = g_installed.load(std::memory_order_acquire))
        return *clock;
    return SystemClock::instance();
}

void Clock::install(Clock* clock)
{
    g_installed.store(clock, std::memory_order_release);
}

// Guards nest: each remembers the pointer it replaced, null for the system clock, so they must be
// destroyed in reverse order. The given clock has to outlive its guard.
ScopedClock::ScopedClock(Clock& clock)
    : m_previous(g_installed.load())
{
    Clock::install(&clock);
}

ScopedClock::~ScopedClock()
{
    Clock::install(m_previous);
}

// ---------------------------------------------------------------------------

struct SystemClock::Impl {
    QElapsedTimer elapsed;
    std::mutex mutex;
    std::atomic<TaskId> nextId{1};
    std::unordered_map<TaskId, QTimer*> timers;
    // Tasks scheduled from another thread wait for the main thread to arm them;
    // a cancel that comes first is remembered here.
    std::unordered_map<TaskId, bool> pendingArm;
};

SystemClock::SystemClock()
    : d(std::make_unique<Impl>())
{
    d->elapsed.start();
}

SystemClock::~SystemClock() = default;

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::monotonic() const
{
    return static_cast<double>(d->elapsed.nsecsElapsed()) / 1e9;
}

namespace {
// QTimer takes an int of milliseconds; longer waits are armed in steps.
constexpr double kMaxTimerStepMs = 2.0e9;
} // namespace

// Must run on a thread with an event loop, since the timer belongs to the thread that creates it.
// A wait of 3.0e9 ms is armed with a step of 2.0e9, and the timeout arms the remaining 1.0e9 under
// the same id.
void SystemClock::arm(TaskId id, double remainingMs, Callback fn)
{
    const double step = remainingMs > kMaxTimerStepMs ? kMaxTimerStepMs : remainingMs;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    {
        std::lock_guard lock(d->mutex);
        auto pending = d->pendingArm.find(id);
        if (pending != d->pendingArm.end()) {
            const bool cancelled = pending->second;
            d->pendingArm.erase(pending);
            if (cancelled) {
                delete timer;
                return;
            }
        }
        // Entered before the timer starts, so cancel() can find the task from the first moment it
        // could fire.
        d->timers[id] = timer;
    }
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, rest = remainingMs - step, fn = std::move(fn)]() mutable {
        {
            std::lock_guard lock(d->mutex);
            auto it = d->timers.find(id);
            if (it == d->timers.end() || it->second != timer)
                return;
            // The entry goes before the callback runs, so a callback that cancels its own id finds
            // nothing.
            d->timers.erase(it);
        }
        // Deletion is deferred because this lambda, with its captured callback, belongs to the
        // timer's connection and is still running.
        timer->deleteLater();
        if (rest > 0)
            arm(id, rest, std::move(fn));
        else
            fn();
    });
    timer->start(static_cast<int>(step));
}

Clock::TaskId SystemClock::scheduleAfter(double seconds, Callback fn)
{
    const TaskId id = d->nextId.fetch_add(1);
    const double ms = seconds > 0 ? seconds * 1000.0 : 0.0;
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        {
            std::lock_guard lock(d->mutex);
            // Recorded before the call is queued. In the other order arm() could run first, miss
            // the entry and leave it behind for good.
            d->pendingArm[id] = false;
        }
        QMetaObject::invokeMethod(app, [this, id, ms, fn = std::move(fn)]() mutable { arm(id, ms, std::move(fn)); },
                                  Qt::QueuedConnection);
    } else {
        arm(id, ms, std::move(fn));
    }
    return id;
}

void SystemClock::cancel(TaskId id)
{
    QTimer* timer = nullptr;
    {
        std::lock_guard lock(d->mutex);
        auto it = d->timers.find(id);
        if (it == d->timers.end()) {
            auto pending = d->pendingArm.find(id);
            if (pending != d->pendingArm.end())
                pending->second = true;
            return;
        }
        timer = it->second;
        d->timers.erase(it);
    }
    // A timer may only be stopped on its own thread; elsewhere its timeout finds the
    // task gone and does nothing.
    if (QThread::currentThread() == timer->thread())
        timer->stop();
    timer->deleteLater();
}

void SystemClock::post(Callback fn)
{
    // Queued even when called on the main thread, so the callback does not run inside post(). With
    // no application object it is dropped.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------

struct ManualClock::Impl {
    mutable std::recursive_mutex mutex;
    QDateTime wallBase;
    double elapsed = 0;
    TaskId nextId = 1;
    std::uint64_t nextSeq = 0;
    struct Key {
        double due;
        std::uint64_t seq;
        // Orders by due time, then by scheduling order: of two tasks due at 3.0, seq 4 runs before
        // seq 5. The sequence number also keeps keys unique, so equal due times do not overwrite
        // each other.
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };
    std::map<Key, std::pair<TaskId, Callback>> tasks;
    std::unordered_map<TaskId, Key> index;
    std::deque<Callback> posted;
};

ManualClock::ManualClock(QDateTime start)
    : d(std::make_unique<Impl>())
{
    d->wallBase = start.toUTC();
}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    std::lock_guard lock(d->mutex);
    // Rounds to the nearest millisecond, as the cast alone would truncate: 1.9996 s gives 1999.6 +
    // 0.5 = 2000.1, hence 2000 ms.
    return d->wallBase.addMSecs(static_cast<qint64>(d->elapsed * 1000.0 + (d->elapsed >= 0 ? 0.5 : -0.5)));
}

double ManualClock::monotonic() const
{
    std::lock_guard lock(d->mutex);
    return d->elapsed;
}

Clock::TaskId ManualClock::scheduleAfter(double seconds, Callback fn)
{
    std::lock_guard lock(d->mutex);
    const TaskId id = d->nextId++;
    const Impl::Key key{d->elapsed + (seconds > 0 ? seconds : 0.0), d->nextSeq++};
    d->tasks.emplace(key, std::make_pair(id, std::move(fn)));
    d->index.emplace(id, key);
    return id;
}

void ManualClock::cancel(TaskId id)
{
    std::lock_guard lock(d->mutex);
    auto it = d->index.find(id);
    if (it == d->index.end())
        return;
    d->tasks.erase(it->second);
    d->index.erase(it);
}

void ManualClock::post(Callback fn)
{
    std::lock_guard lock(d->mutex);
    d->posted.push_back(std::move(fn));
}

void ManualClock::runPosted()
{
    // The lock is taken anew for each callback, so one posted by a running callback joins the
    // queue and runs in this same call.
    for (;;) {
        Callback fn;
        {
            std::lock_guard lock(d->mutex);
            if (d->posted.empty())
                return;
            fn = std::move(d->posted.front());
            d->posted.pop_front();
        }
        fn();
    }
}

void ManualClock::advance(double seconds)
{
    double target;
    {
        std::lock_guard lock(d->mutex);
        // The end time is fixed once. A task at 2 that schedules another 1 s later gets it run at
        // 3 within the same advance(5) from 0.
        target = d->elapsed + (seconds > 0 ? seconds : 0.0);
    }
    for (;;) {
        runPosted();
        Callback fn;
        {
            std::lock_guard lock(d->mutex);
            auto it = d->tasks.begin();
            if (it == d->tasks.end() || it->first.due > target)
                break;
            // Time moves to the due time before the callback runs, so delays scheduled inside it
            // count from there.
            if (it->first.due > d->elapsed)
                d->elapsed = it->first.due;
            fn = std::move(it->second.second);
            d->index.erase(it->second.first);
            d->tasks.erase(it);
        }
        fn();
    }
    {
        std::lock_guard lock(d->mutex);
        d->elapsed = target;
    }
    runPosted();
}

void ManualClock::setNow(const QDateTime& now)
{
    std::lock_guard lock(d->mutex);
    // Only the wall base shifts; elapsed time and due times stay as they are. With 90 s elapsed,
    // the base becomes the given time minus 90,000 ms.
    d->wallBase = now.toUTC().addMSecs(-static_cast<qint64>(d->elapsed * 1000.0));
}

std::size_t ManualClock::pendingTaskCount() const
{
    std::lock_guard lock(d->mutex);
    return d->tasks.size();
}

} // namespace platform::foundation
