#pragma once

#include <QColor>
#include <QImage>

namespace platform::layers {

// Blurs the alpha of a premultiplied ARGB image with three box blurs of `radius`
// pixels in each direction (edges repeat their last pixel), an approximation of a
// Gaussian; the colour comes out black, for a shadow mask. Only rows and columns near
// painted pixels are worked on, so a thin diagonal line costs little however large
// its bounding box.
void blurAlpha(QImage& image, int radius);

// The shadow `source` casts: its alpha blurred as above, in `color` (premultiplied).
// `source` is left alone.
QImage shadowImage(const QImage& source, int radius, const QColor& color);

} // namespace platform::layers
