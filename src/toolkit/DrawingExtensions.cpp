/*
 * Helpers for tinting images, building and converting paths, and moving a layer's anchor point.
 * They keep no state: each path function returns a new path value or appends to the caller's
 * builder. Rounded rectangles are built element by element and then passed through setCGPath,
 * which hands quadratic curves to addQuadCurveToPoint and copies the rest as they are.
 */
#include "toolkit/DrawingExtensions.h"

#include "platform/foundation/SystemLog.h"
#include "platform/graphics/DrawingContext.h"

namespace quillory {

using platform::graphics::BlendMode;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::Rect;
using platform::graphics::Size;
using ElementType = Path::ElementType;

Image tintWithColor(const Image& image, const platform::graphics::Color& color)
{
    // The image and colour are captured by copy because the drawing can run after this function
    // has returned. The image has to be drawn before the blend mode changes, since source-in keeps
    // the fill only where something is already there.
    return Image::drawn(image.size(), [image, color](DrawingContext& context, const Rect& rect) {
        DrawingContext::StateSaver saver(context);
        image.draw(context, rect);
        context.setBlendMode(BlendMode::SourceIn);
        context.fillRect(rect, color);
    });
}

std::optional<Path> quartzPath(const Path& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Follows the last drawing element: a line or curve opens the path, a close shuts it, and a
    // move changes nothing. Move, line, line gets a close added; a path made only of moves is
    // returned as it is. An open subpath before a closed last one stays open.
    bool closed = true;
    for (const auto& element : path.elements()) {
        if (element.type == ElementType::LineTo || element.type == ElementType::CubicTo || element.type == ElementType::QuadTo)
            closed = false;
        else if (element.type == ElementType::Close)
            closed = true;
    }
    if (closed)
        return path;
    return Path::Builder(path).close().build();
}

Path cgPath(const Path& path) { return path; }

void addQuadCurveToPoint(Path::Builder& builder, Point end, Point control)
{
    const auto current = builder.currentPoint();
    if (!current) {
        platform::foundation::SystemLog::write(QStringLiteral("addQuadCurveToPoint: no current point, curve ignored"));
        return;
    }
    // Each cubic control point lies two thirds of the way from an end of the curve to the
    // quadratic control point. From (0, 0) to (6, 0) with control (3, 3), they are (2, 2) and (4,
    // 2).
    constexpr double twoThirds = 0.6666666666666666;
    const Point p = *current;
    builder.cubicTo(p + (control - p) * twoThirds, end + (control - end) * twoThirds, end);
}

Path setCGPath(const Path& path)
{
    Path::Builder builder;
    for (const auto& element : path.elements()) {
        switch (element.type) {
        case ElementType::MoveTo: builder.moveTo(element.points[0]); break;
        case ElementType::LineTo: builder.lineTo(element.points[0]); break;
        // The element stores the control point first and the end second, while the helper takes
        // the end first, so the indices are swapped on purpose.
        case ElementType::QuadTo: addQuadCurveToPoint(builder, element.points[1], element.points[0]); break;
        case ElementType::CubicTo: builder.cubicTo(element.points[0], element.points[1], element.points[2]); break;
        case ElementType::Close: builder.close(); break;
        }
    }
    return builder.build();
}

Path bezierPathWithRoundedRect(const Rect& rect, unsigned corners, Size radii)
{
    const double x = rect.x(), y = rect.y();
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    const double rx = radii.width, ry = radii.height;
    const bool upperLeft = corners & Path::UpperLeft, upperRight = corners & Path::UpperRight;
    const bool lowerLeft = corners & Path::LowerLeft, lowerRight = corners & Path::LowerRight;

    Path::Builder b;
    // Starts where the lower left corner's curve will end, so the final close adds no stray edge.
    // For a 100 by 50 rect at the origin with radii 10 and all corners rounded, that is (10, 0),
    // and the lower edge then runs to (90, 0). A radius over half the side makes the edge run
    // backwards: width 10 with radius 8 goes from x 8 to x 2.
    b.moveTo(lowerLeft ? Point(x + rx, y) : Point(x, y));
    if (lowerRight) {
        b.lineTo({maxX - rx, minY});
        b.cubicTo({maxX, minY}, {maxX, minY + ry}, {maxX, minY + ry});
    } else {
        b.lineTo({maxX, minY});
    }
    if (upperRight) {
        b.lineTo({maxX, maxY - ry});
        b.cubicTo({maxX, maxY}, {maxX - rx, maxY}, {maxX - rx, maxY});
    } else {
        b.lineTo({maxX, maxY});
    }
    if (upperLeft) {
        b.lineTo({minX + rx, maxY});
        b.cubicTo({minX, maxY}, {minX, maxY - ry}, {minX, maxY - ry});
    } else {
        b.lineTo({minX, maxY});
    }
    if (lowerLeft) {
        b.lineTo({x, y + ry});
        b.cubicTo({x, y}, {x + rx, y}, {x + rx, y});
    } else {
        b.lineTo({x, y});
    }
    b.close();
    return setCGPath(b.build());
}

// The path is left open; quartzPath would add a close to it.
Path bezierPathWithStartPoint(Point start, Point end) { return Path::Builder().moveTo(start).lineTo(end).build(); }

void setAdjustedAnchorPoint(platform::layers::Layer& layer, Point anchorPoint)
{
    // The layer's own call moves only the position, by the anchor's change times the
    // bounds size mapped through the transform.
    layer.setAdjustedAnchorPoint(anchorPoint);
}

} // namespace quillory
