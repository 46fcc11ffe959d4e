#pragma once

#include "platform/graphics/Geometry.h"

namespace platform::ui {

class View;

// The constraint layout pass over one view tree: views that do not translate their
// frames get variables, the others are fixed where they are, intrinsic sizes add
// hugging and compression resistance, and the solver's answer becomes frames.
class LayoutEngine {
public:
    // Places every view of `root`'s tree; the root keeps its frame.
    static void layout(View& root);
    // The smallest size `view`'s own constraints allow it (nothing is moved).
    static graphics::Size fittingSize(View& view);
};

} // namespace platform::ui
