/*
 * Finds a curve's y for a given x: the Bézier parameter t whose x matches the progress is solved
 * for numerically, then y is taken at that t.
 */
#include "platform/layers/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform::layers {

double TimingFunction::valueAt(double progress) const
{
    const double x = std::clamp(progress, 0.0, 1.0);
    if (m_x1 == m_y1 && m_x2 == m_y2)
        return x; // linear
    // Bézier coordinate polynomials with P0 = (0, 0), P3 = (1, 1).
    const double cx = 3 * m_x1, bx = 3 * (m_x2 - m_x1) - cx, ax = 1 - cx - bx;
    const double cy = 3 * m_y1, by = 3 * (m_y2 - m_y1) - cy, ay = 1 - cy - by;
    // For easeInEaseOut at 0.5, ax, bx, cx are 0.52, -0.78, 1.26, so sampleX(0.5) is 0.5 and the
    // first guess is returned.
    auto sampleX = [&](double t) { return ((ax * t + bx) * t + cx) * t; };
    auto sampleY = [&](double t) { return ((ay * t + by) * t + cy) * t; };
    auto slopeX = [&](double t) { return (3 * ax * t + 2 * bx) * t + cx; };

    // Solve sampleX(t) = x: Newton first, bisection if it stalls.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = sampleX(t) - x;
        if (std::fabs(err) < 1e-9)
            return sampleY(t);
        const double d = slopeX(t);
        // Dividing by a near-zero slope would throw t far off.
        if (std::fabs(d) < 1e-7)
            break;
        t -= err / d;
    }
    // Halving the interval needs x to rise with t, which holds when both control points have x in
    // 0…1.
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double v = sampleX(t);
        if (std::fabs(v - x) < 1e-9)
            break;
        if (v < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return sampleY(t);
}

} // namespace platform::layers
