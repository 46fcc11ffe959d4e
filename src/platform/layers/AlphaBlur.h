#pragma once

#include <QColor>
#include <QImage>

#include <vector>

namespace platform::layers {

// Blurs the alpha of a premultiplied ARGB image with three box blurs of `radius`
// pixels in each direction (edges repeat their last pixel), an approximation of a
// Gaussian; the colour comes out black, for a shadow mask. Only rows and columns near
// painted pixels are worked on, so a thin diagonal line costs little however large
// its bounding box.
void blurAlpha(QImage& image, int radius);

// Columns [first, last] of one row; empty when first > last.
struct RowSpan {
    int first = 0;
    int last = -1;
};

// The shadow `source` casts, into `out` (the same size, premultiplied ARGB), for a
// source that is clear outside `windows` (one per row): only those columns are searched
// and cleared in `out` first, so `out` may hold anything elsewhere, and what lies there
// afterwards is undefined. This is what a repaint of a few pieces of a large image needs.
void shadowInto(const QImage& source, QImage& out, int radius, const QColor& color, const std::vector<RowSpan>& windows);

// The shadow `source` casts: its alpha blurred as above, in `color` (premultiplied).
// `source` is left alone.
QImage shadowImage(const QImage& source, int radius, const QColor& color);

// Frees the planes that blurs on this thread keep between calls.
void releaseBlurScratch();

} // namespace platform::layers
