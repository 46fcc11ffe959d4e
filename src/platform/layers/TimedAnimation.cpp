#include "platform/layers/TimedAnimation.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

namespace platform::layers {

using foundation::Clock;
using foundation::Timer;

TimedAnimation::TimedAnimation(double duration, TimingFunction curve) : m_duration(duration), m_curve(curve) {}

TimedAnimation::~TimedAnimation()
{
    *m_alive = false;
    m_end = nullptr; // destroyed, not stopped: nobody is told
}

void TimedAnimation::start()
{
    if (m_running)
        return;
    m_running = true;
    m_linear = 0;
    m_startTime = Clock::current().monotonic();
    const double interval = 1.0 / std::max(1.0, m_frameRate);
    m_timer = Timer::repeating(interval, [this](Timer&) { tick(); });
}

void TimedAnimation::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.reset();
    if (m_end)
        m_end(false);
}

void TimedAnimation::tick()
{
    const double elapsed = Clock::current().monotonic() - m_startTime;
    const bool last = m_duration <= 0 || elapsed >= m_duration - 1e-9;
    m_linear = last ? 1.0 : std::clamp(elapsed / m_duration, 0.0, 1.0);
    if (last) {
        m_running = false;
        m_timer.reset(); // the timer may be destroyed inside its own callback
    }
    std::shared_ptr<bool> alive = m_alive;
    if (m_progress) {
        Progress progress = m_progress;
        progress(m_linear, m_curve.valueAt(m_linear));
        if (!*alive)
            return;
    }
    if (last && m_end) {
        auto end = m_end;
        end(true);
    }
}

} // namespace platform::layers
