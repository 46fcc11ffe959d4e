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

    // Opacity of a subtree and shadows apply to the subtree as one image.
    const QTransform world = p.worldTransform();
    QRectF area = world.mapRect(QRectF(extent.x(), extent.y(), extent.width(), extent.height()));
    if (p.hasClipping())
        area = area.intersected(p.transform().mapRect(p.clipBoundingRect()));
    const QRectF target = QRectF(QPointF(std::floor(area.left()), std::floor(area.top())),
                                 QPointF(std::ceil(area.right()), std::ceil(area.bottom())));
    if (target.isEmpty()) {
        p.restore();
        return;
    }
    QImage buffer(int(target.width() * f.dpr), int(target.height() * f.dpr), QImage::Format_ARGB32_Premultiplied);
    if (buffer.isNull()) {
        p.restore();
        return;
    }
    buffer.setDevicePixelRatio(f.dpr);
    buffer.fill(Qt::transparent);
    {
        QPainter bp(&buffer);
        bp.setRenderHints(p.renderHints());
        bp.setTransform(world * QTransform::fromTranslate(-target.left(), -target.top()));
        drawBody(bp, layer, toRoot, f);
    }
    p.resetTransform();
    if (shadow) {
        QImage mask(buffer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(f.dpr);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            if (s.shadow.path) {
                mp.setRenderHint(QPainter::Antialiasing);
                mp.setTransform(world * QTransform::fromTranslate(-target.left(), -target.top()));
                mp.fillPath(s.shadow.path->toQPainterPath(), Qt::black);
            } else {
                mp.drawImage(QPointF(0, 0), buffer);
            }
        }
        blurAlpha(mask, int(std::lround(s.shadow.radius * f.dpr / 2)));
        {
            QPainter mp(&mask);
            mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            mp.fillRect(QRectF(0, 0, target.width(), target.height()), s.shadow.color.toQColor());
        }
        // The offset is y-up in the superlayer's space.
        const QTransform parentWorld = QTransform(toSuper.toQTransform()).inverted() * world;
        const QPointF shadowOffset = parentWorld.map(QPointF(s.shadow.offset.width, s.shadow.offset.height)) - parentWorld.map(QPointF(0, 0));
        const double previous = p.opacity();
        p.setOpacity(previous * opacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
        p.drawImage(target.topLeft() + shadowOffset, mask);
        p.setOpacity(previous);
    }
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(target.topLeft(), buffer);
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
