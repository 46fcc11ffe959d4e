#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cmath>

namespace platform::graphics {

// Geometry is y-up: the origin lies at the lower left, y grows upwards. A unit is a
// Qt logical pixel. Only QtCoordinates.h turns these into Qt's y-down space.

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double s) const { return {x * s, y * s}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point& operator+=(Point o) { x += o.x; y += o.y; return *this; }
    constexpr Point& operator-=(Point o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Point&) const = default;

    double length() const { return std::hypot(x, y); }
    double distanceTo(Point o) const { return (o - *this).length(); }
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    constexpr bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }

    // min/mid/max of the standardised rectangle (negative sizes allowed).
    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr Point center() const { return {midX(), midY()}; }

    // Same rectangle with a non-negative size.
    Rect standardized() const { return Rect(minX(), minY(), std::fabs(size.width), std::fabs(size.height)); }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    bool isNull() const { return size.width == 0 && size.height == 0 && origin.x == 0 && origin.y == 0; }

    // Half-open on the max edges, like hit-testing expects.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const;
    Rect intersected(const Rect& o) const;
    // Union; an empty rectangle adds nothing.
    Rect united(const Rect& o) const;
    Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    // The smallest rectangle on whole pixels that contains this one.
    Rect integral() const;
};

// A 2D affine transform mapping (x, y) to (a x + c y + tx, b x + d y + ty), the
// column-vector convention. Rotation angles are radians, counter-clockwise in y-up space.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    constexpr bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    constexpr bool isIdentity() const { return *this == AffineTransform(); }
    // `this` applied first, then `then`.
    AffineTransform concatenated(const AffineTransform& then) const;
    AffineTransform translated(double x, double y) const { return AffineTransform::translation(x, y).concatenated(*this); }
    AffineTransform scaled(double sx, double sy) const { return AffineTransform::scale(sx, sy).concatenated(*this); }
    AffineTransform rotated(double radians) const { return AffineTransform::rotation(radians).concatenated(*this); }
    double determinant() const { return a * d - b * c; }
    bool isInvertible() const { return std::fabs(determinant()) > 1e-12; }
    // The identity when not invertible.
    AffineTransform inverted() const;

    Point map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Maps a vector (no translation).
    Point mapVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Bounding box of the mapped corners.
    Rect mapRect(const Rect& r) const;

    // Same mapping as a QTransform (no flip: both stay in the same space).
    QTransform toQTransform() const { return QTransform(a, b, c, d, tx, ty); }
    static AffineTransform fromQTransform(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }
};

// Plain value conversions, same space, no flip.
inline QPointF toQPointF(Point p) { return {p.x, p.y}; }
inline QSizeF toQSizeF(Size s) { return {s.width, s.height}; }
inline Point fromQPointF(QPointF p) { return {p.x(), p.y()}; }
inline Size fromQSizeF(QSizeF s) { return {s.width(), s.height()}; }

} // namespace platform::graphics
