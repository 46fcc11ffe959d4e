/*
 * Computes rectangles and affine transforms in y-up space. Rectangles may have negative sizes, so
 * the operations work from minX() to maxY() or from standardized() and not from the raw origin.
 * Results are new values; the operands stay unchanged.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>

namespace platform::graphics {

bool Rect::intersects(const Rect& o) const
{
    // Strict comparisons: rectangles that merely share an edge don't intersect.
    return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
}

Rect Rect::intersected(const Rect& o) const
{
    if (!intersects(o))
        return Rect();
    const double x0 = std::max(minX(), o.minX());
    const double y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX());
    const double y1 = std::min(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::united(const Rect& o) const
{
    // Without these checks an empty rectangle would still pull the union towards its origin, as a
    // default Rect would towards (0, 0).
    if (isEmpty())
        return o.standardized();
    if (o.isEmpty())
        return standardized();
    const double x0 = std::min(minX(), o.minX());
    const double y0 = std::min(minY(), o.minY());
    const double x1 = std::max(maxX(), o.maxX());
    const double y1 = std::max(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    const Rect s = standardized();
    // Negative amounts grow the rectangle. Nothing is clamped: a width of 10 inset by 6 becomes
    // -2.
    return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
}

Rect Rect::insetBy(const EdgeInsets& insets) const
{
    const Rect s = standardized();
    // In y-up space the origin is the lower left corner, so it moves by the bottom inset, not the
    // top.
    return Rect(s.origin.x + insets.left, s.origin.y + insets.bottom,
                s.size.width - insets.left - insets.right, s.size.height - insets.top - insets.bottom);
}

Rect Rect::integral() const
{
    // Rounds outwards: a span from -0.5 to 9.2 becomes -1 to 10.
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform AffineTransform::rotation(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// Order matters: translation(10, 0) followed by scale(2, 2) gives tx = 20, the other way round it
// stays 10.
AffineTransform AffineTransform::concatenated(const AffineTransform& t) const
{
    // Result maps p to t(this(p)).
    return {t.a * a + t.c * b,
            t.b * a + t.d * b,
            t.a * c + t.c * d,
            t.b * c + t.d * d,
            t.a * tx + t.c * ty + t.tx,
            t.b * tx + t.d * ty + t.ty};
}

AffineTransform AffineTransform::inverted() const
{
    const double det = determinant();
    // Same threshold as isInvertible(), so callers can tell the fallback from a real inverse.
    if (std::fabs(det) <= 1e-12)
        return {};
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The translation is undone through the inverted linear part: scale 2 with tx 10 gives scale
    // 0.5 with tx -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect AffineTransform::mapRect(const Rect& r) const
{
    const Rect s = r.standardized();
    const Point p[4] = {map({s.minX(), s.minY()}), map({s.maxX(), s.minY()}),
                        map({s.minX(), s.maxY()}), map({s.maxX(), s.maxY()})};
    // Starts from a mapped corner, since starting from zero would stretch the box to the origin.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace platform::graphics
