#pragma once
// The shape of a window that shows only what it paints, for when no compositor can
// blend its transparent pixels: the pixels at least half covered. Kept row by row, so
// a repaint rescans only the part it redrew.
#include "platform/x11/X11Types.h"

#include <QImage>
#include <QRect>

#include <utility>
#include <vector>

namespace platform::x11 {

class PaintedShape {
public:
    // Coverage at or above this alpha counts as painted; fainter pixels (shadows,
    // the outer edge of antialiasing) would show dark on an uncomposited screen.
    static constexpr int alphaThreshold = 128;

    // Nothing painted, `width` x `height` device pixels.
    void reset(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Reads `area` (device pixels, y-down) of `pixels` again; the rest is kept. An
    // image without alpha counts as painted all over.
    void update(const QImage& pixels, const QRect& area);

    bool contains(int x, int y) const;
    // Covering, non-overlapping rectangles; equal spans on adjacent rows merge.
    PixelRects rects() const;

private:
    using Span = std::pair<int, int>; // [begin, end)
    int m_width = 0;
    int m_height = 0;
    std::vector<std::vector<Span>> m_rows;
};

} // namespace platform::x11
