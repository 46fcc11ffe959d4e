#pragma once

#include "platform/graphics/Geometry.h"

#include <QRect>
#include <QRegion>

#include <vector>

namespace platform::layers {

// The union of `rects` as a region, built in one sweep. Adding rectangles to a QRegion
// one by one costs a merge each; a few dozen overlapping pieces along a line cost more
// than painting them.
QRegion regionOfRects(const std::vector<QRect>& rects);

// Adds `rect` to a list of dirty pieces, so that two small changes far apart repaint two
// small areas rather than the box around both. Pieces join when the joint box is no
// larger than the two apart (the old and new place of something that moved a little);
// the pieces along a diagonal line overlap at their corners and stay apart. Beyond
// `maxPieces` a new piece joins the one it grows least.
void addDirtyPiece(std::vector<graphics::Rect>& pieces, graphics::Rect rect, std::size_t maxPieces);

} // namespace platform::layers
