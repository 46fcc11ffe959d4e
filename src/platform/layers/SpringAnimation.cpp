#include "platform/layers/Animation.h"

#include <algorithm>
#include <cmath>

namespace platform::layers {

// The one mapping from bounciness and speed to the spring, with mass 1:
//
//   bounciness b (clamped 0…20) sets the damping ratio  ζ = 1 − 0.8 · b / 20,
//     so 0 is critically damped (no overshoot) and 20 is ζ = 0.2 (about 53 % overshoot);
//     the defaults and pairs in use: b 4 → ζ 0.84 (≈1 %), 8 → 0.68, 12 → 0.52 (≈15 %),
//     18 → 0.28 (≈40 %).
//   speed s (clamped 0…20) sets the natural frequency  f = 0.5 + s / 8 Hz,  ω = 2π f,
//     so the default 12 swings at 2 Hz and 16 at 2.5 Hz.
//
//   stiffness k = ω², damping c = 2 ζ ω.
SpringAnimation::Parameters SpringAnimation::springFor(double bounciness, double speed)
{
    const double b = std::clamp(bounciness, 0.0, 20.0);
    const double s = std::clamp(speed, 0.0, 20.0);
    const double zeta = 1.0 - 0.8 * b / 20.0;
    const double omega = 2 * M_PI * (0.5 + s / 8.0);
    return {omega * omega, 2 * zeta * omega, zeta};
}

void SpringAnimation::setToValue(const AnimatableValue& to)
{
    Animation::setToValue(to);
    if (hasStarted()) {
        // Re-targeted: carry on from here; reaching the new target is news again.
        m_startValue = m_current;
        m_reported = false;
    }
}

void SpringAnimation::start(const AnimatableValue& value, double now)
{
    m_startValue = value;
    m_current = value;
    m_lastTime = now;
    AnimatableValue v = m_velocity;
    v.count = m_to.count;
    for (int i = m_velocity.count; i < 4; ++i)
        v.v[i] = 0;
    if (m_velocity.count == 1 && m_to.count > 1)
        for (int i = 1; i < m_to.count; ++i)
            v.v[i] = m_velocity.v[0];
    m_velocity = v;
}

AnimatableValue SpringAnimation::step(double now, bool& ended)
{
    const double dt = std::max(0.0, now - m_lastTime);
    m_lastTime = now;
    const Parameters p = springFor(m_bounciness, m_speed);
    const double w0 = std::sqrt(p.stiffness);
    const double zeta = p.dampingRatio;

    AnimatableValue x = m_current;
    x.count = m_to.count;
    AnimatableValue v = m_velocity;
    v.count = m_to.count;
    bool atRest = true;
    for (int i = 0; i < m_to.count; ++i) {
        // Closed form from the current state, so the result does not depend on frame length.
        const double y0 = x[i] - m_to[i];
        const double v0 = v[i];
        double y, vel;
        if (zeta < 1 - 1e-9) {
            const double wd = w0 * std::sqrt(1 - zeta * zeta);
            const double e = std::exp(-zeta * w0 * dt);
            const double c = std::cos(wd * dt), s = std::sin(wd * dt);
            y = e * (y0 * c + (v0 + zeta * w0 * y0) / wd * s);
            vel = e * (v0 * c - (zeta * w0 * v0 + w0 * w0 * y0) / wd * s);
        } else {
            const double e = std::exp(-w0 * dt);
            y = (y0 + (v0 + w0 * y0) * dt) * e;
            vel = (v0 - w0 * (v0 + w0 * y0) * dt) * e;
        }
        x[i] = m_to[i] + y;
        v[i] = vel;
        if (std::fabs(y) > m_restThreshold || std::fabs(vel) / 60.0 > m_restThreshold)
            atRest = false;
    }
    ended = atRest;
    if (atRest) {
        x = m_to;
        for (int i = 0; i < 4; ++i)
            v.v[i] = 0;
    }
    m_velocity = v;
    return x;
}

} // namespace platform::layers
