#include "platform/layers/FrameClock.h"

namespace platform::layers {

using foundation::Clock;

FrameClock::FrameClock() : m_generation(std::make_shared<int>(0)) {}

FrameClock::~FrameClock()
{
    stop();
}

void FrameClock::start(Callback callback)
{
    m_callback = std::move(callback);
    // A clock swapped underneath (tests install one each) abandons the old schedule.
    if (m_running && m_task.isOnCurrentClock())
        return;
    if (m_running)
        ++*m_generation;
    m_running = true;
    arm();
}

void FrameClock::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++*m_generation;
    m_task.cancel();
}

void FrameClock::arm()
{
    std::weak_ptr<int> generation = m_generation;
    const int expected = *m_generation;
    m_task = foundation::ScheduledTask::after(kInterval, [this, generation, expected] {
        auto g = generation.lock();
        if (!g || *g != expected || !m_running)
            return;
        m_task.clear();
        // Arm first, so a callback that stops or restarts us wins.
        arm();
        Callback cb = m_callback;
        if (cb)
            cb(Clock::current().monotonic());
    });
}

} // namespace platform::layers
