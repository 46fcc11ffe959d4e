#pragma once
// Builds a window shape out of discs, thick segments and rectangles, as the few
// rectangles the Shape extension wants. Pixel space, y-down; a pixel belongs to a
// shape when its centre does.
#include "platform/x11/X11Types.h"

#include <utility>
#include <vector>

namespace platform::x11 {

class ShapeRegion {
public:
    void addRect(const PixelRect& rect);
    void addDisc(double centerX, double centerY, double radius);
    // A segment of the given width with round ends (a capsule).
    void addSegment(double x0, double y0, double x1, double y1, double width);

    bool isEmpty() const;
    bool contains(int x, int y) const;
    // Covering, non-overlapping rectangles; rows with equal spans merge into one.
    PixelRects rects() const;

private:
    struct Span {
        int row;
        int begin; // [begin, end)
        int end;
    };
    void addSpan(int row, int begin, int end);
    // Sorts by row and x and merges touching spans of a row.
    void normalise() const;

    mutable std::vector<Span> m_spans;
    mutable bool m_normalised = true;
};

} // namespace platform::x11
