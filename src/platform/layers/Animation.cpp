/*
 * Computes where a from-to animation stands at a given time and whether a value has arrived at the
 * target. start fixes the start value and time; step then works from the time elapsed since, not
 * from the previous step, so late or uneven frames add no drift.
 */
#include "platform/layers/Animation.h"

#include "platform/foundation/Clock.h"

#include <cmath>

namespace platform::layers {

Animation::~Animation() = default;

double Animation::mediaTime()
{
    return foundation::Clock::current().monotonic() + kMediaEpoch;
}

bool Animation::reachedOrCrossed(const AnimatableValue& start, const AnimatableValue& value) const
{
    // Each component must be at the target or past it, seen from where it started.
    for (int i = 0; i < m_to.count; ++i) {
        const double from = i < start.count ? start[i] : m_to[i];
        const double before = from - m_to[i];
        const double now = value[i] - m_to[i];
        if (now == 0 || std::fabs(now) < 1e-12)
            continue;
        if (before == 0)
            continue; // started on the target
        // Same sign means still short: from 0 to 10, a value of 8 gives -10 and -2, while 11 gives
        // +1 and counts as crossed.
        if ((before > 0) == (now > 0))
            return false;
    }
    return true;
}

void BasicAnimation::start(const AnimatableValue& value, double now)
{
    m_startValue = value;
    m_current = value;
    m_startTime = now;
}

AnimatableValue BasicAnimation::step(double now, bool& ended)
{
    ended = false;
    const double d = m_duration;
    const double cycle = d * (m_autoreverses ? 2 : 1);
    const double cycles = m_repeatCount > 0 ? m_repeatCount : 1;
    const double elapsed = now - m_startTime;
    if (d <= 0 || elapsed >= cycle * cycles - 1e-9) {
        ended = true;
        // The end of the last cycle: back at the start when reversing a whole cycle.
        const double fraction = cycles - std::floor(cycles);
        if (m_autoreverses && fraction == 0)
            return m_startValue;
        if (fraction == 0)
            return m_to;
        // A fractional count stops part-way: 2.25 cycles of 2 s without reversing give local 0.5
        // and p 0.25.
        const double local = fraction * cycle;
        const bool back = m_autoreverses && local > d;
        const double p = back ? (cycle - local) / d : local / d;
        return AnimatableValue::lerp(m_startValue, m_to, m_timing.valueAt(p));
    }
    // With d = 1 and reversing, 3.25 s wraps to 1.25, past the turn, so p is 0.75.
    const double local = std::fmod(std::max(0.0, elapsed), cycle);
    const bool back = m_autoreverses && local > d;
    const double p = back ? (cycle - local) / d : local / d;
    return AnimatableValue::lerp(m_startValue, m_to, m_timing.valueAt(p));
}

} // namespace platform::layers
