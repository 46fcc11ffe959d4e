#pragma once

#include "platform/graphics/Color.h"

namespace quillory {

using platform::graphics::Color;

// The application's palette. The first ten colours may be replaced by a derived palette;
// `background()` and `secondaryText()` follow the receiving palette's `darkGray()` and
// `secondaryLabel()`. Every call makes a new colour; nothing is cached.
class QLRColor {
public:
    QLRColor() = default;
    virtual ~QLRColor() = default;

    virtual Color darkGray() const;
    virtual Color white() const;
    virtual Color background() const;
    virtual Color secondaryText() const;
    virtual Color secondaryLabel() const;
    virtual Color text() const;
    virtual Color lightGray() const;
    virtual Color faintBlack() const;
    virtual Color translucentGray() const;
    virtual Color translucentBlack() const;

    static Color red();
    static Color yellow();
    static Color green();
    static Color rgb(double red, double green, double blue, double alpha);
};

} // namespace quillory
