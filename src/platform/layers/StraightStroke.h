#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QRgb>

namespace platform::layers {

// One straight stroked segment, painted per pixel from its coverage, crisp or blurred as
// a group's shadow is (three box blurs of `blurRadius` pixels each way). The coverage of
// a straight stroke is its cross-section times its two ends, each blurred: no image of
// the stroke, no blur passes, and only pixels near the segment are touched. All in
// device pixels.
struct StraightStroke {
    QPointF from;
    QPointF to;
    double width = 1;
    double capReach = 0; // how far past each end the cap inks, as a flat end would
    bool roundCaps = false; // crisp only: ends are half discs of the width (capReach unused)
    int blurRadius = 0;  // 0: the stroke itself, antialiased
    QRgb color = 0;      // premultiplied, every opacity applied
};

// Blends the stroke into `image` within `clip`. False, with the image untouched, for a
// format this does not handle.
bool paintStraightStroke(QImage& image, const QRegion& clip, const StraightStroke& stroke);

} // namespace platform::layers
