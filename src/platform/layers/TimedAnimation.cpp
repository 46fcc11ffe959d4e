/*
 * Runs a progress callback from a frame clock for a set duration, then an end callback. start()
 * notes the time, and frame() turns each timestamp into a fraction, stopping the clock itself on
 * the last frame; stop() ends the run early without the end callback.
 */
#include "platform/layers/TimedAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform::layers {

using foundation::Clock;

TimedAnimation::TimedAnimation(double duration, TimingFunction curve) : m_duration(duration), m_curve(curve) {}

TimedAnimation::~TimedAnimation()
{
    revokeWeakHandles();
}

void TimedAnimation::start()
{
    if (m_running)
        return;
    m_running = true;
    m_linear = 0;
    m_startTime = Clock::current().monotonic();
    m_lastFrame = m_startTime;
    m_clock.start([this](double timestamp) { frame(timestamp); });
}

void TimedAnimation::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_clock.stop();
}

void TimedAnimation::frame(double timestamp)
{
    const double elapsed = timestamp - m_startTime;
    const bool last = m_duration <= 0 || elapsed >= m_duration - 1e-9;
    // Below the clock's rate, frames that come too soon are skipped (half a frame of slack).
    const double interval = 1.0 / std::clamp(m_frameRate, 1.0, 1.0 / FrameClock::kInterval);
    // The last frame is never skipped, so the end is reported at any frame rate.
    if (!last && timestamp - m_lastFrame < interval - FrameClock::kInterval * 0.5)
        return;
    m_lastFrame = timestamp;
    float linear = 1.0f;
    if (!last) {
        linear = float(std::clamp(elapsed / m_duration, 0.0, 1.0));
        // Only the last frame says 1.0, and every frame says more than the one before.
        linear = std::min(linear, std::nextafter(1.0f, 0.0f));
        if (linear <= m_linear)
            linear = std::nextafter(m_linear, 1.0f);
    }
    m_linear = linear;
    if (last) {
        // Cleared before the callbacks run, so one of them can call start() again.
        m_running = false;
        m_clock.stop();
    }
    // A callback may destroy this object, so the weak reference is tested before any member is
    // touched again.
    const foundation::WeakRef<TimedAnimation> alive(this);
    if (m_progress) {
        // The copy stays valid if the callback replaces m_progress or destroys its owner.
        Progress progress = m_progress;
        progress(m_linear);
        if (!alive || (!last && !m_running))
            return;
    }
    if (last && m_end) {
        auto end = m_end;
        end();
    }
}

} // namespace platform::layers
