/*
 * Keeps a tree of owned views in step with a tree of layers, and carries drawing, hit-testing,
 * coordinate conversion and layout requests through it. Geometry setters store the frame or bounds
 * origin, place the layer in y-up space and then let the subtree refresh its tracking areas. The
 * window and the layout request are kept on the root, so window() and setNeedsLayout() walk up the
 * superviews first. Changes to the tree or its constraints call LayoutEngine::structureChanged(),
 * and layoutSubtreeIfNeeded() later lays out the whole tree in one go.
 */
#include "platform/ui/View.h"

#include "platform/layers/Animation.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

// Visits the view itself before its children. The loop runs over the live subview list, so fn must
// not add or remove siblings of the view it is given.
template <typename Fn>
void forEachInSubtree(View& view, const Fn& fn)
{
    fn(view);
    for (const auto& sub : view.subviews())
        forEachInSubtree(*sub, fn);
}

} // namespace

View::View(const Rect& frame)
    : m_layer(layers::Layer::make())
{
    m_layer->setAnchorPoint({0, 0});
    installDrawHook();
    m_frame = frame;
    syncLayerGeometry();
}

View::~View()
{
    LayoutEngine::structureChanged();
    revokeWeakHandles();
    if (Window* w = window())
        w->viewWillGo(*this);
    // A copy, so the loop stays valid if a constraint takes itself off m_constraints through
    // removeConstraintReference() while it runs.
    const auto constraints = m_constraints;
    for (const auto& c : constraints)
        c->itemDestroyed();
    m_constraints.clear();
    // The children go while this view still has its superview and host window, so their own
    // destructors can find the window and report to it.
    m_subviews.clear();
    m_trackingAreas.clear();
    // The hook captures this, and a layer handed out by layerPtr() can outlive the view, so the
    // hook must be cleared here.
    m_layer->setDrawHook(nullptr);
    m_layer->removeFromSuperlayer();
}

// Geometry -----------------------------------------------------------------------------

void View::setFrame(const Rect& frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size != m_frame.size;
    m_frame = frame;
    syncLayerGeometry();
    if (resized) {
        // Subviews of a flipped view are measured from its top edge, so a new height moves their
        // layers although their frames stay the same.
        if (isFlipped()) {
            for (const auto& sub : m_subviews)
                sub->syncLayerGeometry();
        }
        setNeedsLayout();
        m_layer->setNeedsDisplay();
    }
    geometryChanged();
}

void View::setFrameOrigin(Point origin) { setFrame(Rect(origin, m_frame.size)); }
void View::setFrameSize(Size size) { setFrame(Rect(m_frame.origin, size)); }

void View::setBoundsOrigin(Point origin)
{
    if (origin == m_boundsOrigin)
        return;
    m_boundsOrigin = origin;
    syncLayerGeometry();
    for (const auto& sub : m_subviews)
        sub->syncLayerGeometry();
    m_layer->setNeedsDisplay();
    geometryChanged();
}

// Places the layer in the superlayer's y-up space. A flipped superview measures its
// subviews' frames from its top edge (less its bounds origin). The position is where the
// layer's anchor lies, which the view's owner may have moved off the lower left.
void View::syncLayerGeometry()
{
    Point position = m_frame.origin;
    // With a superview 100 high, no bounds origin and a frame at y 10 that is 20 high, the y
    // position is 100 - 10 - 20 = 70 from the bottom.
    if (m_superview && m_superview->isFlipped())
        position.y = m_superview->m_frame.size.height - (m_frame.y() - m_superview->m_boundsOrigin.y) - m_frame.height();
    const Point anchor = m_layer->anchorPoint();
    position += Point(anchor.x * m_frame.width(), anchor.y * m_frame.height());
    // A flipped view's layer keeps y 0 at its bottom; the vertical bounds origin enters through
    // the draw hook and the subviews' positions instead.
    const Point boundsOrigin = isFlipped() ? Point(m_boundsOrigin.x, 0) : m_boundsOrigin;
    m_layer->setBounds(Rect(boundsOrigin, m_frame.size));
    m_layer->setPosition(position);
}

// Descendants are told too, since their place in the window shifts with this view even when their
// own frames do not change.
void View::geometryChanged()
{
    forEachInSubtree(*this, [](View& v) { v.updateTrackingAreas(); });
}

// Tree ---------------------------------------------------------------------------------

void View::adoptSubview(std::unique_ptr<View> view, View* sibling, bool below)
{
    if (!view)
        return;
    View& child = *view;
    Window* oldWindow = child.window();
    Window* newWindow = window();
    if (oldWindow != newWindow)
        forEachInSubtree(child, [newWindow](View& v) { v.viewWillMoveToWindow(newWindow); });

    auto position = m_subviews.end();
    if (below && sibling) {
        // The search follows the will-move hooks, which may change m_subviews and so invalidate an
        // earlier iterator. An unknown sibling puts the new view on top.
        position = std::find_if(m_subviews.begin(), m_subviews.end(), [sibling](const auto& v) { return v.get() == sibling; });
        if (position == m_subviews.end())
            below = false;
    }
    LayoutEngine::structureChanged();
    child.m_superview = this;
    child.m_hostWindow = nullptr;
    if (below && sibling && position != m_subviews.end()) {
        m_layer->insertSublayerBelow(child.m_layer, sibling->m_layer.get());
        m_subviews.insert(position, std::move(view));
    } else {
        m_layer->addSublayer(child.m_layer);
        m_subviews.push_back(std::move(view));
    }
    child.syncLayerGeometry();
    didAddSubview(child);
    child.viewDidMoveToSuperview();
    if (oldWindow != newWindow)
        child.windowChanged(oldWindow, newWindow);
    setNeedsLayout();
}

void View::windowChanged(Window* oldWindow, Window* newWindow)
{
    (void)oldWindow;
    (void)newWindow;
    forEachInSubtree(*this, [](View& v) {
        v.viewDidMoveToWindow();
        v.updateTrackingAreas();
    });
}

std::unique_ptr<View> View::removeFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return nullptr;
    auto it = std::find_if(parent->m_subviews.begin(), parent->m_subviews.end(), [this](const auto& v) { return v.get() == this; });
    if (it == parent->m_subviews.end())
        return nullptr;
    Window* oldWindow = window();
    // The hooks and viewWillGo() run while the view is still linked, so window() gives the old
    // window inside them.
    if (oldWindow) {
        forEachInSubtree(*this, [](View& v) { v.viewWillMoveToWindow(nullptr); });
        oldWindow->viewWillGo(*this);
    }
    parent->willRemoveSubview(*this);
    LayoutEngine::structureChanged();
    // Ownership is taken out before the erase, which would otherwise destroy this view in the
    // middle of its own method.
    std::unique_ptr<View> self = std::move(*it);
    parent->m_subviews.erase(it);
    m_superview = nullptr;
    m_layer->removeFromSuperlayer();

    // Constraints that tie this subtree to the views it leaves go with the move.
    std::vector<ConstraintRef> crossing;
    // Gathered first and deactivated afterwards, since setActive(false) may alter the
    // m_constraints lists being walked. A constraint without a second view, such as a fixed width,
    // stays, as does one between two views of the subtree; this view counts as part of it.
    forEachInSubtree(*this, [this, &crossing](View& v) {
        for (const auto& c : v.m_constraints) {
            View* other = c->firstItem() == &v ? c->secondItem() : c->firstItem();
            if (other && !other->isDescendantOf(*this))
                crossing.push_back(c);
        }
    });
    for (const auto& c : crossing)
        c->setActive(false);

    viewDidMoveToSuperview();
    if (oldWindow)
        windowChanged(oldWindow, nullptr);
    parent->setNeedsLayout();
    return self;
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View& other) const
{
    for (const View* v = this; v; v = v->m_superview) {
        if (v == &other)
            return true;
    }
    return false;
}

View* View::rootView()
{
    View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

Window* View::window() const
{
    const View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v->m_hostWindow;
}

void View::setHostWindow(WindowToken, Window* window)
{
    Window* oldWindow = this->window();
    if (oldWindow != window)
        forEachInSubtree(*this, [window](View& v) { v.viewWillMoveToWindow(window); });
    m_hostWindow = window;
    if (oldWindow != window)
        windowChanged(oldWindow, window);
}

// The controller comes before the superview. The last line is reached on a root only, and gives
// null for a root in no window.
Responder* View::nextResponder() const
{
    if (m_viewController)
        return m_viewController;
    if (m_superview)
        return m_superview;
    return m_hostWindow;
}

// State --------------------------------------------------------------------------------

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    m_layer->setHidden(hidden);
    if (hidden) {
        if (Window* w = window())
            w->viewWillGo(*this);
    }
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* v = this; v; v = v->m_superview) {
        if (v->m_hidden)
            return true;
    }
    return false;
}

void View::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    m_layer->setOpacity(alpha);
}

namespace {
const QString alphaAnimationKey = QStringLiteral("alphaValue");
}

void View::animateAlphaValue(double alpha, double duration, layers::TimingFunction timing, std::function<void(bool)> completion)
{
    // The layer's own opacity is left to the animation, while alphaValue() already reads the
    // target.
    m_alpha = alpha;
    auto animation = layers::BasicAnimation::make(layers::AnimatableProperty::Opacity);
    animation->setToValue(alpha);
    animation->setDuration(duration);
    animation->setTimingFunction(timing);
    if (completion)
        animation->setCompletion([completion = std::move(completion)](layers::Animation&, bool finished) { completion(finished); });
    m_layer->addAnimation(animation, alphaAnimationKey);
}

void View::animateHidden(bool hidden, double duration, std::function<void(bool)> completion)
{
    const double alpha = m_alpha;
    if (!hidden) {
        const bool wasHidden = m_hidden;
        setHidden(false);
        // A view that was hidden fades in from 0; one already showing starts from the opacity it
        // has.
        if (wasHidden)
            m_layer->setOpacity(0);
        animateAlphaValue(alpha, duration, layers::TimingFunction::easeInEaseOut(), std::move(completion));
        return;
    }
    // The view may be destroyed before the fade ends; the weak reference then gives null, yet the
    // caller's completion can still run.
    foundation::WeakRef<View> self(this);
    animateAlphaValue(0, duration, layers::TimingFunction::easeInEaseOut(),
        [self, alpha, completion = std::move(completion)](bool finished) {
            if (View* view = self.get(); view && finished) {
                // Hiding comes before the opacity is restored, so the view does not flash. For a
                // view at alpha 0.8, m_alpha reads 0 during the fade and 0.8 again once hidden.
                view->setHidden(true);
                // Hidden views keep their alpha for the next showing.
                view->m_alpha = alpha;
                view->m_layer->setOpacity(alpha);
            }
            if (completion)
                completion(finished);
        });
}

View* View::findViewByAccessibilityIdentifier(const QString& identifier)
{
    // The plain identifier counts only for a view without an accessibility identifier: a view with
    // accessibility identifier "save" and identifier "button1" is not found as "button1".
    if (m_accessibilityIdentifier == identifier || (m_accessibilityIdentifier.isEmpty() && m_identifier == identifier))
        return this;
    for (const auto& sub : m_subviews) {
        if (View* found = sub->findViewByAccessibilityIdentifier(identifier))
            return found;
    }
    return nullptr;
}

void View::setAppearance(std::optional<graphics::Appearance> appearance)
{
    m_appearance = appearance;
    m_layer->setAppearance(appearance);
    m_layer->setNeedsDisplay();
}

graphics::Appearance View::effectiveAppearance() const
{
    for (const View* v = this; v; v = v->m_superview) {
        if (v->m_appearance)
            return *v->m_appearance;
    }
    return graphics::Color::currentAppearance();
}

void View::setUserInterfaceLayoutDirection(std::optional<LayoutDirection> direction)
{
    m_direction = direction;
    LayoutEngine::structureChanged();
    setNeedsLayout();
}

LayoutDirection View::userInterfaceLayoutDirection() const
{
    for (const View* v = this; v; v = v->m_superview) {
        if (v->m_direction)
            return *v->m_direction;
    }
    return Application::shared().userInterfaceLayoutDirection();
}

// Layer and drawing --------------------------------------------------------------------

void View::setLayer(layers::LayerPtr layer)
{
    if (!layer || layer == m_layer)
        return;
    layers::Layer* superlayer = m_layer->superlayer();
    layers::LayerPtr old = m_layer;
    // The new layer goes in next to the old one before that one leaves, which keeps the place in
    // the stacking order.
    if (superlayer)
        superlayer->insertSublayerAbove(layer, old.get());
    // Copied because addSublayer() moves each layer away from the old parent and so changes its
    // list. Sublayers that belong to no subview move too.
    const auto sublayers = old->sublayers();
    for (const auto& sub : sublayers)
        layer->addSublayer(sub);
    layer->setDrawHook(nullptr);
    old->setDrawHook(nullptr);
    old->removeFromSuperlayer();
    m_layer = layer;
    m_layer->setAnchorPoint({0, 0});
    m_layer->setHidden(m_hidden);
    m_layer->setOpacity(m_alpha);
    installDrawHook();
    syncLayerGeometry();
}

void View::installDrawHook()
{
    m_layer->setDrawHook([this](graphics::DrawingContext& context, const Rect& dirty) {
        // Cleared before drawing, so a setNeedsDisplay() call made inside draw() is kept.
        m_needsDisplay = false;
        if (!isFlipped()) {
            draw(context, dirty);
            return;
        }
        // The hook works in the layer's y-up space; a flipped view draws y-down.
        const double top = m_frame.size.height + m_boundsOrigin.y;
        // Maps view y to top - y. With height 100 and bounds origin y 30, top is 130: view y 30
        // lands on layer y 100, the upper edge, and a dirty rect at layer y 0 that is 20 high
        // reaches draw() at y 110.
        context.concat(AffineTransform(1, 0, 0, -1, 0, top));
        draw(context, Rect(dirty.x(), top - dirty.y() - dirty.height(), dirty.width(), dirty.height()));
    });
}

void View::draw(graphics::DrawingContext& context, const Rect& dirtyRect)
{
    (void)context;
    (void)dirtyRect;
}

void View::setNeedsDisplay(bool needsDisplay)
{
    m_needsDisplay = needsDisplay;
    if (needsDisplay)
        m_layer->setNeedsDisplay();
}

void View::setNeedsDisplayInRect(const Rect& rect)
{
    m_needsDisplay = true;
    // The flip of the draw hook in reverse: at height 100 without a bounds origin, a rect at y 10
    // that is 20 high becomes layer y 70.
    if (isFlipped())
        m_layer->setNeedsDisplayInRect(Rect(rect.x(), m_frame.height() + m_boundsOrigin.y - rect.y() - rect.height(), rect.width(), rect.height()));
    else
        m_layer->setNeedsDisplayInRect(rect);
}

QImage View::renderToImage(double scale)
{
    layoutSubtreeIfNeeded();
    return layers::Renderer::renderToImage(*m_layer, scale, m_layer->frame());
}

// Hit-testing --------------------------------------------------------------------------

bool View::containsPoint(Point point) const
{
    return bounds().contains(point);
}

View* View::hitTest(Point point)
{
    if (m_hidden)
        return nullptr;
    const Point local = convertPointFromSuperview(point);
    // Subviews are not asked about a point outside this view, so a part of a subview that sticks
    // out cannot be hit, and an override of containsPoint() also governs the subviews.
    if (!containsPoint(local))
        return nullptr;
    // Later subviews lie on top, so the search runs from the back of the list.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (View* hit = (*it)->hitTest(local))
            return hit;
    }
    return m_hitTestingEnabled ? this : nullptr;
}

// Tracking areas -----------------------------------------------------------------------

TrackingArea& View::addTrackingArea(std::unique_ptr<TrackingArea> area)
{
    area->m_view = this;
    // The areas are held by pointer, so the returned reference stays good as the vector grows,
    // until the area is removed.
    m_trackingAreas.push_back(std::move(area));
    return *m_trackingAreas.back();
}

void View::removeTrackingArea(const TrackingArea& area)
{
    std::erase_if(m_trackingAreas, [&area](const auto& a) { return a.get() == &area; });
}

// Conversions --------------------------------------------------------------------------

// From this view's coordinates into its superview's (or, for a root, the unflipped space
// its frame lies in: the window's content coordinates).
AffineTransform View::transformToSuperview() const
{
    const bool superFlipped = m_superview && m_superview->isFlipped();
    const Rect f = m_frame;
    const Point b = m_boundsOrigin;
    if (isFlipped() == superFlipped)
        return AffineTransform(1, 0, 0, 1, f.x() - b.x, f.y() - b.y);
    // Opposite directions turn y over. A flipped view at y 10, 50 high, in an unflipped superview
    // maps its top, y 0, to 60 and its bottom, y 50, to 10.
    return AffineTransform(1, 0, 0, -1, f.x() - b.x, f.y() + f.height() + b.y);
}

Point View::convertPointFromSuperview(Point point) const
{
    return transformToSuperview().inverted().map(point);
}

AffineTransform View::transformToRoot() const
{
    AffineTransform t;
    for (const View* v = this; v; v = v->m_superview)
        t = t.concatenated(v->transformToSuperview());
    return t;
}

Point View::convertPointToView(Point point, const View* other) const
{
    // The root's space is the meeting point, so both views must belong to the same tree for the
    // result to have a meaning.
    const Point inRoot = transformToRoot().map(point);
    if (!other)
        return inRoot;
    return other->transformToRoot().inverted().map(inRoot);
}

Point View::convertPointFromView(Point point, const View* other) const
{
    const Point inRoot = other ? other->transformToRoot().map(point) : point;
    return transformToRoot().inverted().map(inRoot);
}

Rect View::convertRectToView(const Rect& rect, const View* other) const
{
    AffineTransform t = transformToRoot();
    if (other)
        t = t.concatenated(other->transformToRoot().inverted());
    return t.mapRect(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* other) const
{
    AffineTransform t = other ? other->transformToRoot() : AffineTransform();
    t = t.concatenated(transformToRoot().inverted());
    return t.mapRect(rect);
}

Point View::convertPointToScreen(Point point) const
{
    const Point inWindow = convertPointToView(point, nullptr);
    if (Window* w = window())
        return w->convertPointToScreen(inWindow);
    return inWindow;
}

Point View::convertPointFromScreen(Point point) const
{
    Point inWindow = point;
    if (Window* w = window())
        inWindow = w->convertPointFromScreen(point);
    return convertPointFromView(inWindow, nullptr);
}

Rect View::convertRectToScreen(const Rect& rect) const
{
    const Rect inWindow = convertRectToView(rect, nullptr);
    if (Window* w = window())
        return w->convertRectToScreen(inWindow);
    return inWindow;
}

// Constraint layout --------------------------------------------------------------------

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translates == m_translatesAutoresizingMask)
        return;
    m_translatesAutoresizingMask = translates;
    LayoutEngine::structureChanged();
    setNeedsLayout();
}

// Only a new layout is asked for; the constraint structure has not changed.
void View::invalidateIntrinsicContentSize() { setNeedsLayout(); }

double View::contentHuggingPriority(LayoutOrientation orientation) const
{
    // Slot 0 is horizontal and slot 1 vertical, in m_compression as well.
    return m_hugging[orientation == LayoutOrientation::Horizontal ? 0 : 1];
}

void View::setContentHuggingPriority(double priority, LayoutOrientation orientation)
{
    m_hugging[orientation == LayoutOrientation::Horizontal ? 0 : 1] = priority;
    LayoutEngine::structureChanged();
    setNeedsLayout();
}

double View::contentCompressionResistancePriority(LayoutOrientation orientation) const
{
    return m_compression[orientation == LayoutOrientation::Horizontal ? 0 : 1];
}

void View::setContentCompressionResistancePriority(double priority, LayoutOrientation orientation)
{
    m_compression[orientation == LayoutOrientation::Horizontal ? 0 : 1] = priority;
    LayoutEngine::structureChanged();
    setNeedsLayout();
}

void View::setNeedsLayout(bool needsLayout)
{
    if (!needsLayout) {
        // Clears the flag of this view alone, whereas a request marks the root, the one place
        // layoutSubtreeIfNeeded() looks.
        m_needsLayout = false;
        return;
    }
    View* root = rootView();
    root->m_needsLayout = true;
    if (root->m_hostWindow)
        root->m_hostWindow->setNeedsLayout();
}

void View::layoutSubtreeIfNeeded()
{
    View* root = rootView();
    if (!root->m_needsLayout)
        return;
    // Cleared before the solver runs, so a request made from a layout() override is not wiped
    // here.
    root->m_needsLayout = false;
    LayoutEngine::layout(*root);
}

Size View::fittingSize()
{
    return LayoutEngine::fittingSize(*this);
}

void View::addConstraintReference(const ConstraintRef& constraint)
{
    LayoutEngine::structureChanged();
    if (std::find(m_constraints.begin(), m_constraints.end(), constraint) == m_constraints.end())
        m_constraints.push_back(constraint);
}

void View::removeConstraintReference(const Constraint* constraint)
{
    LayoutEngine::structureChanged();
    // The erased entry may hold the last reference, so the pointer is not to be used after this
    // line.
    std::erase_if(m_constraints, [constraint](const auto& c) { return c.get() == constraint; });
}

} // namespace platform::ui
