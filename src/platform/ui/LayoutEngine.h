#pragma once

#include "platform/graphics/Geometry.h"

namespace platform::ui {

class View;

// The constraint layout pass over one view tree: views that do not translate their
// frames get variables, the others are fixed where they are, intrinsic sizes add
// hugging and compression resistance, and the solver's answer becomes frames.
//
// Each tree keeps the solver of its last pass (and of its last fitting): a pass whose
// rows differ only in their constants (a constraint's constant, an intrinsic size, the
// frames the views stay at) updates those in the kept solver instead of building a new
// one. Any other change, a conflict among required constraints, or an optimum that is not
// the only one, builds afresh, so the frames are always what a fresh solve gives.
class LayoutEngine {
public:
    // Places every view of `root`'s tree; the root keeps its frame.
    static void layout(View& root);
    // The smallest size `view`'s own constraints allow it (nothing is moved).
    static graphics::Size fittingSize(View& view);

    // How many passes on this thread kept their solver and how many built one; of the
    // first, how many read only the constants of the kept rows.
    struct Counters {
        long reused = 0;
        long fresh = 0;
        long constantsOnly = 0;
    };
    static Counters counters();
    // The next passes over `root`'s tree build afresh.
    static void discardKeptSolvers(const View& root);

    // Called on every change that can alter a pass's rows beyond their constants (a view
    // added, removed or destroyed, a constraint activated or deactivated, a priority, a
    // direction, translating frames). Until the next one, a pass over a tree with a kept
    // solver reads only the constants of its rows.
    static void structureChanged();
};

} // namespace platform::ui
