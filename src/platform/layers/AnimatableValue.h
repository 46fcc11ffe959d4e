#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cmath>

namespace platform::layers {

// The layer properties animations can drive.
enum class AnimatableProperty {
    Opacity,
    BackgroundColor,
    BorderColor,
    CornerRadius,
    Position,     // (x, y)
    PositionX,
    PositionY,
    BoundsSize,   // (width, height)
    Scale,        // (x, y), about the anchor point
    ScaleX,
    ScaleY,
    Translation,  // (x, y)
    TranslationX,
    TranslationY,
    Rotation,     // radians, counter-clockwise, about the anchor point
    // Shape layers only:
    StrokeStart,
    StrokeEnd,
    LineWidth,
    StrokeColor,
    FillColor,
};

// How many numbers a property's value has.
int componentCount(AnimatableProperty property);
bool isColorProperty(AnimatableProperty property);

// A property's value: one to four numbers (a colour is r, g, b, a).
struct AnimatableValue {
    std::array<double, 4> v{0, 0, 0, 0};
    int count = 1;

    AnimatableValue() = default;
    AnimatableValue(double x) : v{x, 0, 0, 0}, count(1) {}
    AnimatableValue(double x, double y) : v{x, y, 0, 0}, count(2) {}
    AnimatableValue(graphics::Point p) : v{p.x, p.y, 0, 0}, count(2) {}
    AnimatableValue(graphics::Size s) : v{s.width, s.height, 0, 0}, count(2) {}
    AnimatableValue(const graphics::Color& c);

    double scalar() const { return v[0]; }
    graphics::Point point() const { return {v[0], v[1]}; }
    graphics::Size size() const { return {v[0], v[1]}; }
    graphics::Color color() const { return graphics::Color(v[0], v[1], v[2], v[3]); }

    double operator[](int i) const { return v[i]; }
    double& operator[](int i) { return v[i]; }
    bool operator==(const AnimatableValue& o) const;

    static AnimatableValue lerp(const AnimatableValue& a, const AnimatableValue& b, double t);
};

} // namespace platform::layers
