#include "platform/layers/Renderer.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/QtCoordinates.h"
#include "platform/layers/AlphaBlur.h"
#include "platform/layers/Layer.h"

#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
    // The dirty rectangles as one region on whole points (root space): groups are
    // composed through it once, so nothing is blended twice where pieces overlap.
    QRegion region;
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

// Images for groups, kept between repaints so a moving group neither allocates nor
// clears a whole image each time: one set per depth of groups drawn inside groups. Up to
// a limit; larger images are made for the one use.
class GroupScratch {
public:
    GroupScratch() : m_depth(s_depth++) {}
    ~GroupScratch() { --s_depth; }
    GroupScratch(const GroupScratch&) = delete;
    GroupScratch& operator=(const GroupScratch&) = delete;

    // Image `which` of this depth, `w` × `h` device pixels, contents undefined.
    QImage image(int which, int w, int h, double dpr)
    {
        if (w <= 0 || h <= 0)
            return {};
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        QImage image;
        if (bytes > kKeptBytes) {
            image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        } else {
            if (s_storage.size() <= std::size_t(m_depth))
                s_storage.resize(std::size_t(m_depth) + 1);
            std::vector<uchar>& storage = s_storage[std::size_t(m_depth)][std::size_t(which)];
            if (storage.size() < bytes)
                storage.resize(bytes);
            image = QImage(storage.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
        }
        image.setDevicePixelRatio(dpr);
        return image;
    }

private:
    static constexpr std::size_t kKeptBytes = std::size_t(2) << 20;
    static thread_local int s_depth;
    static thread_local std::vector<std::array<std::vector<uchar>, 2>> s_storage;
    int m_depth;
};
thread_local int GroupScratch::s_depth = 0;
thread_local std::vector<std::array<std::vector<uchar>, 2>> GroupScratch::s_storage;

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

    // Opacity of a subtree and shadows apply to the subtree as one image. One image for
    // all the dirty pieces the layer touches: only the pieces and what reaches into them
    // is cleared, drawn and blurred (a long diagonal line fills a few percent of its box),
    // and the image is composed through the pieces once, so nothing is blended twice.
    const QTransform world = p.worldTransform();
    const QRectF extentWorld = world.mapRect(QRectF(extent.x(), extent.y(), extent.width(), extent.height()));
    QRectF area = extentWorld;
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

    std::vector<QRectF> pieces; // world (painter) coordinates
    QRegion dirtyWorld;         // empty: everything
    // What casts a shadow into a piece may lie outside it: the body is drawn for the
    // pieces grown by the reach.
    Frame body;
    const Frame* bodyFrame = &f;
    if (f.dirty.empty() || !toRoot.isInvertible()) {
        pieces.push_back(area);
    } else {
        const QTransform rootToWorld = toRoot.inverted().toQTransform() * world;
        for (const Rect& d : f.dirty) {
            const QRectF piece = rootToWorld.mapRect(QRectF(d.x(), d.y(), d.width(), d.height())).intersected(area);
            if (!piece.isEmpty())
                pieces.push_back(piece);
        }
        dirtyWorld = rootToWorld.map(f.region);
        const double scale = std::sqrt(std::fabs(rootToWorld.determinant()));
        if (reach > 0 && scale > 0) {
            const double grow = std::ceil(reach / scale);
            body.dpr = f.dpr;
            for (const Rect& d : f.dirty) {
                const Rect r = d.insetBy(-grow, -grow);
                body.dirty.push_back(r);
                body.dirtyBounds = body.dirtyBounds.united(r);
                body.region += QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
            }
            bodyFrame = &body;
        }
    }
    // A blur reads around what it blurs: the image leaves room for it on every side, or
    // the shadow's far edge would be cut where the layer's extent ends.
    const QRectF room = extentWorld.adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin);
    std::vector<QRect> needed; // whole world points
    QRect bounds;
    for (const QRectF& piece : pieces) {
        const QRectF wanted = room.intersected(piece.adjusted(-reach, -reach, reach, reach));
        if (wanted.isEmpty())
            continue;
        const QPoint topLeft(int(std::floor(wanted.left())), int(std::floor(wanted.top())));
        const QPoint bottomRight(int(std::ceil(wanted.right())), int(std::ceil(wanted.bottom())));
        needed.emplace_back(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
        bounds = bounds.united(needed.back());
    }
    if (needed.empty()) {
        p.restore();
        return;
    }
    GroupScratch scratch;
    const QRectF target(bounds);
    QImage buffer = scratch.image(0, int(target.width() * f.dpr), int(target.height() * f.dpr), f.dpr);
    if (buffer.isNull()) {
        p.restore();
        return;
    }
    // The image is reused: what is read of it (the needed rectangles, and for the shadow
    // those moved by its offset) is cleared first. Rows of device pixels.
    const int grow = int(std::ceil(std::hypot(shadowOffset.x(), shadowOffset.y()))) + 1;
    std::vector<RowSpan> windows(std::size_t(buffer.height()));
    QRegion drawn; // buffer points
    for (const QRect& r : needed) {
        const QRect local = r.translated(-bounds.topLeft()).adjusted(-grow, -grow, grow, grow);
        drawn += local;
        const int x0 = std::max(0, int(std::floor(local.left() * f.dpr)));
        const int x1 = std::min(buffer.width() - 1, int(std::ceil((local.right() + 1) * f.dpr)) - 1);
        const int y0 = std::max(0, int(std::floor(local.top() * f.dpr)));
        const int y1 = std::min(buffer.height() - 1, int(std::ceil((local.bottom() + 1) * f.dpr)) - 1);
        for (int y = y0; y <= y1; ++y) {
            RowSpan& w = windows[std::size_t(y)];
            w = w.first > w.last ? RowSpan{x0, x1} : RowSpan{std::min(w.first, x0), std::max(w.last, x1)};
        }
    }
    for (int y = 0; y < buffer.height(); ++y) {
        const RowSpan w = windows[std::size_t(y)];
        if (w.first <= w.last) {
            QRgb* row = reinterpret_cast<QRgb*>(buffer.scanLine(y));
            std::memset(row + w.first, 0, std::size_t(w.last - w.first + 1) * sizeof(QRgb));
        }
    }
    const QTransform intoBuffer = world * QTransform::fromTranslate(-target.left(), -target.top());
    {
        QPainter bp(&buffer);
        bp.setRenderHints(p.renderHints());
        bp.setClipRegion(drawn);
        bp.setTransform(intoBuffer);
        drawBody(bp, layer, toRoot, *bodyFrame);
    }
    QRegion compose;
    for (const QRect& r : needed)
        compose += r;
    if (!dirtyWorld.isEmpty())
        compose &= dirtyWorld;
    p.resetTransform();
    p.setClipRegion(compose, Qt::IntersectClip);
    const double layerOpacity = p.opacity() * opacity;
    if (shadow) {
        if (s.shadow.path) {
            QImage mask(buffer.size(), QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(f.dpr);
            mask.fill(Qt::transparent);
            {
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                mp.setTransform(intoBuffer);
                mp.fillPath(s.shadow.path->toQPainterPath(), Qt::black);
            }
            mask = shadowImage(mask, blurRadius, s.shadow.color.toQColor());
            p.setOpacity(layerOpacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
            p.drawImage(target.topLeft() + shadowOffset, mask);
        } else {
            QImage mask = scratch.image(1, buffer.width(), buffer.height(), f.dpr);
            if (!mask.isNull()) {
                shadowInto(buffer, mask, blurRadius, s.shadow.color.toQColor(), windows);
                p.setOpacity(layerOpacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
                p.drawImage(target.topLeft() + shadowOffset, mask);
            }
        }
    }
    p.setOpacity(layerOpacity);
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
    // Dirty rectangles in root space on whole points (QRegion is only rectangles; any
    // axis direction will do).
    for (Rect& r : f.dirty) {
        r = r.integral();
        f.region += QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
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

void Renderer::limitPaintThreads()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

void Renderer::setDebugOutlines(bool on)
{
    g_debugOutlines = on;
}

} // namespace platform::layers
