#pragma once

#include "platform/graphics/Path.h"

namespace quillory {

// The outlines of the feedback page's icon, made for a 32 × 30 point box (y up, the
// heart's tip at the bottom): the whole heart, its two halves along a zigzag crack that
// together cover it, the crack itself, and a five-pointed star.
class Heartbreak {
public:
    Heartbreak() = delete;

    static platform::graphics::Path heartPath();
    static platform::graphics::Path leftHeartPath();
    static platform::graphics::Path rightHeartPath();
    // Open: from the notch at the top down to the tip.
    static platform::graphics::Path breakingLinePath();
    static platform::graphics::Path starPath();
};

} // namespace quillory
