#pragma once

#include "platform/graphics/Geometry.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace platform::graphics {

// The one place where y-up geometry meets Qt's y-down geometry.
//
// A QtCoordinates is defined by a rectangle in Qt's space (y-down) whose lower-left
// corner is the y-up origin: a window's content (0, 0, w, h), or the first screen's
// geometry for screen space. Then
//     qt.x = ref.x + x        qt.y = ref.y + ref.height - y
// and back. Rectangles swap their top and bottom edges; transforms are conjugated.
class QtCoordinates {
public:
    QtCoordinates() = default;
    // A space of `height` whose Qt origin is (0, 0): a window or an image.
    explicit QtCoordinates(double height) : m_ref(0, 0, 0, height) {}
    explicit QtCoordinates(const QRectF& reference) : m_ref(reference) {}

    const QRectF& reference() const { return m_ref; }
    double height() const { return m_ref.height(); }

    QPointF toQt(Point p) const { return {m_ref.x() + p.x, m_ref.y() + m_ref.height() - p.y}; }
    Point fromQt(QPointF p) const { return {p.x() - m_ref.x(), m_ref.y() + m_ref.height() - p.y()}; }
    QRectF toQt(const Rect& r) const;
    Rect fromQt(const QRectF& r) const;

    // Maps y-up coordinates of this space to Qt's: set it on a painter, then draw y-up.
    QTransform flipTransform() const { return QTransform(1, 0, 0, -1, m_ref.x(), m_ref.y() + m_ref.height()); }
    // The same mapping as `t`, expressed in Qt's coordinates.
    QTransform toQt(const AffineTransform& t) const;
    AffineTransform fromQt(const QTransform& t) const;

private:
    QRectF m_ref;
};

} // namespace platform::graphics
