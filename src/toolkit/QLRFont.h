#pragma once

#include "platform/graphics/Font.h"

#include <cstddef>

namespace quillory {

using platform::graphics::Font;

enum class QLRFontWeight {
    QLRFontWeightUltraLight,
    QLRFontWeightThin,
    QLRFontWeightLight,
    QLRFontWeightRegular,
    QLRFontWeightMedium,
    QLRFontWeightSemibold,
    QLRFontWeightBold,
    QLRFontWeightHeavy,
    QLRFontWeightBlack,
};

// The platform weight of the same place.
platform::graphics::FontWeight systemWeight(QLRFontWeight weight);
// The weight's position in the list, from 0.
std::size_t hashValue(QLRFontWeight weight);

struct QLRFont {
    // The system font of `size` points with `weight`; never absent (the desktop's font
    // falls back to its nearest weight).
    static Font fontOfSize(double size, QLRFontWeight weight);
};

} // namespace quillory
