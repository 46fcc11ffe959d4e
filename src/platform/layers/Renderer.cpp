#include "platform/layers/Renderer.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/QtCoordinates.h"
#include "platform/layers/AlphaBlur.h"
#include "platform/layers/Layer.h"
#include "platform/layers/RasterCache.h"
#include "platform/layers/RectUnion.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/StraightStroke.h"

#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::layers {

using graphics::AffineTransform;
using graphics::Color;
using graphics::DrawingContext;
using graphics::Path;
using graphics::Rect;

namespace {

// QUILLORY_DEBUG_OUTLINES=1 outlines every layer's bounds from the start.
bool g_debugOutlines = [] {
    const QByteArray value = qgetenv("QUILLORY_DEBUG_OUTLINES");
    return !value.isEmpty() && value != "0";
}();

struct Frame {
    double dpr = 1;
    std::vector<Rect> dirty; // root space; empty = all
    Rect dirtyBounds;
    // The painter of the window, whose clip is exactly the dirty rectangles while no layer masks its
    // sublayers: there a group may replace the clip by each of its own rectangles in turn.
    const QPainter* top = nullptr;
    mutable int masks = 0;
    QRegion deviceClip; // the top painter's clip in device pixels
    std::uint64_t pass = 0; // for Layer::subtreeExtent
};

std::uint64_t nextPass()
{
    static std::uint64_t pass = 0;
    return ++pass;
}

// Draws `image` at `at` (the painter's transform reset) within `region`, which lies within
// the painter's clip. Qt blends an image fast only under a rectangular clip: where the
// window's clip is just the dirty region, each rectangle of the region in turn.
void composeImage(QPainter& p, const Frame& f, const QRegion& region, QPointF at, const QImage& image)
{
    p.save();
    if (&p == f.top && f.masks == 0 && !f.dirty.empty() && region.rectCount() > 1) {
        for (const QRect& r : region) {
            p.setClipRect(r, Qt::ReplaceClip);
            p.drawImage(at, image);
        }
    } else {
        p.setClipRegion(region, Qt::IntersectClip);
        p.drawImage(at, image);
    }
    p.restore();
}

// The dirty pieces that reach `extentRoot`, in the painter's world coordinates.
QRegion dirtyInWorld(const Frame& f, const Rect& extentRoot, const AffineTransform& toRoot, const QTransform& world,
                     std::vector<const Rect*>* touching = nullptr)
{
    const QTransform rootToWorld = toRoot.inverted().toQTransform() * world;
    std::vector<QRect> rects;
    for (const Rect& d : f.dirty) {
        if (!d.intersects(extentRoot))
            continue;
        if (touching)
            touching->push_back(&d);
        rects.push_back(rootToWorld.mapRect(QRectF(d.x(), d.y(), d.width(), d.height())).toAlignedRect());
    }
    return regionOfRects(rects);
}

struct Placed {
    const Layer& layer;
    const AffineTransform& toSuper;
    const AffineTransform& toRoot;
    const Rect& extent;
    double opacity;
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

    // Frees the kept images; only between repaints, when no group is being drawn.
    static void release()
    {
        if (s_depth == 0)
            s_storage = {};
    }

private:
    static constexpr std::size_t kKeptBytes = std::size_t(2) << 20;
    static thread_local int s_depth;
    static thread_local std::vector<std::array<std::vector<uchar>, 2>> s_storage;
    int m_depth;
};
thread_local int GroupScratch::s_depth = 0;
thread_local std::vector<std::array<std::vector<uchar>, 2>> GroupScratch::s_storage;

void drawLayer(QPainter& p, const Layer& layer, const AffineTransform& parentToRoot, const Frame& f);
void drawPlaced(QPainter& p, const Placed& l, const Frame& f);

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
    if (s.masksToBounds)
        ++f.masks;
    for (const auto& child : layer.sublayers())
        drawLayer(p, *child, toRoot, f);
    if (s.masksToBounds)
        --f.masks;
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

// A layer that draws one straight stroke and nothing else casts the shadow of a line:
// shadow and stroke are painted straight into the window's image, with no group image
// and no blur passes. Only where the window's clip is just the dirty region, so nothing
// is drawn where it must not be.
bool drawShadowedLine(QPainter& p, const Layer& layer, const AffineTransform& toSuper, double opacity, const Frame& f)
{
    const LayerState& s = layer.presentation();
    if (&p != f.top || f.masks != 0 || s.shadow.path || g_debugOutlines)
        return false;
    const auto* shape = dynamic_cast<const ShapeLayer*>(&layer);
    if (!shape)
        return false;
    const auto segment = shape->loneSegment();
    QPaintDevice* device = p.device();
    if (!segment || !device || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    if (!image->isDetached())
        return false;
    // Rotations, flips and even scales keep a line a line of one width.
    const QTransform toDevice = p.deviceTransform();
    const double sx = std::hypot(toDevice.m11(), toDevice.m12()), sy = std::hypot(toDevice.m21(), toDevice.m22());
    if (!toDevice.isAffine() || sx <= 0 || std::fabs(sx - sy) > 1e-6 * sx
        || std::fabs(toDevice.m11() * toDevice.m21() + toDevice.m12() * toDevice.m22()) > 1e-6 * sx * sy)
        return false;
    const QTransform parentToDevice = QTransform(toSuper.toQTransform()).inverted() * toDevice;
    const QPointF offset = parentToDevice.map(QPointF(s.shadow.offset.width, s.shadow.offset.height)) - parentToDevice.map(QPointF(0, 0));

    StraightStroke stroke;
    stroke.from = toDevice.map(QPointF(segment->first.x, segment->first.y));
    stroke.to = toDevice.map(QPointF(segment->second.x, segment->second.y));
    stroke.width = shape->lineWidth() * sx;
    switch (shape->lineCap()) {
    case graphics::LineCap::Butt: stroke.capReach = 0; break;
    case graphics::LineCap::Square: stroke.capReach = stroke.width / 2; break;
    case graphics::LineCap::Round:
        stroke.roundCaps = true;
        stroke.capReach = stroke.width * M_PI / 8; // the half disc's area, as a flat end: for the shadow
        break;
    }
    const double alpha = std::clamp(p.opacity() * opacity, 0.0, 1.0);
    QColor ink;
    {
        graphics::ScopedDrawingAppearance appearance(layer.appearance());
        ink = shape->strokeColor()->toQColor();
    }
    QColor shade = s.shadow.color.toQColor();
    shade.setAlphaF(float(std::clamp(shade.alphaF() * std::clamp(s.shadow.opacity, 0.0, 1.0) * ink.alphaF() * alpha, 0.0, 1.0)));
    ink.setAlphaF(float(ink.alphaF() * alpha));

    StraightStroke shadow = stroke;
    shadow.from += offset;
    shadow.to += offset;
    shadow.blurRadius = int(std::lround(s.shadow.radius * f.dpr / 2));
    shadow.roundCaps = false;
    shadow.color = qPremultiply(shade.rgba());
    stroke.color = qPremultiply(ink.rgba());
    if (!paintStraightStroke(*image, f.deviceClip, shadow))
        return false;
    paintStraightStroke(*image, f.deviceClip, stroke);
    return true;
}

bool nearly(const QTransform& a, const QTransform& b)
{
    constexpr double e = 1e-6;
    return std::fabs(a.m11() - b.m11()) < e && std::fabs(a.m12() - b.m12()) < e && std::fabs(a.m21() - b.m21()) < e
        && std::fabs(a.m22() - b.m22()) < e && std::fabs(a.dx() - b.dx()) < e && std::fabs(a.dy() - b.dy()) < e;
}

// Renders the layer into its image: everything, or only `dirty` (its bounds space).
void renderIntoCache(RasterCache& c, const Placed& l, const Frame& f, const std::vector<Rect>* dirty)
{
    QPainter cp(&c.image);
    cp.setRenderHint(QPainter::Antialiasing);
    cp.setRenderHint(QPainter::SmoothPixmapTransform);
    Frame inner;
    inner.dpr = c.dpr;
    inner.pass = f.pass;
    const QRectF all(0, 0, c.image.width() / c.dpr, c.image.height() / c.dpr);
    if (dirty) {
        std::vector<QRect> rects;
        for (const Rect& d : *dirty) {
            const Rect r = d.integral();
            inner.dirty.push_back(r);
            inner.dirtyBounds = inner.dirtyBounds.united(r);
            rects.push_back(c.toImage.mapRect(QRectF(r.x(), r.y(), r.width(), r.height())).toAlignedRect());
        }
        cp.setClipRegion(regionOfRects(rects));
    }
    cp.setCompositionMode(QPainter::CompositionMode_Source);
    cp.fillRect(all, Qt::transparent);
    cp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cp.setTransform(c.toImage);
    // The layer's bounds are the root of what is drawn here; its opacity applies later.
    const AffineTransform identity;
    drawPlaced(cp, Placed{l.layer, l.toSuper, identity, l.extent, 1.0}, inner);
}

} // namespace

// The renderer's way to a layer's image.
struct RasterAccess {
    static RasterCache& cache(const Layer& layer)
    {
        if (!layer.m_raster)
            layer.m_raster = std::make_unique<RasterCache>();
        return *layer.m_raster;
    }
};

namespace {

// A layer that rasterizes is drawn from its image, made anew only when what it was made
// for changes (its extent, scale, rotation, the fraction of a pixel it lies at, the
// appearance) and otherwise brought up to date where its subtree changed.
bool drawRasterized(QPainter& p, const Placed& l, const Frame& f)
{
    const QTransform world = p.worldTransform();
    if (!world.isAffine())
        return false;
    const Rect& extent = l.extent;
    const QRectF extentWorld = world.mapRect(QRectF(extent.x(), extent.y(), extent.width(), extent.height()));
    if (!std::isfinite(extentWorld.left()) || !std::isfinite(extentWorld.top()) || !std::isfinite(extentWorld.width())
        || !std::isfinite(extentWorld.height()))
        return false;
    if (extentWorld.isEmpty())
        return true;
    const double dpr = f.dpr;
    const QPointF origin(std::floor(extentWorld.left() * dpr) / dpr, std::floor(extentWorld.top() * dpr) / dpr);
    const QSize size(int(std::ceil((extentWorld.right() - origin.x()) * dpr)), int(std::ceil((extentWorld.bottom() - origin.y()) * dpr)));
    constexpr qint64 kMaxPixels = qint64(1) << 22; // larger subtrees are drawn as they are
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels)
        return false;
    const QTransform toImage = world * QTransform::fromTranslate(-origin.x(), -origin.y());
    const graphics::Appearance appearance = l.layer.appearance().value_or(graphics::Color::currentAppearance());

    RasterCache& c = RasterAccess::cache(l.layer);
    const bool same = c.valid && c.image.size() == size && c.dpr == dpr && c.extent == extent && c.appearance == appearance
        && nearly(c.toImage, toImage);
    if (!same) {
        c.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        c.image.setDevicePixelRatio(dpr);
        c.toImage = toImage;
        c.dpr = dpr;
        c.extent = extent;
        c.appearance = appearance;
        c.dirty.clear();
        renderIntoCache(c, l, f, nullptr);
        c.valid = true;
    } else if (!c.dirty.empty()) {
        const std::vector<Rect> dirty = std::move(c.dirty);
        c.dirty.clear();
        renderIntoCache(c, l, f, &dirty);
    }

    QRegion region(QRectF(origin, QSizeF(size) / dpr).toAlignedRect());
    if (!f.dirty.empty() && l.toRoot.isInvertible())
        region &= dirtyInWorld(f, l.toRoot.mapRect(extent), l.toRoot, world);
    p.save();
    p.resetTransform();
    p.setOpacity(p.opacity() * l.opacity);
    composeImage(p, f, region, origin, c.image);
    p.restore();
    return true;
}

void drawLayer(QPainter& p, const Layer& layer, const AffineTransform& parentToRoot, const Frame& f)
{
    const LayerState& s = layer.presentation();
    const double opacity = std::clamp(s.opacity, 0.0, 1.0);
    if (s.hidden || opacity <= 0)
        return;
    const AffineTransform toSuper = s.transformToSuperlayer();
    const AffineTransform toRoot = toSuper.concatenated(parentToRoot);
    const Rect extent = layer.subtreeExtent(f.pass);
    if (!touchesDirty(f, toRoot.mapRect(extent)))
        return;

    p.save();
    p.setTransform(toSuper.toQTransform(), true);
    const Placed placed{layer, toSuper, toRoot, extent, opacity};
    if (!(layer.shouldRasterize() && drawRasterized(p, placed, f)))
        drawPlaced(p, placed, f);
    p.restore();
}

// Opacity of a subtree and shadows apply to the subtree as one image. One image for all
// the dirty pieces the layer touches: only the pieces and what reaches into them is
// cleared, drawn and blurred (a long diagonal line fills a few percent of its box), and
// the image is composed through the pieces once, so nothing is blended twice.
struct GroupPieces {
    int blurRadius = 0;
    QPointF shadowOffset;     // world
    QRegion dirtyWorld;       // empty: everything
    std::vector<QRect> needed; // world points the image must hold
    QRect bounds;             // of `needed`
    // What casts a shadow into a piece may lie outside it: the body is drawn for the
    // pieces grown by the reach.
    std::optional<Frame> body;
};

// The pieces of the window the group's image must hold; false when it draws nothing.
bool groupPieces(const QPainter& p, const Placed& l, const Frame& f, GroupPieces& g)
{
    const LayerState& s = l.layer.presentation();
    const bool shadow = s.shadow.opacity > 0;
    const QTransform world = p.worldTransform();
    const QRectF extentWorld = world.mapRect(QRectF(l.extent.x(), l.extent.y(), l.extent.width(), l.extent.height()));
    QRectF area = extentWorld;
    if (p.hasClipping())
        area = area.intersected(p.transform().mapRect(p.clipBoundingRect()));
    if (area.isEmpty())
        return false;
    g.blurRadius = shadow ? int(std::lround(s.shadow.radius * f.dpr / 2)) : 0;
    if (shadow) {
        // The offset is y-up in the superlayer's space.
        const QTransform parentWorld = QTransform(l.toSuper.toQTransform()).inverted() * world;
        g.shadowOffset = parentWorld.map(QPointF(s.shadow.offset.width, s.shadow.offset.height)) - parentWorld.map(QPointF(0, 0));
    }
    // How far content outside a piece reaches into it: three blurs, then the offset.
    const double blurMargin = shadow ? 3.0 * g.blurRadius / f.dpr + 1 : 0;
    const double reach = shadow ? 3.0 * g.blurRadius / f.dpr + std::hypot(g.shadowOffset.x(), g.shadowOffset.y()) + 1 : 0;

    std::vector<QRectF> pieces; // world (painter) coordinates
    if (f.dirty.empty() || !l.toRoot.isInvertible()) {
        pieces.push_back(area);
    } else {
        // Only the pieces this subtree reaches take part.
        std::vector<const Rect*> touching;
        g.dirtyWorld = dirtyInWorld(f, l.toRoot.mapRect(l.extent), l.toRoot, world, &touching);
        const QTransform rootToWorld = l.toRoot.inverted().toQTransform() * world;
        for (const Rect* d : touching) {
            const QRectF piece = rootToWorld.mapRect(QRectF(d->x(), d->y(), d->width(), d->height())).intersected(area);
            if (!piece.isEmpty())
                pieces.push_back(piece);
        }
        const double scale = std::sqrt(std::fabs(rootToWorld.determinant()));
        if (reach > 0 && scale > 0) {
            const double grow = std::ceil(reach / scale);
            Frame& body = g.body.emplace();
            body.dpr = f.dpr;
            body.pass = f.pass;
            for (const Rect* d : touching) {
                const Rect r = d->insetBy(-grow, -grow);
                body.dirty.push_back(r);
                body.dirtyBounds = body.dirtyBounds.united(r);
            }
        }
    }
    // A blur reads around what it blurs: the image leaves room for it on every side, or
    // the shadow's far edge would be cut where the layer's extent ends.
    const QRectF room = extentWorld.adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin);
    for (const QRectF& piece : pieces) {
        const QRectF wanted = room.intersected(piece.adjusted(-reach, -reach, reach, reach));
        if (wanted.isEmpty())
            continue;
        const QPoint topLeft(int(std::floor(wanted.left())), int(std::floor(wanted.top())));
        const QPoint bottomRight(int(std::ceil(wanted.right())), int(std::ceil(wanted.bottom())));
        g.needed.emplace_back(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
        g.bounds = g.bounds.united(g.needed.back());
    }
    return !g.needed.empty();
}

// The image is reused: what is read of it (the needed rectangles, and for the shadow
// those moved by its offset) is cleared first. Rows of device pixels; `drawn` gets the
// cleared rectangles in image points.
std::vector<RowSpan> clearGroupImage(QImage& buffer, const GroupPieces& g, double dpr, std::vector<QRect>& drawn)
{
    const int grow = int(std::ceil(std::hypot(g.shadowOffset.x(), g.shadowOffset.y()))) + 1;
    std::vector<RowSpan> windows(std::size_t(buffer.height()));
    for (const QRect& r : g.needed) {
        const QRect local = r.translated(-g.bounds.topLeft()).adjusted(-grow, -grow, grow, grow);
        drawn.push_back(local);
        const int x0 = std::max(0, int(std::floor(local.left() * dpr)));
        const int x1 = std::min(buffer.width() - 1, int(std::ceil((local.right() + 1) * dpr)) - 1);
        const int y0 = std::max(0, int(std::floor(local.top() * dpr)));
        const int y1 = std::min(buffer.height() - 1, int(std::ceil((local.bottom() + 1) * dpr)) - 1);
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
    return windows;
}

// The drawn image (and its shadow first) into the window through the pieces.
void composeGroup(QPainter& p, const Placed& l, const Frame& f, const GroupPieces& g, const QImage& buffer,
                  GroupScratch& scratch, const std::vector<RowSpan>& windows, const QTransform& intoBuffer)
{
    const LayerState& s = l.layer.presentation();
    const QPointF origin(g.bounds.topLeft());
    QRegion compose = regionOfRects(g.needed);
    if (!g.dirtyWorld.isEmpty())
        compose &= g.dirtyWorld;
    p.resetTransform();
    const double layerOpacity = p.opacity() * l.opacity;
    if (s.shadow.opacity > 0) {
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
            mask = shadowImage(mask, g.blurRadius, s.shadow.color.toQColor());
            p.setOpacity(layerOpacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
            composeImage(p, f, compose, origin + g.shadowOffset, mask);
        } else {
            QImage mask = scratch.image(1, buffer.width(), buffer.height(), f.dpr);
            if (!mask.isNull()) {
                shadowInto(buffer, mask, g.blurRadius, s.shadow.color.toQColor(), windows);
                p.setOpacity(layerOpacity * std::clamp(s.shadow.opacity, 0.0, 1.0));
                composeImage(p, f, compose, origin + g.shadowOffset, mask);
            }
        }
    }
    p.setOpacity(layerOpacity);
    composeImage(p, f, compose, origin, buffer);
}

void drawGroup(QPainter& p, const Placed& l, const Frame& f)
{
    GroupPieces g;
    if (!groupPieces(p, l, f, g))
        return;
    GroupScratch scratch;
    const QRectF target(g.bounds);
    QImage buffer = scratch.image(0, int(target.width() * f.dpr), int(target.height() * f.dpr), f.dpr);
    if (buffer.isNull())
        return;
    std::vector<QRect> drawn; // image points
    const std::vector<RowSpan> windows = clearGroupImage(buffer, g, f.dpr, drawn);
    const QTransform intoBuffer = p.worldTransform() * QTransform::fromTranslate(-target.left(), -target.top());
    {
        QPainter bp(&buffer);
        bp.setRenderHints(p.renderHints());
        bp.setClipRegion(regionOfRects(drawn));
        bp.setTransform(intoBuffer);
        drawBody(bp, l.layer, l.toRoot, g.body ? *g.body : f);
    }
    composeGroup(p, l, f, g, buffer, scratch, windows, intoBuffer);
}

// Draws a layer whose transform the painter holds already.
void drawPlaced(QPainter& p, const Placed& l, const Frame& f)
{
    const graphics::PainterStateSaver saved(p);
    const bool shadow = l.layer.presentation().shadow.opacity > 0;
    if (shadow && drawShadowedLine(p, l.layer, l.toSuper, l.opacity, f))
        return;
    if (shadow || (l.opacity < 1 && !l.layer.sublayers().empty())) {
        drawGroup(p, l, f);
        return;
    }
    p.setOpacity(p.opacity() * l.opacity);
    drawBody(p, l.layer, l.toRoot, f);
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
    for (Rect& r : f.dirty)
        r = r.integral();
    f.top = &painter;
    f.pass = nextPass();

    const graphics::QtCoordinates flip(targetHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!f.dirty.empty()) {
        std::vector<QRect> flipped;
        for (const Rect& r : f.dirty)
            flipped.push_back(flip.toQt(r).toAlignedRect());
        painter.setClipRegion(regionOfRects(flipped), Qt::IntersectClip);
    }
    if (QPaintDevice* device = painter.device(); device && device->devType() == QInternal::Image) {
        const QRect all = static_cast<const QImage*>(device)->rect();
        f.deviceClip = painter.hasClipping() ? painter.deviceTransform().map(painter.clipRegion()).intersected(all) : QRegion(all);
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

void Renderer::releaseScratchMemory()
{
    GroupScratch::release();
    releaseBlurScratch();
}

void Renderer::setDebugOutlines(bool on)
{
    g_debugOutlines = on;
}

} // namespace platform::layers
