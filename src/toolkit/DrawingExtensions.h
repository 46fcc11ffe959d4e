#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Layer.h"

#include <optional>

namespace platform::ui {
class Window;
}

namespace quillory {

using platform::graphics::Path;
using platform::graphics::Point;

// A new image of the receiver's size, drawn on demand: the receiver, then `color`
// filled source-in, so only its shape and transparency remain, in `color`.
platform::graphics::Image tintWithColor(const platform::graphics::Image& image, const platform::graphics::Color& color);

// The path for filling: the last subpath is closed when the path leaves it open. None
// for an empty path.
std::optional<Path> quartzPath(const Path& path);
// The path as it stands, open subpaths left open (paths are values: nothing to keep).
Path cgPath(const Path& path);
// Rebuilds `path` as a bezier path: quadratic curves become the exact cubic form.
Path setCGPath(const Path& path);
// Appends the cubic form of a quadratic curve from the current point; without a current
// point nothing is added (with a log line).
void addQuadCurveToPoint(Path::Builder& builder, Point end, Point control);

// A closed path around `rect`, counter-clockwise from the lower edge, with the corners of
// `corners` (Path::Corner bits; others ignored) rounded by one cubic each whose second
// control point is its end point. Radii are not limited to half the size.
Path bezierPathWithRoundedRect(const platform::graphics::Rect& rect, unsigned corners, platform::graphics::Size radii);
Path bezierPathWithStartPoint(Point start, Point end);

// Sets the anchor point and moves only the position, so the layer stays where it is,
// whatever its transform (a scaled layer keeps its size).
void setAdjustedAnchorPoint(platform::layers::Layer& layer, Point anchorPoint);

// A screen point in the coordinates of the window's content view; the zero point when
// the window has none.
Point convertScreenPointToWindow(const platform::ui::Window& window, Point screenPoint);

} // namespace quillory
