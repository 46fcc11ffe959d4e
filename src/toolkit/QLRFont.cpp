/*
 * Turns a toolkit weight into the platform's weight and asks for the system font with it.
 */
#include "toolkit/QLRFont.h"

namespace quillory {

using platform::graphics::FontWeight;

FontWeight systemWeight(QLRFontWeight weight)
{
    // There is no default case, so a compiler that checks enum switches can report a weight added
    // without a mapping.
    switch (weight) {
    case QLRFontWeight::QLRFontWeightUltraLight: return FontWeight::UltraLight;
    case QLRFontWeight::QLRFontWeightThin: return FontWeight::Thin;
    case QLRFontWeight::QLRFontWeightLight: return FontWeight::Light;
    case QLRFontWeight::QLRFontWeightRegular: return FontWeight::Regular;
    case QLRFontWeight::QLRFontWeightMedium: return FontWeight::Medium;
    case QLRFontWeight::QLRFontWeightSemibold: return FontWeight::Semibold;
    case QLRFontWeight::QLRFontWeightBold: return FontWeight::Bold;
    case QLRFontWeight::QLRFontWeightHeavy: return FontWeight::Heavy;
    case QLRFontWeight::QLRFontWeightBlack: return FontWeight::Black;
    }
    // Reached only by a value outside the enumerators, such as an integer cast to the type.
    return FontWeight::Regular;
}

// Follows declaration order, so Regular gives 3; reordering the enum changes the results.
std::size_t hashValue(QLRFontWeight weight) { return static_cast<std::size_t>(weight); }

Font QLRFont::fontOfSize(double size, QLRFontWeight weight) { return Font::system(size, systemWeight(weight)); }

} // namespace quillory
