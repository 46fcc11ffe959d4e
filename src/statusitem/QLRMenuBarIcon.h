#pragma once

#include "platform/graphics/Path.h"

namespace quillory {

// The menu-bar clock icon as vector shapes in a 16 × 16 square, y-up, centred on (8, 8).
// Each call builds a new path.
class QLRMenuBarIcon {
public:
    // The dial ring, open between 9 and 12 o'clock.
    static platform::graphics::Path circlePath();
    // The same ring ending earlier, at about 8 o'clock.
    static platform::graphics::Path shortCirclePath();
    // The hand, from a hub right of the centre to 9 o'clock.
    static platform::graphics::Path tickPath();
    // The bar at 12 o'clock.
    static platform::graphics::Path topIndicatorPath();
};

} // namespace quillory
