/*
 * Keeps a layer's set state (the model), derives from it what is drawn (the presentation), and
 * reports the areas that changed. A setter reports the old area, writes the model, rebuilds the
 * presentation if there is one, and reports the new area. A report climbs the superlayer links,
 * marking kept images dirty on the way, and ends at the root's invalidation handler. Geometry for
 * reports, extents and conversions comes from the presentation, so a running presentation-only
 * animation counts there. Tree edits keep the strong sublayer list and the raw superlayer pointer
 * in step.
 */
#include "platform/layers/Layer.h"

#include "platform/layers/Animation.h"
#include "platform/layers/AnimationEngine.h"
#include "platform/layers/LayerStateAccess.h"
#include "platform/layers/RasterCache.h"

#include <algorithm>
#include <cmath>

namespace platform::layers {

using graphics::AffineTransform;
using graphics::Color;
using graphics::Point;
using graphics::Rect;

// Concatenation applies the left transform first, so a point is scaled, then rotated, then moved.
// Another order would let a non-uniform scale skew a rotated layer.
AffineTransform LayerState::transform() const
{
    return AffineTransform::scale(scale.x, scale.y)
        .concatenated(AffineTransform::rotation(rotation))
        .concatenated(AffineTransform::translation(translation.x, translation.y));
}

// Moves the anchor to the origin, transforms about it, then puts it at position. With bounds (0,
// 0, 100, 50), anchor (0.5, 0.5), scale 2 and position (200, 100), the corner (0, 0) becomes (-50,
// -25), then (-100, -50), then (100, 50).
AffineTransform LayerState::transformToSuperlayer() const
{
    // The anchor is a fraction of the bounds, so the bounds' origin has to be added; scrolled
    // bounds would otherwise shift the layer.
    const Point anchorInBounds(bounds.x() + anchorPoint.x * bounds.width(), bounds.y() + anchorPoint.y * bounds.height());
    return AffineTransform::translation(-anchorInBounds.x, -anchorInBounds.y)
        .concatenated(transform())
        .concatenated(AffineTransform::translation(position.x, position.y));
}

// A rotated layer gives its bounding box: 100 by 50 turned a quarter turn about its centre gives a
// frame of 50 by 100 around the same position.
Rect LayerState::frame() const
{
    return transformToSuperlayer().mapRect(Rect(bounds.origin, bounds.size));
}

namespace detail {

// Returns false and leaves `out` untouched for a property that LayerState does not hold. The cases
// must match those of writeState, or a property could be read but not written.
bool readState(const LayerState& s, AnimatableProperty p, AnimatableValue& out)
{
    switch (p) {
    case AnimatableProperty::Opacity: out = AnimatableValue(s.opacity); return true;
    // No background reads as clear, so an animation has a colour to start from. Writing that value
    // back stores a clear colour rather than none; drawContent paints nothing for either.
    case AnimatableProperty::BackgroundColor: out = AnimatableValue(s.backgroundColor.value_or(Color::clear())); return true;
    case AnimatableProperty::BorderColor: out = AnimatableValue(s.borderColor); return true;
    case AnimatableProperty::CornerRadius: out = AnimatableValue(s.cornerRadius); return true;
    case AnimatableProperty::Position: out = AnimatableValue(s.position); return true;
    case AnimatableProperty::PositionX: out = AnimatableValue(s.position.x); return true;
    case AnimatableProperty::PositionY: out = AnimatableValue(s.position.y); return true;
    case AnimatableProperty::BoundsSize: out = AnimatableValue(s.bounds.size); return true;
    case AnimatableProperty::Scale: out = AnimatableValue(s.scale); return true;
    case AnimatableProperty::ScaleX: out = AnimatableValue(s.scale.x); return true;
    case AnimatableProperty::ScaleY: out = AnimatableValue(s.scale.y); return true;
    case AnimatableProperty::Translation: out = AnimatableValue(s.translation); return true;
    case AnimatableProperty::TranslationX: out = AnimatableValue(s.translation.x); return true;
    case AnimatableProperty::TranslationY: out = AnimatableValue(s.translation.y); return true;
    case AnimatableProperty::Rotation: out = AnimatableValue(s.rotation); return true;
    default: return false;
    }
}

// Single-axis cases leave the other axis alone, so separate animations can drive x and y. The
// whole-point cases overwrite both. On false the state is unchanged.
bool writeState(LayerState& s, AnimatableProperty p, const AnimatableValue& v)
{
    switch (p) {
    case AnimatableProperty::Opacity: s.opacity = v[0]; return true;
    case AnimatableProperty::BackgroundColor: s.backgroundColor = v.color(); return true;
    case AnimatableProperty::BorderColor: s.borderColor = v.color(); return true;
    case AnimatableProperty::CornerRadius: s.cornerRadius = v[0]; return true;
    case AnimatableProperty::Position: s.position = v.point(); return true;
    case AnimatableProperty::PositionX: s.position.x = v[0]; return true;
    case AnimatableProperty::PositionY: s.position.y = v[0]; return true;
    case AnimatableProperty::BoundsSize: s.bounds.size = v.size(); return true;
    case AnimatableProperty::Scale: s.scale = v.point(); return true;
    case AnimatableProperty::ScaleX: s.scale.x = v[0]; return true;
    case AnimatableProperty::ScaleY: s.scale.y = v[0]; return true;
    case AnimatableProperty::Translation: s.translation = v.point(); return true;
    case AnimatableProperty::TranslationX: s.translation.x = v[0]; return true;
    case AnimatableProperty::TranslationY: s.translation.y = v[0]; return true;
    case AnimatableProperty::Rotation: s.rotation = v[0]; return true;
    default: return false;
    }
}

} // namespace detail

Layer::Layer() = default;

// Sublayers may be held elsewhere and outlive this layer, so their raw back pointers are cleared;
// a later walk up the tree would otherwise follow a dangling pointer.
Layer::~Layer()
{
    // Animations of a layer that goes away end silently: their owners may be going too.
    AnimationEngine::instance().layerDestroyed(this);
    for (auto& child : m_sublayers)
        child->m_superlayer = nullptr;
}

// Every visible change goes through here: old area out, change, new area in.
#define QL_CHANGE(stmt)                 \
    do {                                \
        invalidateSubtree();            \
        stmt;                           \
        if (m_presentation)             \
            rebuildPresentation();      \
        invalidateSubtree();            \
    } while (0)

// A change of where the layer lies, not of what it looks like inside.
#define QL_PLACE(stmt)                      \
    do {                                    \
        PlacementChange placement(*this);   \
        QL_CHANGE(stmt);                    \
    } while (0)

// Properties that leave the layer's own kept image valid, because they affect only how that image
// is put into the superlayer. BoundsSize and the colours fall to the default, since they change
// the image's pixels.
bool Layer::isPlacement(AnimatableProperty p)
{
    switch (p) {
    case AnimatableProperty::Opacity:
    case AnimatableProperty::Position:
    case AnimatableProperty::PositionX:
    case AnimatableProperty::PositionY:
    case AnimatableProperty::Scale:
    case AnimatableProperty::ScaleX:
    case AnimatableProperty::ScaleY:
    case AnimatableProperty::Translation:
    case AnimatableProperty::TranslationX:
    case AnimatableProperty::TranslationY:
    case AnimatableProperty::Rotation: return true;
    default: return false;
    }
}

// Not a placement change even when only the origin moves: the content inside the image shifts, so
// the layer's own image must be marked dirty too.
void Layer::setBounds(const Rect& b)
{
    if (m_model.bounds == b)
        return;
    QL_CHANGE(m_model.bounds = b);
}

void Layer::setPosition(Point p)
{
    if (m_model.position == p)
        return;
    QL_PLACE(m_model.position = p);
}

void Layer::setAnchorPoint(Point a)
{
    if (m_model.anchorPoint == a)
        return;
    QL_PLACE(m_model.anchorPoint = a);
}

void Layer::setAdjustedAnchorPoint(Point a)
{
    if (m_model.anchorPoint == a)
        return;
    // How far the anchor moves in bounds space. With bounds of 100 by 50, going from (0.5, 0.5) to
    // (0, 0) gives (-50, -25).
    const Point delta((a.x - m_model.anchorPoint.x) * m_model.bounds.width(),
                      (a.y - m_model.anchorPoint.y) * m_model.bounds.height());
    // At scale 2 that delta becomes (-100, -50), so position (200, 100) turns into (100, 50),
    // where the corner already lay. It is mapped as a vector because the layer's translation is
    // applied anyway and must not be counted twice.
    const Point shift = m_model.transform().mapVector(delta);
    QL_PLACE({
        m_model.anchorPoint = a;
        m_model.position += shift;
    });
}

// Leaves the transform and the bounds' origin alone, so frame() returns the same rectangle only
// while the transform is identity.
void Layer::setFrame(const Rect& f)
{
    const Rect s = f.standardized();
    // Frame (10, 20, 100, 50) with a centred anchor gives position (60, 45).
    const Point p(s.x() + m_model.anchorPoint.x * s.width(), s.y() + m_model.anchorPoint.y * s.height());
    if (m_model.position == p && m_model.bounds.size == s.size)
        return;
    // A pure move spares the layer's own image; a new size does not. The sizes are compared here
    // because the model is overwritten just below.
    PlacementChange placement(*this, m_model.bounds.size == s.size);
    QL_CHANGE({
        m_model.position = p;
        m_model.bounds.size = s.size;
    });
}

void Layer::setTransform(const AffineTransform& t)
{
    // Split into scale, rotation and translation: column lengths give the scales, the
    // first column's angle the rotation, the determinant's sign a mirrored y.
    double sx = std::hypot(t.a, t.b);
    // The determinant equals sx times sy, so dividing by sx keeps the sign: a = 1, d = -1 gives sy
    // = -1. A zero first column would divide by zero, so the second column's length is used
    // instead and the rotation is 0.
    double sy = sx > 0 ? t.determinant() / sx : std::hypot(t.c, t.d);
    double rot = sx > 0 ? std::atan2(t.b, t.a) : 0;
    QL_PLACE({
        m_model.scale = Point(sx, sy);
        m_model.rotation = rot;
        m_model.translation = Point(t.tx, t.ty);
    });
}

void Layer::setScale(Point s)
{
    if (m_model.scale == s)
        return;
    QL_PLACE(m_model.scale = s);
}

void Layer::setRotation(double r)
{
    if (m_model.rotation == r)
        return;
    QL_PLACE(m_model.rotation = r);
}

void Layer::setTranslation(Point t)
{
    if (m_model.translation == t)
        return;
    QL_PLACE(m_model.translation = t);
}

void Layer::setBackgroundColor(std::optional<Color> c)
{
    if (m_model.backgroundColor == c)
        return;
    QL_CHANGE(m_model.backgroundColor = c);
}

void Layer::setCornerRadius(double r)
{
    if (m_model.cornerRadius == r)
        return;
    QL_CHANGE(m_model.cornerRadius = r);
}

void Layer::setBorderWidth(double w)
{
    if (m_model.borderWidth == w)
        return;
    QL_CHANGE(m_model.borderWidth = w);
}

void Layer::setBorderColor(const Color& c)
{
    if (m_model.borderColor == c)
        return;
    QL_CHANGE(m_model.borderColor = c);
}

void Layer::setOpacity(double o)
{
    if (m_model.opacity == o)
        return;
    QL_PLACE(m_model.opacity = o);
}

// Counts as placement: the kept image stays valid while the layer is hidden and can be used when
// it is shown again.
void Layer::setHidden(bool h)
{
    if (m_model.hidden == h)
        return;
    QL_PLACE(m_model.hidden = h);
}

// Masking changes the extent itself. Turning it on leaves sublayers outside the bounds out of the
// second report, so the first one is what repaints the area they covered.
void Layer::setMasksToBounds(bool m)
{
    if (m_model.masksToBounds == m)
        return;
    QL_CHANGE(m_model.masksToBounds = m);
}

void Layer::setShadow(const Shadow& s)
{
    if (m_model.shadow == s)
        return;
    QL_CHANGE(m_model.shadow = s);
}

// Has no equality check, so setting the same image again still repaints. Only the layer's own
// content area is reported, since sublayers do not depend on it.
void Layer::setContents(const graphics::Image& image)
{
    m_contents = image;
    setNeedsDisplay();
}

// Sublayers without an appearance of their own inherit this one, so the whole subtree is reported.
// This is no placement change: colours inside the kept image may resolve differently.
void Layer::setAppearance(std::optional<graphics::Appearance> a)
{
    if (m_appearance == a)
        return;
    m_appearance = a;
    invalidateSubtree();
}

#undef QL_PLACE
#undef QL_CHANGE

// Reports nothing, because what is on screen stays correct; only the stored pixels go.
void Layer::releaseRasterizedImages()
{
    m_raster.reset();
    for (const LayerPtr& sublayer : m_sublayers)
        sublayer->releaseRasterizedImages();
}

// The cache object can exist while its image is still null, so both are checked.
bool Layer::hasRasterizedImage() const
{
    return m_raster && !m_raster->image.isNull();
}

// The old image is dropped in both directions, so turning rasterizing on again cannot bring back
// stale pixels.
void Layer::setShouldRasterize(bool rasterize)
{
    if (m_shouldRasterize == rasterize)
        return;
    m_shouldRasterize = rasterize;
    m_raster.reset();
    invalidateSubtree();
}

// Tree.

void Layer::detach(Layer* child)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](const LayerPtr& p) { return p.get() == child; });
    if (it == m_sublayers.end())
        return;
    // Must come before unlinking: the report reaches the handler through the child's superlayer
    // pointer, and afterwards the area it covered would stay painted.
    child->invalidateSubtree();
    LayerPtr keep = *it; // the child may be held only by us
    m_sublayers.erase(it);
    child->m_superlayer = nullptr;
}

// The common end of the insert methods. A null layer, this layer itself or one of its ancestors is
// ignored; an ancestor would close a cycle and make the walks up the tree endless.
void Layer::insertAt(LayerPtr layer, std::size_t index)
{
    if (!layer || layer.get() == this || isDescendantOf(layer.get()))
        return;
    if (layer->m_superlayer)
        layer->m_superlayer->detach(layer.get());
    // Clamped after the detach, which can shorten a list. Index 9 in a list of 3 becomes 3, which
    // puts the layer on top.
    index = std::min(index, m_sublayers.size());
    layer->m_superlayer = this;
    // The shared pointer is moved into the list on the next line, so the raw pointer is what
    // remains for the report. That report needs the superlayer link already set.
    Layer* raw = layer.get();
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), std::move(layer));
    raw->invalidateSubtree();
}

// A layer that is already a sublayer leaves its place first, so the end is counted without it and
// the layer moves to the top.
void Layer::addSublayer(LayerPtr layer)
{
    if (layer && layer->m_superlayer == this)
        detach(layer.get());
    const std::size_t end = m_sublayers.size();
    insertAt(std::move(layer), end);
}

void Layer::insertSublayer(LayerPtr layer, std::size_t index)
{
    // An index counts in the list as it is once the layer has left its old place.
    if (layer && layer->m_superlayer == this) {
        // In [A, B, C], inserting A at 2 first gives [B, C], then [B, C, A].
        LayerPtr keep = layer;
        detach(layer.get());
    }
    insertAt(std::move(layer), index);
}

// Detaches before looking for the sibling, as its index may drop by one. In [A, B, C], putting A
// below C searches [B, C], finds 1 and gives [B, A, C]. A layer named as its own sibling is no
// longer found and goes on top.
void Layer::insertSublayerBelow(LayerPtr layer, const Layer* sibling)
{
    if (!layer)
        return;
    LayerPtr keep = layer;
    if (layer->m_superlayer == this)
        detach(layer.get());
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](const LayerPtr& p) { return p.get() == sibling; });
    insertAt(std::move(layer), it == m_sublayers.end() ? m_sublayers.size() : std::size_t(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(LayerPtr layer, const Layer* sibling)
{
    if (!layer)
        return;
    LayerPtr keep = layer;
    if (layer->m_superlayer == this)
        detach(layer.get());
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](const LayerPtr& p) { return p.get() == sibling; });
    // One past the sibling: in [A, B, C], putting A above B finds B at 0 in [B, C], inserts at 1
    // and gives [B, A, C].
    insertAt(std::move(layer), it == m_sublayers.end() ? m_sublayers.size() : std::size_t(it - m_sublayers.begin()) + 1);
}

void Layer::removeFromSuperlayer()
{
    if (m_superlayer)
        m_superlayer->detach(this);
}

Layer* Layer::rootLayer()
{
    Layer* l = this;
    while (l->m_superlayer)
        l = l->m_superlayer;
    return l;
}

// A layer counts as its own descendant, and a null ancestor gives false. insertAt relies on the
// walk starting at this layer.
bool Layer::isDescendantOf(const Layer* ancestor) const
{
    for (const Layer* l = this; l; l = l->m_superlayer)
        if (l == ancestor)
            return true;
    return false;
}

// Content and invalidation.

void Layer::setDrawHook(DrawHook hook)
{
    m_drawHook = std::move(hook);
    setNeedsDisplay();
}

// Unites the bounds with the content extent, so a subclass that draws outside its bounds is
// repainted there too.
void Layer::setNeedsDisplay()
{
    invalidateRect(presentation().bounds.united(contentExtent()));
}

void Layer::setNeedsDisplayInRect(const Rect& r)
{
    invalidateRect(r);
}

void Layer::setInvalidationHandler(InvalidationHandler handler)
{
    m_invalidationHandler = std::move(handler);
    // The covers-all promise belonged to the previous handler; a new one must hear of changes from
    // the start.
    m_handlerCoversAll = false;
}

// Takes a rectangle in this layer's bounds space; an empty one is dropped. The layer's own image
// is spared during a placement change, but images further up contain this layer as placed, so they
// are marked regardless.
void Layer::invalidateRect(const Rect& boundsRect)
{
    if (boundsRect.isEmpty())
        return;
    if (!isHeard())
        return;
    // Antialiased edges reach a pixel beyond the geometry.
    if (m_raster && !m_placementChange)
        m_raster->markDirty(boundsRect.insetBy(-1, -1));
    // Into each superlayer's space in turn: the images of those that rasterize, then the
    // root's handler (a window).
    AffineTransform t = presentation().transformToSuperlayer();
    const Layer* top = this;
    for (const Layer* l = m_superlayer; l; l = l->m_superlayer) {
        if (l->m_raster)
            l->m_raster->markDirty(t.mapRect(boundsRect).insetBy(-1, -1));
        // Extended only after marking: until here t leads into l's bounds space, which is what l's
        // image is marked in. From here on it leads into the space of l's superlayer.
        t = t.concatenated(l->presentation().transformToSuperlayer());
        top = l;
    }
    if (top->m_invalidationHandler)
        top->m_invalidationHandler(t.mapRect(boundsRect).insetBy(-1, -1).integral());
}

// Someone must hear of a change: a window at the root that does not repaint all anyway,
// or an image on the way there.
bool Layer::isHeard() const
{
    // The layer's own image has no interest in a placement change, while a rasterizing superlayer
    // has. Checking this first saves working out the subtree's extent when nobody would use it.
    bool heard = bool(m_raster) && !m_placementChange;
    const Layer* top = this;
    for (const Layer* l = m_superlayer; l; l = l->m_superlayer) {
        heard = heard || bool(l->m_raster);
        top = l;
    }
    return heard || (top->m_invalidationHandler && !top->m_handlerCoversAll);
}

void Layer::invalidateSubtree()
{
    if (!isHeard())
        return;
    for (const Rect& r : changedArea())
        invalidateRect(r);
}

Rect Layer::contentExtent() const
{
    return presentation().bounds;
}

// Pass 0 neither reads nor stores the remembered extent. A non-zero pass number must not be used
// again after a change, or the older extent comes back.
Rect Layer::subtreeExtent(std::uint64_t pass) const
{
    if (pass != 0 && m_extentPass == pass)
        return m_extent;
    const LayerState& s = presentation();
    Rect extent = s.bounds.united(contentExtent());
    // Sublayers are clipped to the bounds when masking, so they cannot widen the extent. Otherwise
    // each one's extent is mapped into this layer's space first.
    if (!s.masksToBounds) {
        for (const auto& child : m_sublayers)
            extent = extent.united(child->presentation().transformToSuperlayer().mapRect(child->subtreeExtent(pass)));
    }
    // Room for the border outside the bounds: width 2 on (0, 0, 100, 50) gives (-2, -2, 104, 54).
    if (s.borderWidth > 0)
        extent = extent.united(s.bounds.insetBy(-s.borderWidth, -s.borderWidth));
    // Comes last, so the shadow takes in the border and the sublayers. Radius 3 gives a spread of
    // 7: extent (0, 0, 100, 50) with offset (0, -3) grows to (-7, -10, 114, 64).
    if (s.shadow.opacity > 0) {
        const double spread = s.shadow.radius * 2 + 1;
        extent = extent.united(extent.offsetBy(s.shadow.offset.width, s.shadow.offset.height).insetBy(-spread, -spread));
    }
    if (pass != 0) {
        m_extentPass = pass;
        m_extent = extent;
    }
    return extent;
}

// Coordinates.

AffineTransform Layer::transformToRootSpace() const
{
    AffineTransform t = presentation().transformToSuperlayer();
    for (const Layer* l = m_superlayer; l; l = l->m_superlayer)
        t = t.concatenated(l->presentation().transformToSuperlayer());
    return t;
}

// Goes up to the root's superlayer space and down again through the inverse of the other layer's
// transform, so the two layers need no common ancestor.
Point Layer::convertPoint(Point p, const Layer* other) const
{
    const Point root = transformToRootSpace().map(p);
    return other ? other->transformToRootSpace().inverted().map(root) : root;
}

// Joins both transforms before mapping. Mapping the rectangle twice would take a bounding box of a
// bounding box and enlarge the result for rotated layers.
Rect Layer::convertRect(const Rect& r, const Layer* other) const
{
    AffineTransform t = transformToRootSpace();
    if (other)
        t = t.concatenated(other->transformToRootSpace().inverted());
    return t.mapRect(r);
}

// Properties for animations.

bool Layer::readProperty(AnimatableProperty p, AnimatableValue& out) const
{
    // Reads the model, so presentation-only animations do not show in the value.
    return detail::readState(m_model, p, out);
}

bool Layer::writeProperty(AnimatableProperty p, const AnimatableValue& v)
{
    // Tried on a copy, so an unsupported property returns false before anything is reported or
    // changed.
    LayerState next = m_model;
    if (!detail::writeState(next, p, v))
        return false;
    // Must live until the second report, so that both treat the layer's own image alike.
    PlacementChange placement(*this, isPlacement(p));
    invalidateSubtree();
    m_model = next;
    if (m_presentation)
        rebuildPresentation();
    invalidateSubtree();
    return true;
}

// Starts from the model each time, so no value from an earlier frame or a removed animation
// lingers. It reports nothing itself: the caller has to invalidate before and after.
void Layer::rebuildPresentation()
{
    // Without a presentation, presentation() falls back to the model.
    if (m_layerAnimations.empty()) {
        m_presentation.reset();
        return;
    }
    if (!m_presentation)
        m_presentation = std::make_unique<LayerState>(m_model);
    else
        *m_presentation = m_model;
    // Applied in list order, so the later of two animations of one property wins. One that has not
    // started leaves the model's value showing.
    for (const auto& [key, anim] : m_layerAnimations)
        if (anim->hasStarted())
            detail::writeState(*m_presentation, anim->property(), anim->currentValue());
}

// Paints from back to front: background, image, draw hook. The corner radius shapes only the
// background here; the image fills the full rectangle.
void Layer::drawContent(graphics::DrawingContext& context, const Rect& dirty) const
{
    const LayerState& s = presentation();
    // A clear background draws nothing; skipping it saves a fill of the whole bounds.
    if (s.backgroundColor && s.backgroundColor->alpha() > 0) {
        const Color bg = *s.backgroundColor;
        if (s.cornerRadius > 0)
            context.fill(graphics::Path::roundedRect(s.bounds, s.cornerRadius), bg);
        else
            context.fillRect(s.bounds, bg);
    }
    if (!m_contents.isNull())
        context.drawImage(m_contents, s.bounds);
    if (m_drawHook)
        m_drawHook(context, dirty);
}

// Animations.

namespace {

using KeyedAnimations = std::vector<std::pair<QString, std::shared_ptr<Animation>>>;

// Linear search; null when the key is not in use.
std::shared_ptr<Animation> animationUnder(const KeyedAnimations& animations, const QString& key)
{
    for (const auto& [k, a] : animations)
        if (k == key)
            return a;
    return nullptr;
}

std::vector<QString> keysOf(const KeyedAnimations& animations)
{
    std::vector<QString> keys;
    keys.reserve(animations.size());
    for (const auto& [k, a] : animations)
        keys.push_back(k);
    return keys;
}

} // namespace

// The last argument picks the key space: false for animations that write the model, true for
// presentation-only ones. One key can therefore be in use in both at once.
void Layer::addAnimation(std::shared_ptr<Animation> animation, const QString& key)
{
    AnimationEngine::instance().add(*this, std::move(animation), key, false);
}

std::shared_ptr<Animation> Layer::animation(const QString& key) const
{
    return animationUnder(m_animations, key);
}

void Layer::removeAnimation(const QString& key)
{
    AnimationEngine::instance().remove(*this, key, false);
}

void Layer::removeAllAnimations()
{
    // Loops over a copy of the keys, as removing entries from the live list, or a completion that
    // touches it, could invalidate the loop.
    for (const QString& key : animationKeys())
        removeAnimation(key);
}

std::vector<QString> Layer::animationKeys() const
{
    return keysOf(m_animations);
}

void Layer::addLayerAnimation(std::shared_ptr<Animation> animation, const QString& key)
{
    AnimationEngine::instance().add(*this, std::move(animation), key, true);
}

std::shared_ptr<Animation> Layer::layerAnimation(const QString& key) const
{
    return animationUnder(m_layerAnimations, key);
}

void Layer::removeLayerAnimation(const QString& key)
{
    AnimationEngine::instance().remove(*this, key, true);
}

// Uses a copied key list for the same reason as removeAllAnimations, and leaves the model-writing
// animations running.
void Layer::removeAllLayerAnimations()
{
    for (const QString& key : layerAnimationKeys())
        removeLayerAnimation(key);
}

std::vector<QString> Layer::layerAnimationKeys() const
{
    return keysOf(m_layerAnimations);
}

} // namespace platform::layers
