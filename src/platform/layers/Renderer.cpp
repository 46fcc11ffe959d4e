#include "platform/layers/Renderer.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/QtCoordinates.h"
#include "platform/layers/AlphaBlur.h"
#include "platform/layers/Layer.h"

#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace platform::layers {

using graphics::AffineTransform;
using graphics::Color;
using graphics::DrawingContext;
using graphics::Path;
using graphics::Rect;

namespace {

bool g_debugOutlines = false;

struct Frame {
    double dpr = 1;
    std::vector<Rect> dirty; // root space; empty = all
    // Per dirty piece, the part no earlier piece covers (root space): groups are drawn per
    // piece but clipped to these, so nothing is blended twice where pieces overlap.
    std::vector<QRegion> own;
    Rect dirtyBounds;
};

bool touchesDirty(const Frame& f, const Rect& rootRect)
{
    if (f.dirty.empty())
        return true;
    for (const Rect& d : f.dirty)
        if (d.intersects(rootRect))
            return true;
    return false;
}

Path outlineOf(const LayerState& s)
{
    return s.cornerRadius > 0 ? Path::roundedRect(s.bounds, s.cornerRadius) : Path::rect(s.bounds);
}

void drawLayer(QPainter& p, const Layer& layer, const AffineTransform& parentToRoot, const Frame& f, bool composited = false);

// Draws the layer's own content, its sublayers and its border, in its bounds space.
void drawBody(QPainter& p, const Layer& layer, const AffineTransform& toRoot, const Frame& f)
{
    const LayerState& s = layer.presentation();
    graphics::ScopedDrawingAppearance appearance(layer.appearance());

    Rect dirtyLocal = s.bounds.united(layer.contentExtent());
    if (!f.dirty.empty() && toRoot.isInvertible())
        dirtyLocal = toRoot.inverted().mapRect(f.dirtyBounds).intersected(dirtyLocal);

    p.save();
    if (s.masksToBounds) {
        if (s.cornerRadius > 0)
            p.setClipPath(outlineOf(s).toQPainterPath(), Qt::IntersectClip);
        else
            p.setClipRect(QRectF(s.bounds.x(), s.bounds.y(), s.bounds.width(), s.bounds.height()), Qt::IntersectClip);
    }
    {
        DrawingContext context(p, dirtyLocal, f.dpr);
        p.save();
        layer.drawContent(context, dirtyLocal);
        p.restore();
    }
    for (const auto& child : layer.sublayers())
        drawLayer(p, *child, toRoot, f);
    p.restore();

    if (s.borderWidth > 0) {
        const double w = s.borderWidth;
        const Rect inner = s.bounds.insetBy(w / 2, w / 2);
        const Path border = s.cornerRadius > 0 ? Path::roundedRect(inner, std::max(0.0, s.cornerRadius - w / 2)) : Path::rect(inner);
        QPen pen(s.borderColor.toQColor(), w);
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(border.toQPainterPath(), pen);
    }
    if (g_debugOutlines) {
        QPen pen(QColor(255, 0, 255, 160), 0);
        p.strokePath(Path::rect(s.bounds).toQPainterPath(), pen);
    }
}

void drawLayer(QPainter& p, const Layer& layer, const AffineTransform& parentToRoot, const Frame& f, bool composited)
{
    const LayerState& s = layer.presentation();
    const double opacity = std::clamp(s.opacity, 0.0, 1.0);
    if (s.hidden || opacity <= 0)
        return;
    const AffineTransform toSuper = s.transformToSuperlayer();
    const AffineTransform toRoot = toSuper.concatenated(parentToRoot);
    const Rect extent = layer.subtreeExtent();
    if (!touchesDirty(f, toRoot.mapRect(extent)))
        return;

    p.save();
    p.setTransform(toSuper.toQTransform(), true);

    const bool shadow = s.shadow.opacity > 0 && !composited;
    const bool group = !composited && (shadow || (opacity < 1 && !layer.sublayers().empty()));
    if (!group) {
        p.setOpacity(p.opacity() * opacity);
        drawBody(p, layer, toRoot, f);
        p.restore();
        return;
    }

    // Opacity of a subtree and shadows apply to the subtree as one image. With dirty
    // pieces, each piece gets its own small image (pieces that never overlap, or a
    // translucent group would be drawn twice there), so a long shadowed line repaints a
    // few small boxes rather than the box around it.
    const QTransform world = p.worldTransform();
    QRectF area = world.mapRect(QRectF(extent.x(), extent.y(), extent.width(), extent.height()));
    if (p.hasClipping())
        area = area.intersected(p.transform().mapRect(p.clipBoundingRect()));
    if (area.isEmpty()) {
        p.restore();
        return;
    }
    const int blurRadius = shadow ? int(std::lround(s.shadow.radius * f.dpr / 2)) : 0;
    QPointF shadowOffset;
    if (shadow) {
        // The offset is y-up in the superlayer's space.
        const QTransform parentWorld = QTransform(toSuper.toQTransform()).inverted() * world;
        shadowOffset = parentWorld.map(QPointF(s.shadow.offset.width, s.shadow.offset.height)) - parentWorld.map(QPointF(0, 0));
    }
    // How far content outside a piece reaches into it: three blurs, then the offset.
    const double blurMargin = shadow ? 3.0 * blurRadius / f.dpr + 1 : 0;
    const double reach = shadow ? 3.0 * blurRadius / f.dpr + std::hypot(shadowOffset.x(), shadowOffset.y()) + 1 : 0;

    struct Piece {
        QRectF rect;     // world (painter) coordinates
        QRegion clip;    // empty: none
    };
    std::vector<Piece> pieces;
    if (f.dirty.empty() || !toRoot.isInvertible()) {
        pieces.push_back({area, QRegion()});
    } else {
        const QTransform rootToWorld = toRoot.inverted().toQTransform() * world;
        for (std::size_t i = 0; i < f.dirty.size(); ++i) {
            const Rect& d = f.dirty[i];
            const QRectF piece = rootToWorld.mapRect(QRectF(d.x(), d.y(), d.width(), d.height())).intersected(area);
            if (piece.isEmpty() || f.own[i].isEmpty())
                continue;
            pieces.push_back({piece, rootToWorld.map(f.own[i])});
        }
    }
    p.resetTransform();
    const double layerOpacity = p.opacity() * opacity;
    for (const Piece& each : pieces) {
        const QRectF& piece = each.rect;
        // A blur reads around what it blurs: the buffer leaves room for it on every side,
        // or the shadow's far edge would be cut where the layer's extent ends.
        const QRectF wanted = world.mapRect(QRectF(extent.x(), extent.y(), extent.width(), extent.height()))
                                  .adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin)
                                  .intersected(piece.adjusted(-reach, -reach, reach, reach));
        const QRectF target = QRectF(QPointF(std::floor(wanted.left()), std::floor(wanted.top())),
                                     QPointF(std::ceil(wanted.right()), std::ceil(wanted.bottom())));
        if (target.isEmpty())
            continue;
        QImage buffer(int(target.width() * f.dpr), int(target.height() * f.dpr), QImage::Format_ARGB32_Premultiplied);
        if (buffer.isNull())
            continue;
        buffer.setDevicePixelRatio(f.dpr);
        buffer.fill(Qt::transparent);
        const QTransform intoBuffer = world * QTransform::fromTranslate(-target.left(), -target.top());
        {
            QPainter bp(&buffer);
            bp.setRenderHints(p.renderHints());
            bp.setTransform(intoBuffer);
            drawBody(bp, layer, toRoot, f);
        }
        p.save();
        if (!each.clip.isEmpty())
            p.setClipRegion(each.clip, Qt::IntersectClip);
        if (shadow) {
            QImage mask;
            if (s.shadow.path) {
                mask = QImage(buffer.size(), QImage::Format_ARGB32_Premultiplied);
                mask.setDevicePixelRatio(f.dpr);
                mask.fill(Qt::transparent);
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                mp.setTransform(intoBuffer);
                mp.fillPath(s.shadow.path->toQPainterPath(), Qt::black);
            }
            mask = shadowImage(s.shadow.path ? mask : buffer, blurRadius, s.shadow.color.toQColor());
            p.setOpacity(layerOpacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
            p.drawImage(target.topLeft() + shadowOffset, mask);
        }
        p.setOpacity(layerOpacity);
        p.drawImage(target.topLeft(), buffer);
        p.restore();
    }
    p.restore();
}

} // namespace

void Renderer::render(QPainter& painter, const Layer& root, double targetHeight, const std::vector<Rect>& dirty)
{
    Frame f;
    f.dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const Rect& r : dirty)
        if (!r.isEmpty()) {
            f.dirty.push_back(r);
            f.dirtyBounds = f.dirtyBounds.united(r);
        }
    if (!dirty.empty() && f.dirty.empty())
        return; // only empty rectangles: nothing to repaint
    // Dirty rectangles in root space on whole points (QRegion is only rectangles; any
    // axis direction will do).
    QRegion covered;
    for (Rect& r : f.dirty) {
        r = r.integral();
        const QRegion piece(QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height())));
        f.own.push_back(piece.subtracted(covered));
        covered += piece;
    }

    const graphics::QtCoordinates flip(targetHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!f.dirty.empty()) {
        QRegion region;
        for (const Rect& r : f.dirty)
            region += flip.toQt(r).toAlignedRect();
        painter.setClipRegion(region, Qt::IntersectClip);
    }
    painter.setTransform(flip.flipTransform(), true);
    drawLayer(painter, root, AffineTransform(), f);
    painter.restore();
}

QImage Renderer::renderToImage(const Layer& root, double scale, std::optional<Rect> area, QColor background)
{
    const Rect a = area ? area->standardized() : root.presentation().frame();
    if (scale <= 0)
        scale = 1;
    QImage image(std::max(1, int(std::ceil(a.width() * scale))), std::max(1, int(std::ceil(a.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    QPainter p(&image);
    // With the flip inside render(), (x, y) lands on (x − a.x, a.y + a.height − y).
    p.setTransform(QTransform::fromTranslate(-a.x(), a.y()));
    render(p, root, a.height(), {});
    return image;
}

void Renderer::setDebugOutlines(bool on)
{
    g_debugOutlines = on;
}

} // namespace platform::layers
