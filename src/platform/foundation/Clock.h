#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::foundation {

// The one source of time. `now()`, timers, main-queue dispatch, the frame clock and
// every animation read it, so tests can swap in a ManualClock and step time.
class Clock {
public:
    using Callback = std::function<void()>;
    using TaskId = std::uint64_t;

    virtual ~Clock() = default;

    // Wall-clock instant, UTC.
    virtual QDateTime now() const = 0;
    // Monotonic seconds since an arbitrary origin (frame clock, animations).
    virtual double monotonic() const = 0;

    // Runs `fn` on the main thread after `seconds` (negative counts as zero).
    virtual TaskId scheduleAfter(double seconds, Callback fn) = 0;
    // Cancels a scheduled task. Unknown or already fired ids are ignored.
    virtual void cancel(TaskId id) = 0;
    // Runs `fn` on the main thread on a later turn of the loop. Thread-safe, FIFO.
    virtual void post(Callback fn) = 0;

    // Seconds since 2001-01-01 00:00:00 UTC.
    double secondsSinceReferenceDate() const;
    static QDateTime referenceDate();
    static double secondsSinceReferenceDate(const QDateTime& date);

    // The installed clock; the system clock unless a test installed another one.
    static Clock& current();
    // Installs `clock` (not owned) as the current clock; nullptr restores the system clock.
    static void install(Clock* clock);

    // Unique to this clock for the whole run: a clock made at a freed clock's address
    // has another one, so "the same clock" is decided by the epoch, never the address.
    std::uint64_t epoch() const { return m_epoch; }

protected:
    Clock();

private:
    const std::uint64_t m_epoch;
};

// A task scheduled on the clock that was current then. Cancelling reaches that clock only
// while it is still the current one: a clock replaced since (and maybe freed) is never
// touched, and its ids, which the next clock hands out again, never cancel that clock's tasks.
class ScheduledTask {
public:
    ScheduledTask() = default;
    // Schedules `fn` on the current clock.
    static ScheduledTask after(double seconds, Clock::Callback fn);

    void cancel();
    // Forgets the task without cancelling it (it fired).
    void clear() { m_id = 0; }
    bool isScheduled() const { return m_id != 0; }
    bool isOnCurrentClock() const { return m_id != 0 && Clock::current().epoch() == m_epoch; }

private:
    Clock* m_clock = nullptr;
    std::uint64_t m_epoch = 0;
    Clock::TaskId m_id = 0;
};

// The program's clock: QDateTime for the wall time, Qt's precise timers and queued calls.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    QDateTime now() const override;
    double monotonic() const override;
    TaskId scheduleAfter(double seconds, Callback fn) override;
    void cancel(TaskId id) override;
    void post(Callback fn) override;

    static SystemClock& instance();

private:
    void arm(TaskId id, double remainingMs, Callback fn);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The tests' clock. Time stands still until `advance()`; `advance()` fires the
// scheduled tasks that fall due in due order (ties in scheduling order), setting
// `now()` to each one's due time first, and runs what was posted in between.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    double monotonic() const override;
    TaskId scheduleAfter(double seconds, Callback fn) override;
    void cancel(TaskId id) override;
    void post(Callback fn) override;

    void advance(double seconds);
    // Runs posted callbacks (and what they post) until none is left; fires no timers.
    void runPosted();
    // Jumps the wall clock without firing anything (a clock change or resume).
    void setNow(const QDateTime& now);
    std::size_t pendingTaskCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

} // namespace platform::foundation
