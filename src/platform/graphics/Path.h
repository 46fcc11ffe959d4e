#pragma once

#include "platform/graphics/Geometry.h"

#include <QPainterPath>

#include <memory>
#include <optional>
#include <vector>

namespace platform::graphics {

// An immutable, shared outline in y-up coordinates. Built with Path::Builder or the
// helpers; copying is cheap. A line or curve with no current point is dropped with a
// log line, so a path never holds an element that cannot be drawn.
class Path {
public:
    enum class ElementType { MoveTo, LineTo, QuadTo, CubicTo, Close };

    // points: MoveTo/LineTo {end}; QuadTo {control, end}; CubicTo {c1, c2, end}; Close {}.
    struct Element {
        ElementType type = ElementType::MoveTo;
        Point points[3];
        int pointCount() const;
        Point end() const { return pointCount() ? points[pointCount() - 1] : Point(); }
        bool operator==(const Element& o) const;
    };

    // Rounded corners, y-up: upper = max y.
    enum Corner : unsigned {
        UpperLeft = 1,  // min x, max y
        UpperRight = 2, // max x, max y
        LowerLeft = 4,  // min x, min y
        LowerRight = 8, // max x, min y
        AllCorners = 15,
    };

    class Builder {
    public:
        Builder() = default;
        explicit Builder(const Path& start);
        Builder& moveTo(Point p);
        Builder& lineTo(Point p);
        Builder& quadTo(Point control, Point end);
        Builder& cubicTo(Point control1, Point control2, Point end);
        Builder& close();
        Builder& addPath(const Path& other);
        std::optional<Point> currentPoint() const { return m_current; }
        Path build() const;

    private:
        bool needsCurrentPoint(const char* what);
        std::vector<Element> m_elements;
        std::optional<Point> m_current;
        Point m_subpathStart;
    };

    Path() = default;

    const std::vector<Element>& elements() const;
    std::size_t elementCount() const { return elements().size(); }
    bool isEmpty() const { return elements().empty(); }
    // Where the next element would start; none for an empty path.
    std::optional<Point> currentPoint() const;
    // Bounds of every point, control points included (zero rect when empty).
    Rect bounds() const;
    // Tight bounds of the drawn outline.
    Rect pathBounds() const;

    QPainterPath toQPainterPath() const;
    static Path fromQPainterPath(const QPainterPath& path);

    Path transformed(const AffineTransform& t) const;
    // Total arc length of every drawn segment (close segments included).
    double length() const;
    // The part between fractions `start` and `end` of the arc length (0…1, clamped).
    // Empty when start >= end.
    Path trimmed(double start, double end) const;

    bool operator==(const Path& o) const { return elements() == o.elements(); }

    // Helpers.
    static Path line(Point start, Point end);
    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    // Corners chosen by `corners` (Corner bits; other bits ignored) rounded with one cubic each,
    // counter-clockwise from the lower edge. Radii are not limited to half the size.
    static Path roundedRect(const Rect& r, unsigned corners, Size radii);
    // All four corners, each a quarter ellipse (a layer's rounded outline).
    static Path roundedRect(const Rect& r, double radius);

private:
    explicit Path(std::vector<Element> elements);
    std::shared_ptr<const std::vector<Element>> m_elements;
};

} // namespace platform::graphics
