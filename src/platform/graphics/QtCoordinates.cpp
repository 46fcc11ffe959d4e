/*
 * Converts rectangles and transforms between the two spaces, with both directions inverse to each
 * other for standardized rectangles.
 */
#include "platform/graphics/QtCoordinates.h"

namespace platform::graphics {

QRectF QtCoordinates::toQt(const Rect& r) const
{
    const Rect s = r.standardized();
    // Qt's top edge comes from maxY: with a reference of height 100 at 0, y from 10 to 30 gives
    // top 70.
    return QRectF(m_ref.x() + s.minX(), m_ref.y() + m_ref.height() - s.maxY(), s.width(), s.height());
}

Rect QtCoordinates::fromQt(const QRectF& r) const
{
    const QRectF n = r.normalized();
    return Rect(n.x() - m_ref.x(), m_ref.y() + m_ref.height() - n.bottom(), n.width(), n.height());
}

QTransform QtCoordinates::toQt(const AffineTransform& t) const
{
    const QTransform flip = flipTransform();
    // qt -> y-up, apply t, y-up -> qt (Qt's row-vector order: left to right).
    return flip.inverted() * t.toQTransform() * flip;
}

AffineTransform QtCoordinates::fromQt(const QTransform& t) const
{
    const QTransform flip = flipTransform();
    // Read left to right: y-up to Qt, t, then back.
    return AffineTransform::fromQTransform(flip * t * flip.inverted());
}

} // namespace platform::graphics
