/*
 * Translates drawing calls in y-up coordinates into QPainter calls. Colours are resolved as each
 * call is made, so the appearance in force at that moment decides them, not the one at the time
 * the colour was stored. State such as blend mode, opacity, transform and clip lives in the
 * painter and lasts until a StateSaver restores it; the template tint lives in the context and is
 * restored with it. drawImage() hands over to Image, which comes back through drawYDown() to put
 * its pixels down.
 */
#include "platform/graphics/DrawingContext.h"

#include "platform/graphics/Image.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::graphics {

QPainter::CompositionMode toCompositionMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::SourceOver: return QPainter::CompositionMode_SourceOver;
    case BlendMode::SourceIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::Copy: return QPainter::CompositionMode_Source;
    case BlendMode::Clear: return QPainter::CompositionMode_Clear;
    }
    return QPainter::CompositionMode_SourceOver;
}

Qt::PenCapStyle toQt(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt: return Qt::FlatCap;
    case LineCap::Round: return Qt::RoundCap;
    case LineCap::Square: return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle toQt(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter: return Qt::MiterJoin;
    case LineJoin::Round: return Qt::RoundJoin;
    case LineJoin::Bevel: return Qt::BevelJoin;
    }
    return Qt::MiterJoin;
}

DrawingContext::DrawingContext(QPainter& painter, Rect dirtyRect, double devicePixelRatio)
    : m_painter(painter), m_dirty(dirtyRect), m_dpr(devicePixelRatio)
{
}

void DrawingContext::setBlendMode(BlendMode mode)
{
    m_painter.setCompositionMode(toCompositionMode(mode));
}

void DrawingContext::setAlpha(double alpha)
{
    m_painter.setOpacity(std::clamp(alpha, 0.0, 1.0));
}

void DrawingContext::concat(const AffineTransform& t)
{
    // With true, t is combined with the current transform and applies to coordinates before it, so
    // nested calls build up from the outside in.
    m_painter.setTransform(t.toQTransform(), true);
}

void DrawingContext::clip(const Rect& r)
{
    // Clips can only narrow here. To widen one again, restore a state saved before it was set.
    m_painter.setClipRect(QRectF(r.minX(), r.minY(), r.standardized().width(), r.standardized().height()), Qt::IntersectClip);
}

void DrawingContext::clip(const Path& p)
{
    m_painter.setClipPath(p.toQPainterPath(), Qt::IntersectClip);
}

void DrawingContext::fillRect(const Rect& r, const Color& color)
{
    const Rect s = r.standardized();
    m_painter.fillRect(QRectF(s.x(), s.y(), s.width(), s.height()), color.toQColor());
}

void DrawingContext::fill(const Path& path, const Color& color)
{
    if (path.isEmpty())
        return;
    m_painter.fillPath(path.toQPainterPath(), color.toQColor());
}

void DrawingContext::stroke(const Path& path, const Color& color, double lineWidth, LineCap cap, LineJoin join)
{
    if (path.isEmpty() || lineWidth <= 0)
        return;
    QPen pen(color.toQColor(), lineWidth, Qt::SolidLine, toQt(cap), toQt(join));
    const auto& e = path.elements();
    // Anything but one MoveTo followed by one LineTo goes to strokePath() at the end, which also
    // handles joins.
    if (e.size() == 2 && e[0].type == Path::ElementType::MoveTo && e[1].type == Path::ElementType::LineTo) {
        // A lone segment: Qt's raster engine draws flat-capped lines many times faster than
        // capped ones, so caps are added by hand (a dot, or a longer line for square caps).
        Point a = e[0].points[0], b = e[1].points[0];
        const QColor qc = pen.color();
        const double len = a.distanceTo(b);
        const bool opaque = qc.alpha() == 255;
        // Moves both ends out by half the line width. From (0, 0) to (10, 0) at width 4, d is (2,
        // 0) and the line runs from -2 to 12. A zero length has no direction and would divide by
        // zero.
        if (cap == LineCap::Square && len > 0) {
            const Point d = (b - a) * (lineWidth / 2 / len);
            a -= d;
            b += d;
        }
        if (cap == LineCap::Round && !opaque && len > 0) {
            // Translucent: each cap is only the half disc beyond its end, so no pixel
            // is inked twice.
            m_painter.save();
            // The line must end flat at a and b, because the half discs start exactly there.
            pen.setCapStyle(Qt::FlatCap);
            m_painter.setPen(pen);
            m_painter.drawLine(toQPointF(a), toQPointF(b));
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(qc);
            const Point u = (b - a) * (1.0 / len);
            const double r = lineWidth / 2;
            // The outward direction points away from the line: backwards at a, forwards at b.
            for (const auto& [end, outward] : {std::pair{a, u * -1.0}, std::pair{b, u}}) {
                QPolygonF half;
                constexpr int steps = 12;
                for (int i = 0; i <= steps; ++i) {
                    // From one side of the line round the outside to the other.
                    const double t = M_PI * i / steps - M_PI / 2;
                    // t runs from -90 to 90 degrees in 13 points. At both extremes the cosine is
                    // 0, which leaves the corners of the flat line end; at i = 6 the point lies r
                    // beyond the end.
                    const Point along = outward * (r * std::cos(t));
                    const Point across = Point(-outward.y, outward.x) * (r * std::sin(t));
                    half << toQPointF(end + along + across);
                }
                m_painter.drawPolygon(half);
            }
            m_painter.restore();
            return;
        }
        // A translucent round cap gets here only with zero length, and is left to strokePath()
        // below.
        if (cap != LineCap::Round || opaque) {
            m_painter.save();
            pen.setCapStyle(Qt::FlatCap);
            m_painter.setPen(pen);
            if (len > 0)
                m_painter.drawLine(toQPointF(a), toQPointF(b));
            // Full discs may overlap the line, since an opaque colour painted twice looks the
            // same. With zero length one disc is enough and forms the dot.
            if (cap == LineCap::Round) {
                m_painter.setPen(Qt::NoPen);
                m_painter.setBrush(qc);
                m_painter.drawEllipse(toQPointF(a), lineWidth / 2, lineWidth / 2);
                if (len > 0)
                    m_painter.drawEllipse(toQPointF(b), lineWidth / 2, lineWidth / 2);
            }
            m_painter.restore();
            return;
        }
    }
    m_painter.strokePath(path.toQPainterPath(), pen);
}

void DrawingContext::fillLinearGradient(const Path& path, const std::vector<GradientStop>& stops, double angleDegrees)
{
    if (path.isEmpty() || stops.empty())
        return;
    const Rect b = path.pathBounds();
    const double rad = angleDegrees * M_PI / 180.0;
    const Point dir(std::cos(rad), std::sin(rad));
    // The gradient line runs through the centre, long enough to reach every corner.
    const double half = (std::fabs(dir.x) * b.width() + std::fabs(dir.y) * b.height()) / 2;
    // For bounds of 100 by 50, half is 50 at 0 degrees, 25 at 90 and about 53 at 45. The line
    // therefore starts and ends level with the outermost corners, and the first and last colours
    // fall there.
    const Point c = b.center();
    QLinearGradient g(toQPointF(c - dir * half), toQPointF(c + dir * half));
    for (const auto& s : stops)
        g.setColorAt(std::clamp(s.location, 0.0, 1.0), s.color.toQColor());
    m_painter.fillPath(path.toQPainterPath(), QBrush(g));
}

void DrawingContext::drawImage(const Image& image, const Rect& dest, double opacity)
{
    if (image.isNull())
        return;
    // Restores the opacity and the tint on leaving, so neither leaks into later calls.
    StateSaver saver(*this);
    // Multiplies with the opacity already set: a context alpha of 0.5 and an argument of 0.5 draw
    // at 0.25.
    m_painter.setOpacity(m_painter.opacity() * std::clamp(opacity, 0.0, 1.0));
    // The tint is resolved here, before tinted() stores it in its drawing handler, so the handler
    // works with fixed components.
    if (image.isTemplate())
        image.tinted(m_templateTint.resolved()).draw(*this, dest);
    else
        image.draw(*this, dest);
}

void DrawingContext::drawYDown(const Rect& r, const std::function<void(QPainter&, const QRectF&)>& fn)
{
    const Rect s = r.standardized();
    StateSaver saver(*this);
    // Local y-down space with (0, 0) at r's upper-left corner.
    m_painter.setTransform(QTransform(1, 0, 0, -1, s.minX(), s.maxY()), true);
    // For r at (10, 20) with size 100 by 50, local (0, 0) lands on (10, 70) and local (0, 50) on
    // (10, 20). The saver undoes the flip and whatever fn changes on the painter.
    fn(m_painter, QRectF(0, 0, s.width(), s.height()));
}

} // namespace platform::graphics
