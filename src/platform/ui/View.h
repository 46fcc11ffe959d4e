#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"

#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class ViewController;
class Window;

enum class LayoutDirection { LeftToRight, RightToLeft };

// Intrinsic sizes use this for "no size of its own on this axis".
constexpr double noIntrinsicMetric = -1;

// Our own view. Its frame lies in the superview's coordinates, y-up (origin at the lower
// left) unless the superview is flipped. Every view has a backing layer whose sublayers
// are the subviews' layers, in order, so a view's transform and opacity carry its whole
// subtree; a layer added to the view's layer after its subviews lies above them.
//
// Events reach a view through the window's one handling step (hit-testing, y-up
// conversion); the hooks see the window's y-up location, which `convertPointFromView`
// (nullptr = window) brings into the view.
class View : public Responder {
public:
    explicit View(const graphics::Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry
    graphics::Rect frame() const { return m_frame; }
    virtual void setFrame(const graphics::Rect& frame);
    void setFrameOrigin(graphics::Point origin);
    void setFrameSize(graphics::Size size);
    graphics::Rect bounds() const { return {m_boundsOrigin, m_frame.size}; }
    void setBoundsOrigin(graphics::Point origin);
    virtual bool isFlipped() const { return false; }

    // Tree
    View* superview() const { return m_superview; }
    const std::vector<std::unique_ptr<View>>& subviews() const { return m_subviews; }
    // Adopts `view` on top of the others and returns it.
    template <typename T>
    T& addSubview(std::unique_ptr<T> view)
    {
        T& ref = *view;
        adoptSubview(std::unique_ptr<View>(std::move(view)), nullptr);
        return ref;
    }
    // Adopts `view` just below `sibling` (nullptr: below all).
    template <typename T>
    T& addSubviewBelow(std::unique_ptr<T> view, View* sibling)
    {
        T& ref = *view;
        adoptSubview(std::unique_ptr<View>(std::move(view)), sibling ? sibling : firstSubviewOrSelf(), true);
        return ref;
    }
    // Hands the view back to the caller; the last owner destroys it.
    std::unique_ptr<View> removeFromSuperview();
    bool isDescendantOf(const View& other) const;
    Window* window() const;
    // The window's content view and everything under it.
    bool isInWindow() const { return window() != nullptr; }

    // Responders
    Responder* nextResponder() const override;
    ViewController* viewController() const { return m_viewController; }

    // State
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    // Hidden itself or through an ancestor.
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    // Animates the alpha value on the layer (engine, frame clock); alphaValue() reads the
    // target at once. The completion hears false when another alpha animation replaced it.
    void animateAlphaValue(double alpha, double duration,
        layers::TimingFunction timing = layers::TimingFunction::easeInEaseOut(), std::function<void(bool finished)> completion = {});
    // Fades out, then hides; or shows, then fades in to the alpha value.
    void animateHidden(bool hidden, double duration, std::function<void(bool finished)> completion = {});
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QString accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(const QString& identifier) { m_accessibilityIdentifier = identifier; }
    QVariant accessibilityValue() const { return m_accessibilityValue; }
    void setAccessibilityValue(const QVariant& value) { m_accessibilityValue = value; }
    // Finds a view of this subtree by accessibility identifier, else identifier, depth first.
    View* findViewByAccessibilityIdentifier(const QString& identifier);
    // The default action of an accessibility client ("press"); false when the view has none.
    virtual bool accessibilityPerformPress() { return false; }

    // No effect on Linux; kept so views can say they take part.
    virtual bool allowsVibrancy() const { return false; }
    // Appearance for this subtree; none inherits.
    void setAppearance(std::optional<graphics::Appearance> appearance);
    std::optional<graphics::Appearance> appearance() const { return m_appearance; }
    graphics::Appearance effectiveAppearance() const;

    // Right to left: none inherits from the superview, then the application.
    void setUserInterfaceLayoutDirection(std::optional<LayoutDirection> direction);
    LayoutDirection userInterfaceLayoutDirection() const;

    // Layer
    layers::Layer& layer() const { return *m_layer; }
    layers::LayerPtr layerPtr() const { return m_layer; }
    // Replaces the backing layer; the subviews' layers move to the new one.
    void setLayer(layers::LayerPtr layer);

    // Drawing: `draw` paints into the backing layer's content in the view's own
    // coordinates (y-up unless flipped), clipped to `dirtyRect`. The base draws nothing;
    // a subclass calls it first, then draws.
    virtual void draw(graphics::DrawingContext& context, const graphics::Rect& dirtyRect);
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needsDisplay = true);
    void setNeedsDisplayInRect(const graphics::Rect& rect);
    // Lays out, then draws this view and its subtree into an image of its frame at
    // `scale` pixels per point (row 0 is the top edge, as in any QImage).
    QImage renderToImage(double scale = 1.0);

    // Hit-testing: `point` in the superview's coordinates. Returns the deepest visible
    // view under it that takes part in hit-testing, else nullptr.
    virtual View* hitTest(graphics::Point point);
    // A view that opts out is transparent to the pointer (its subviews still count).
    bool isHitTestingEnabled() const { return m_hitTestingEnabled; }
    void setHitTestingEnabled(bool enabled) { m_hitTestingEnabled = enabled; }
    // Whether `point` (in the view's own coordinates) counts as on the view.
    virtual bool containsPoint(graphics::Point point) const;

    // Tracking areas
    TrackingArea& addTrackingArea(std::unique_ptr<TrackingArea> area);
    void removeTrackingArea(const TrackingArea& area);
    const std::vector<std::unique_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    // Called after a geometry or window change; the base does nothing. Views that place
    // their areas by hand rebuild them here.
    virtual void updateTrackingAreas() {}

    // Conversions. `other` nullptr means the window (its content's y-up coordinates).
    graphics::Point convertPointToView(graphics::Point point, const View* other) const;
    graphics::Point convertPointFromView(graphics::Point point, const View* other) const;
    graphics::Rect convertRectToView(const graphics::Rect& rect, const View* other) const;
    graphics::Rect convertRectFromView(const graphics::Rect& rect, const View* other) const;
    // Screen space is y-up from the first screen's lower left; without a window the
    // window space is taken as the screen.
    graphics::Point convertPointToScreen(graphics::Point point) const;
    graphics::Point convertPointFromScreen(graphics::Point point) const;
    graphics::Rect convertRectToScreen(const graphics::Rect& rect) const;

    // Constraint layout
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    XAxisAnchor leadingAnchor() { return {this, LayoutAttribute::Leading}; }
    XAxisAnchor trailingAnchor() { return {this, LayoutAttribute::Trailing}; }
    XAxisAnchor leftAnchor() { return {this, LayoutAttribute::Left}; }
    XAxisAnchor rightAnchor() { return {this, LayoutAttribute::Right}; }
    XAxisAnchor centerXAnchor() { return {this, LayoutAttribute::CenterX}; }
    YAxisAnchor topAnchor() { return {this, LayoutAttribute::Top}; }
    YAxisAnchor bottomAnchor() { return {this, LayoutAttribute::Bottom}; }
    YAxisAnchor centerYAnchor() { return {this, LayoutAttribute::CenterY}; }
    DimensionAnchor widthAnchor() { return {this, LayoutAttribute::Width}; }
    DimensionAnchor heightAnchor() { return {this, LayoutAttribute::Height}; }
    // The active constraints that name this view.
    const std::vector<ConstraintRef>& constraints() const { return m_constraints; }

    // Width and height, or noIntrinsicMetric on an axis without one.
    virtual graphics::Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    double contentHuggingPriority(LayoutOrientation orientation) const;
    void setContentHuggingPriority(double priority, LayoutOrientation orientation);
    double contentCompressionResistancePriority(LayoutOrientation orientation) const;
    void setContentCompressionResistancePriority(double priority, LayoutOrientation orientation);

    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout(bool needsLayout = true);
    // Solves the constraints of the whole tree this view is in, if anything changed.
    void layoutSubtreeIfNeeded();
    // Called on each view, parents first, after the solver placed it.
    virtual void layout() {}
    // The smallest size the constraints allow for this view (its subtree only).
    graphics::Size fittingSize();

    // Hooks
    virtual void viewWillMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}
    virtual void didAddSubview(View& subview) { (void)subview; }
    virtual void willRemoveSubview(View& subview) { (void)subview; }

    // For the window and the renderer: the window this view is the content view of.
    struct WindowToken {
    private:
        friend class Window;
        WindowToken() = default;
    };
    void setHostWindow(WindowToken, Window* window);
    struct ControllerToken {
    private:
        friend class ViewController;
        ControllerToken() = default;
    };
    void setViewController(ControllerToken, ViewController* controller) { m_viewController = controller; }

private:
    friend class Constraint;
    friend class LayoutEngine;
    void adoptSubview(std::unique_ptr<View> view, View* sibling, bool below = false);
    View* firstSubviewOrSelf() const { return m_subviews.empty() ? nullptr : m_subviews.front().get(); }
    void syncLayerGeometry();
    void installDrawHook();
    graphics::AffineTransform transformToSuperview() const;
    graphics::Point convertPointFromSuperview(graphics::Point point) const;
    void windowChanged(Window* oldWindow, Window* newWindow);
    void geometryChanged();
    void notifyWindowOfDisplay(const graphics::Rect& rect);
    void addConstraintReference(const ConstraintRef& constraint);
    void removeConstraintReference(const Constraint* constraint);
    View* rootView();
    // From this view's coordinates to its window's (or root's) y-up coordinates.
    graphics::AffineTransform transformToRoot() const;

    graphics::Rect m_frame;
    graphics::Point m_boundsOrigin;
    View* m_superview = nullptr;
    Window* m_hostWindow = nullptr;
    ViewController* m_viewController = nullptr;
    std::vector<std::unique_ptr<View>> m_subviews;
    layers::LayerPtr m_layer;
    std::vector<std::unique_ptr<TrackingArea>> m_trackingAreas;
    std::vector<ConstraintRef> m_constraints;
    QString m_identifier;
    QString m_accessibilityIdentifier;
    QVariant m_accessibilityValue;
    std::optional<graphics::Appearance> m_appearance;
    std::optional<LayoutDirection> m_direction;
    double m_alpha = 1;
    double m_hugging[2] = {LayoutPriority::defaultLow, LayoutPriority::defaultLow};
    double m_compression[2] = {LayoutPriority::defaultHigh, LayoutPriority::defaultHigh};
    bool m_hidden = false;
    bool m_needsDisplay = false;
    bool m_needsLayout = false;
    bool m_hitTestingEnabled = true;
    bool m_translatesAutoresizingMask = true;
};

} // namespace platform::ui
