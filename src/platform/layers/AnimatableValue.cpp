/*
 * Tells how many numbers each property takes and lets values be built from a colour, compared and
 * blended.
 */
#include "platform/layers/AnimatableValue.h"

namespace platform::layers {

int componentCount(AnimatableProperty p)
{
    switch (p) {
    case AnimatableProperty::Position:
    case AnimatableProperty::BoundsSize:
    case AnimatableProperty::Scale:
    case AnimatableProperty::Translation:
        return 2;
    case AnimatableProperty::BackgroundColor:
    case AnimatableProperty::BorderColor:
    case AnimatableProperty::StrokeColor:
    case AnimatableProperty::FillColor:
        return 4;
    default:
        return 1;
    }
}

bool isColorProperty(AnimatableProperty p)
{
    // Relies on colours being the only properties with four numbers; another four-number property
    // would pass as a colour.
    return componentCount(p) == 4;
}

AnimatableValue::AnimatableValue(const graphics::Color& c)
{
    const graphics::Color r = c.resolved();
    v = {r.red(), r.green(), r.blue(), r.alpha()};
    count = 4;
}

bool AnimatableValue::operator==(const AnimatableValue& o) const
{
    if (count != o.count)
        return false;
    for (int i = 0; i < count; ++i)
        if (v[i] != o.v[i])
            return false;
    return true;
}

AnimatableValue AnimatableValue::lerp(const AnimatableValue& a, const AnimatableValue& b, double t)
{
    // The result has b's count, and a component missing from a stays at b's: halfway from 2 to (4,
    // 6) is (3, 6).
    AnimatableValue out = b;
    for (int i = 0; i < b.count; ++i) {
        const double from = i < a.count ? a.v[i] : b.v[i];
        out.v[i] = from + (b.v[i] - from) * t;
    }
    return out;
}

} // namespace platform::layers
