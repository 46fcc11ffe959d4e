#pragma once

namespace platform::layers {

// A timing curve: a cubic Bézier from (0, 0) to (1, 1) with two control points.
class TimingFunction {
public:
    constexpr TimingFunction() = default; // linear
    constexpr TimingFunction(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}

    static constexpr TimingFunction linear() { return {0, 0, 1, 1}; }
    static constexpr TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static constexpr TimingFunction standard() { return {0.25, 0.1, 0.25, 1}; }

    // The curve's y at x = `progress` (0…1, clamped).
    double valueAt(double progress) const;

    constexpr bool operator==(const TimingFunction&) const = default;

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1;
};

} // namespace platform::layers
