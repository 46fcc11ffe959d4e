#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/RectUnion.h"

#include <QImage>
#include <QTransform>

#include <vector>

namespace platform::layers {

// The image a rasterizing layer is drawn from, and what it was made for: a change of any
// of those makes it anew; a change inside the subtree redraws only the dirty rectangles.
struct RasterCache {
    QImage image;
    QTransform toImage; // the layer's bounds space → the image's points
    double dpr = 1;
    graphics::Rect extent;
    graphics::Appearance appearance = graphics::Appearance::Light;
    bool valid = false;
    std::vector<graphics::Rect> dirty; // the layer's bounds space

    void markDirty(const graphics::Rect& r)
    {
        if (valid && !r.isEmpty())
            addDirtyPiece(dirty, r, 16);
    }
};

} // namespace platform::layers
