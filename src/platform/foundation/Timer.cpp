/*
 * Runs a callback on the Clock by scheduling one delayed task at a time. The factories arm the
 * timer; when the task is due, a repeating timer arms the next one and then fires.
 */
#include "platform/foundation/Timer.h"

namespace platform::foundation {

Timer::Timer(double interval, bool repeats, Callback callback)
    : m_interval(interval > 0 ? interval : 0.0)
    , m_repeats(repeats)
    , m_callback(std::move(callback))
{
}

std::unique_ptr<Timer> Timer::singleShot(double interval, Callback callback)
{
    std::unique_ptr<Timer> timer(new Timer(interval, false, std::move(callback)));
    timer->arm();
    return timer;
}

std::unique_ptr<Timer> Timer::repeating(double interval, Callback callback)
{
    std::unique_ptr<Timer> timer(new Timer(interval, true, std::move(callback)));
    timer->arm();
    return timer;
}

std::unique_ptr<Timer> Timer::repeatingFiringNow(double interval, Callback callback)
{
    auto timer = repeating(interval, std::move(callback));
    // The timer is already armed, so a callback that invalidates it here also cancels the first
    // interval.
    timer->fire();
    return timer;
}

Timer::~Timer()
{
    revokeWeakHandles();
    m_task.cancel();
}

void Timer::arm()
{
    // A repeating timer of interval 0 would spin the loop; Foundation clamps it too.
    const double delay = (m_repeats && m_interval < 0.0001) ? 0.0001 : m_interval;
    m_task = ScheduledTask::after(delay, guarded(this, [this] {
        m_task.clear();
        onDue();
    }));
}

void Timer::onDue()
{
    if (!m_valid)
        return;
    // Arming comes before the callback, so the callback can cancel the next run. After fire() the
    // timer may be gone, and no member may be touched.
    if (m_repeats)
        arm();
    fire();
}

void Timer::fire()
{
    if (!m_valid)
        return;
    // Invalidating first makes a fire() from inside the callback return at once, and an early
    // fire() cancels the pending run.
    if (!m_repeats)
        invalidate();
    // The callback may destroy this timer: keep what we need on the stack.
    Callback callback = m_callback;
    if (callback)
        callback(*this);
}

void Timer::invalidate()
{
    m_valid = false;
    m_task.cancel();
}

} // namespace platform::foundation
