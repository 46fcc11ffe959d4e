/*
 * Drives one drag from the status item, from press to release. didMouseDown fixes the press point,
 * the bar's edge and the grab offset; each didMouseDragged then moves the oval, the line and the
 * popover and computes a new date from the distance. A release and a cancel both end in
 * forceMouseUp, which slides the oval home, pops it out and only then calls the completion
 * handler. m_mouseDownUpCounter tells whether a press is open, and m_cancelTimer and
 * m_deliveryDate hold the outcome.
 */
#include "statusitem/PanelViewController.h"

#include "core/DefaultsManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pointer.h"
#include "statusitem/DraggedViewAnimations.h"
#include "statusitem/LineLayerAnimation.h"
#include "statusitem/MainScreen.h"
#include "statusitem/MenubarIconController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemLog.h"
#include "statusitem/TimeMachine.h"
#include "statusitem/TimePopoverView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "toolkit/QuilloryAppearance.h"

#include <algorithm>

namespace quillory {

using namespace platform::graphics;
using namespace platform::layers;
using platform::foundation::Clock;
using platform::ui::KeyEvent;
using platform::ui::Modifier;
using platform::ui::MouseEvent;
using platform::ui::View;
using platform::ui::Window;

namespace {
constexpr const char* kType = "PanelViewController";
Point pointerLocation() { return platform::ui::Pointer::current().location(); }
} // namespace

PanelViewController::PanelViewController(QuilloryStatusItemView& statusItemView)
    : m_statusItemView(statusItemView)
    , m_whiteMenuBarIcon(std::make_unique<MenubarIconController>())
    , m_lineLayer(ShapeLayer::make())
    , m_lineLayerAnimation(std::make_unique<LineLayerAnimation>())
    , m_timerDisplayViewController(std::make_unique<TimerDisplayViewController>())
    , m_timeMachine(std::make_unique<TimeMachine>())
{
    auto oval = std::make_unique<View>(Rect(0, 0, 22, 22));
    oval->setLayer(Layer::make());
    oval->layer().setCornerRadius(11);
    oval->layer().setBackgroundColor(Color::clear());
    oval->layer().setMasksToBounds(false);
    Shadow shadow;
    shadow.opacity = 0.2;
    oval->layer().setShadow(shadow);
    oval->layer().setShouldRasterize(true); // follows the pointer, drawn once
    oval->setHitTestingEnabled(false);
    oval->setIdentifier(QStringLiteral("draggedView"));
    m_draggedView = oval.get();
    // The view is owned here until viewDidLoad moves it into the root view. m_draggedView points
    // to the same object throughout, so draggedView() works before the panel's view is loaded.
    m_pendingDraggedView = std::move(oval);

    m_lineLayer->setLineWidth(2.0);
    m_lineLayer->setLineCap(LineCap::Round);
    m_lineLayer->setFillColor(std::nullopt);
    m_lineLayer->setName(QStringLiteral("lineLayer"));
    Shadow lineShadow;
    lineShadow.opacity = 0.5;
    m_lineLayer->setShadow(lineShadow);

    m_timerDisplayViewController->view();
}

PanelViewController::~PanelViewController()
{
    // Comes first, so that guarded callbacks still waiting find the controller gone before its
    // members are torn down.
    revokeWeakHandles();
    m_lineLayerAnimation->stopDisplayLink();
}

View& PanelViewController::draggedView() { return *m_draggedView; }

Layer& PanelViewController::backgroundOvalLayer()
{
    if (!m_backgroundOvalLayer) {
        m_backgroundOvalLayer = Layer::make();
        m_backgroundOvalLayer->setFrame(m_draggedView->bounds());
        m_backgroundOvalLayer->setCornerRadius(m_draggedView->bounds().width() / 2);
        m_backgroundOvalLayer->setName(QStringLiteral("backgroundOval"));
    }
    return *m_backgroundOvalLayer;
}

DraggedViewAnimations& PanelViewController::draggedViewAnimations()
{
    // DraggedViewAnimations stores the layer's width as its maximum when it is built, so
    // backgroundOvalLayer() must already give the oval its full 22 points, as it does on first
    // use.
    if (!m_draggedViewAnimations)
        m_draggedViewAnimations = std::make_unique<DraggedViewAnimations>(backgroundOvalLayer(), *m_whiteMenuBarIcon);
    return *m_draggedViewAnimations;
}

TimePopoverView& PanelViewController::timerDisplayPopover()
{
    if (!m_timerDisplayPopover) {
        // The popover needs the content both as a reference and as a subview, so the reference is
        // fetched before takeView() gives up ownership. The root view then owns the popover, and
        // m_timerDisplayPopover only points to it.
        View& content = m_timerDisplayViewController->view();
        auto popover = std::make_unique<TimePopoverView>(content);
        popover->setIdentifier(QStringLiteral("timerDisplayPopover"));
        popover->addSubview(m_timerDisplayViewController->takeView());
        m_timerDisplayPopover = &view().addSubview(std::move(popover));
    }
    return *m_timerDisplayPopover;
}

void PanelViewController::loadView()
{
    // The size is left at zero because window() fits the view to the main screen later.
    auto root = std::make_unique<View>(Rect(0, 0, 0, 0));
    root->setIdentifier(QStringLiteral("PanelView"));
    setView(std::move(root));
}

void PanelViewController::viewDidLoad()
{
    logCall(kType, QStringLiteral("viewDidLoad()"));
    ViewController::viewDidLoad();
    View& root = view();
    root.setLayer(Layer::make());
    root.layer().setBackgroundColor(Color::clear());
    root.addSubview(std::move(m_pendingDraggedView));
    m_draggedView->layer().addSublayer(backgroundOvalLayer().shared());
    Layer& icon = m_whiteMenuBarIcon->menuBarLayer();
    // A 16-point icon inset by 3 sits in the middle of the 22-point oval: 3 + 16 + 3.
    icon.setFrame(Rect(3, 3, 16, 16));
    m_draggedView->layer().addSublayer(icon.shared());
    root.layer().addSublayer(m_lineLayer);
    // Puts the line behind the dragged view, so its end at the oval's centre is covered by the
    // oval.
    root.layer().insertSublayerBelow(m_lineLayer, &m_draggedView->layer());
    m_lineLayer->setHidden(true);
    updateAppearance();
    m_themeObservation = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        AppleInterface::localNotification, nullptr, [this](const auto&) { updateAppearance(); });
}

void PanelViewController::viewDidAppear()
{
    logCall(kType, QStringLiteral("viewDidAppear()"));
    ViewController::viewDidAppear();
    m_oldMenuBarIconRect = statusItemRectInWindow();
    observeStatusItemWindow();
    if (Window* w = window()) {
        w->makeKeyWindow();
        w->makeFirstResponder(this);
    }
}

void PanelViewController::viewDidDisappear()
{
    logCall(kType, QStringLiteral("viewDidDisappear()"));
    ViewController::viewDidDisappear();
}

// One observation of the status item's current window; a new one only when the window
// changed, so showing the panel again and again adds nothing.
void PanelViewController::observeStatusItemWindow()
{
    Window* statusWindow = m_statusItemView.window();
    if (statusWindow == m_observedWindow && m_windowMoveObservation.isActive())
        return;
    m_windowMoveObservation.remove();
    m_observedWindow = statusWindow;
    if (!statusWindow)
        return;
    m_windowMoveObservation = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        platform::ui::WindowNotification::didMove, statusWindow, [this](const auto&) { updateLineLayerEnd(); });
}

Window* PanelViewController::window()
{
    Window* w = view().window();
    // This getter also resizes the window and the view. It runs on every redraw of the line,
    // through statusItemRectInWindow(), so frames are set only when they differ. Without a main
    // screen both keep their present size.
    if (auto screen = MainScreen::frame()) {
        if (w && w->frame() != *screen)
            w->setFrame(*screen);
        const Rect viewFrame(0, 0, screen->width(), screen->height());
        if (view().frame() != viewFrame)
            view().setFrame(viewFrame);
    }
    return w;
}

Rect PanelViewController::statusItemRectInWindow()
{
    const Rect onScreen = m_statusItemView.convertRectToScreen(m_statusItemView.bounds());
    if (Window* w = window())
        return w->convertRectFromScreen(onScreen);
    // With no window the main screen's origin is subtracted by hand, which gives the same
    // coordinates because the panel covers that screen. For a screen starting at x 1920, an item
    // at x 2500 comes out at 580.
    const Point origin = MainScreen::frame() ? MainScreen::frame()->origin : Point();
    return onScreen.offsetBy(-origin.x, -origin.y);
}

Point PanelViewController::statusItemPointInWindowForLineLayerStartPoint()
{
    // Seven points from the item's centre toward the bar's edge of the screen.
    const Rect r = statusItemRectInWindow();
    const Point centre(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
    switch (m_edge) {
    case platform::ui::ScreenEdge::Top:
        return centre + Point(0, 7.0);
    case platform::ui::ScreenEdge::Bottom:
        return centre + Point(0, -7.0);
    case platform::ui::ScreenEdge::Left:
        return centre + Point(-7.0, 0);
    case platform::ui::ScreenEdge::Right:
        return centre + Point(7.0, 0);
    }
    return centre + Point(0, 7.0);
}

Point PanelViewController::ovalOriginOverIcon(const Rect& icon)
{
    // On the icon's origin; in its middle when the icon is larger than the oval.
    const Size oval = draggedView().frame().size;
    // For a 22-point oval, an icon 40 wide and 22 high gives an inset of 9 across and 0 up. An
    // icon 18 wide would give -2, which max() turns into 0, so the oval keeps the icon's origin.
    return icon.origin + Point(std::max(0.0, (icon.width() - oval.width) / 2), std::max(0.0, (icon.height() - oval.height) / 2));
}

double PanelViewController::distanceAwayFromBar(Point from, Point to, platform::ui::ScreenEdge edge)
{
    // Only the axis across the bar counts; movement along the bar adds nothing. At a top bar,
    // where y grows upward, a press at y 890 and a pointer at y 800 give 90, and a pointer at y
    // 900 gives -10.
    switch (edge) {
    case platform::ui::ScreenEdge::Top:
        return from.y - to.y;
    case platform::ui::ScreenEdge::Bottom:
        return to.y - from.y;
    case platform::ui::ScreenEdge::Left:
        return to.x - from.x;
    case platform::ui::ScreenEdge::Right:
        return from.x - to.x;
    }
    return from.y - to.y;
}

void PanelViewController::updateAppearance()
{
    logCall(kType, QStringLiteral("updateAppearance()"));
    auto& appearance = QuilloryAppearance::sharedInstance();
    const Color text = appearance.textColor();
    m_lineLayer->setStrokeColor(text);
    // The oval takes the text colour and the icon in it the background colour, so the two stand
    // out from each other under either appearance.
    backgroundOvalLayer().setBackgroundColor(text.withAlpha(0.9));
    m_whiteMenuBarIcon->setColor(appearance.backgroundColor());
}

void PanelViewController::showWindowAndStartDrag()
{
    logCall(kType, QStringLiteral("showWindowAndStartDrag()"));
    platform::ui::Application::shared().unhide();
    draggedViewAnimations().animateDraggingView();
}

void PanelViewController::hideWindow()
{
    if (Window* w = window())
        w->orderOut();
}

void PanelViewController::didMouseDown(const MouseEvent&)
{
    logCall(kType, QStringLiteral("didMouseDown"));
    // Opens the press. Drag events and status-item moves are ignored while this is 0, and
    // didMouseUp accepts a release only while it is 1.
    m_mouseDownUpCounter = 1;
    m_cancelDrag = false;
    m_snapToTimeInterval.reset();
    m_timerDisplayViewController->setSwapEmphasis(false);
    // Kept in screen coordinates, as pointerLocation() gives them, while the rectangles for the
    // oval and the line are in panel coordinates.
    m_mouseDownPoint = pointerLocation();
    // The bar's edge decides which way is "down" for this drag.
    m_edge = m_statusItemView.window()
                 ? platform::ui::Screens::edgeFor(m_statusItemView.convertRectToScreen(m_statusItemView.bounds()))
                 : platform::ui::ScreenEdge::Top;

    Window* statusWindow = m_statusItemView.window();
    if (!statusWindow || !statusWindow->contentView())
        return;
    // The pointer goes from screen to window to view coordinates. The 1 by 1 size only serves to
    // make a rectangle for the conversion; just its origin is used.
    const Rect inWindow = statusWindow->convertRectFromScreen(Rect(m_mouseDownPoint, Size(1, 1)));
    m_relativeMouseDownPoint = m_statusItemView.convertPointFromView(inWindow.origin, nullptr);
    // A slot larger than the oval (a thick bar): the grab offset counts from the oval
    // standing in the middle of the icon, so the oval stays under the pointer.
    const Size icon = m_statusItemView.bounds().size;
    const Size oval = draggedView().frame().size;
    if (m_relativeMouseDownPoint.x > oval.width || m_relativeMouseDownPoint.y > oval.height) {
        const Point inset(std::max(0.0, (icon.width - oval.width) / 2), std::max(0.0, (icon.height - oval.height) / 2));
        m_relativeMouseDownPoint = Point(std::clamp(m_relativeMouseDownPoint.x - inset.x, 0.0, oval.width),
                                         std::clamp(m_relativeMouseDownPoint.y - inset.y, 0.0, oval.height));
    }

    // The press point is in step with where the status item is now, even if it moved
    // while the panel was hidden.
    m_oldMenuBarIconRect = statusItemRectInWindow();
    draggedView().setFrameOrigin(ovalOriginOverIcon(m_oldMenuBarIconRect));

    // Decided anew at each press, so a changed setting takes effect with the next drag. With no
    // stroke colour the line is still laid out but not drawn.
    if (platform::foundation::Defaults::standard().boolForKey(DefaultsManager::ScreenshotMode()))
        m_lineLayer->setStrokeColor(std::nullopt);
    else
        m_lineLayer->setStrokeColor(QuilloryAppearance::sharedInstance().textColor());
}

void PanelViewController::didMouseDragged(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("didMouseDragged"));
    // After a cancel the button may still be down. forceMouseUp has set the counter to 0, so the
    // remaining drag events cannot pull the oval away from its slide home.
    if (m_mouseDownUpCounter == 0)
        return;
    // The status item is switched on by the first movement, not by the press, so a plain click
    // does not toggle it here.
    if (!m_mouseDragDidStart) {
        m_statusItemView.setToggleState(true);
        m_mouseDragDidStart = true;
    }
    updateDraggedViewAndPopover(pointerLocation());
    updateDeliveryDateFromMouseDistance();
    snapEvent(event.modifiers);
}

void PanelViewController::updateDraggedViewAndPopover(Point p)
{
    if (auto screen = MainScreen::frame())
        draggedView().setFrameOrigin(p - m_relativeMouseDownPoint - screen->origin);
    const Rect oval = draggedView().frame();
    drawLine(statusItemPointInWindowForLineLayerStartPoint(), oval.center());
    // threshold is -50, so the pointer must be more than 50 points away from the bar; exactly 50
    // still counts as cancelled. forceMouseUp applies the same test, so the popover is visible
    // just where a release would count.
    if (distanceAwayFromBar(m_mouseDownPoint, p, m_edge) > -threshold) {
        timerDisplayPopover().showRelativeToRect(oval);
        m_cancelTimer = false;
    } else {
        timerDisplayPopover().close();
        m_cancelTimer = true;
    }
}

void PanelViewController::updateDeliveryDateFromMouseDistance()
{
    // Measured in a straight line, so unlike the test for cancelling, sideways movement counts
    // too. Adding the negative threshold takes off the dead zone: 120 across and 160 down is a
    // distance of 200, which gives 150.
    const double d = m_mouseDownPoint.distanceTo(pointerLocation()) + threshold;
    QDateTime date = m_timeMachine->dateForDragDistance(d, maximumTimeInterval, m_snapToTimeInterval,
                                                        m_timeIntervalAfterWhichToSnapToAbsoluteTime);
    const Clock& clock = Clock::current();
    if (date < clock.now())
        date = clock.now();
    const QDateTime now = clock.now();
    // A date in the past or less than 60 seconds ahead is moved to 60 seconds from now; one 20
    // seconds ahead becomes 60. The popover and deliveryDate() then get the same adjusted value.
    if (now.msecsTo(date) < minimumTimeAhead * 1000)
        date = now.addSecs(qint64(minimumTimeAhead));
    m_timerDisplayViewController->setDate(date);
    m_deliveryDate = date;
}

void PanelViewController::snapEvent(platform::ui::ModifierFlags modifiers)
{
    logCall(kType, QStringLiteral("snapEvent"));
    const bool shift = modifiers.has(Modifier::Shift);
    const bool option = modifiers.has(Modifier::Option);
    // Option is tested first and so wins when both keys are held. This method only stores the
    // mode; the date follows when updateDeliveryDateFromMouseDistance next runs.
    if (option) {
        m_snapToTimeInterval = snapStep;
        m_timeIntervalAfterWhichToSnapToAbsoluteTime = 0;
        m_timerDisplayViewController->setSwapEmphasis(true);
    } else if (shift) {
        m_snapToTimeInterval = snapStep;
        m_timeIntervalAfterWhichToSnapToAbsoluteTime.reset();
    } else {
        m_snapToTimeInterval.reset();
        m_timerDisplayViewController->setSwapEmphasis(false);
    }
}

void PanelViewController::flagsChanged(const KeyEvent& event)
{
    logCall(kType, QStringLiteral("flagsChanged(with:)"));
    snapEvent(event.modifiers);
}

void PanelViewController::keyDown(const KeyEvent& event)
{
    logCall(kType, QStringLiteral("keyDown(with:)"));
    // This key is consumed even when no drag is under way; the others go on to the base class.
    if (event.keyCode() == 53) {
        cancelDragOperation();
        return;
    }
    ViewController::keyDown(event);
}

void PanelViewController::cancelDragOperation()
{
    logCall(kType, QStringLiteral("cancelDragOperation()"));
    if (!m_mouseDragDidStart)
        return;
    // Must be set before forceMouseUp, which copies it into m_cancelTimer when the pointer is far
    // enough from the bar. Otherwise a cancel at 120 points would count as a valid release.
    m_cancelDrag = true;
    forceMouseUp(nullptr, platform::foundation::guarded(this, [this] { hideWindow(); }));
}

void PanelViewController::didMouseUp(const MouseEvent& event, Completion completionHandler)
{
    logCall(kType, QStringLiteral("didMouseUp(_:completionHandler:)"));
    // Drops a release without an open press, above all the real one that follows a cancelled drag.
    // Its completion handler is then not called.
    if (m_mouseDownUpCounter != 1)
        return;
    m_mouseDownUpCounter = 0;
    forceMouseUp(&event, std::move(completionHandler));
}

void PanelViewController::forceMouseUp(const MouseEvent*, Completion completionHandler)
{
    logCall(kType, QStringLiteral("forceMouseUp(_:completionHandler:)"));
    m_mouseDownUpCounter = 0;
    timerDisplayPopover().close();
    // Decided from the pointer's place at the release. At 120 points the timer stands unless the
    // drag was cancelled; at 30 points it is cancelled either way.
    if (distanceAwayFromBar(m_mouseDownPoint, pointerLocation(), m_edge) > -threshold)
        m_cancelTimer = m_cancelDrag;
    else
        m_cancelTimer = true;

    Layer& ovalLayer = draggedView().layer();
    // Read before setFrameOrigin below moves the view, so the slide begins where the oval is seen
    // at this moment.
    const Point start = ovalLayer.presentation().position;
    const Point end = ovalOriginOverIcon(statusItemRectInWindow());
    auto slide = BasicAnimation::make(AnimatableProperty::Position);
    slide->setTimingFunction(TimingFunction::easeInEaseOut());
    slide->setFromValue(AnimatableValue(start));
    slide->setToValue(AnimatableValue(end));
    slide->setDuration(slideDuration);

    Transaction::begin();
    Transaction::setCompletion([this, alive = platform::foundation::WeakRef<PanelViewController>(this),
                                completionHandler = std::move(completionHandler)]() mutable {
        // The controller may be destroyed during the slide. Nothing is touched then, and the
        // completion handler is not called.
        if (!alive)
            return;
        m_statusItemView.setToggleState(false);
        m_lineLayer->setHidden(true);
        // The handler is passed on rather than called here, so it runs after the oval has popped
        // out as well.
        draggedViewAnimations().animateOutDraggingView(std::move(completionHandler));
        // The frame callbacks have to end along with the hiding: each one calls drawLine, which
        // would show the line again.
        m_lineLayerAnimation->stopDisplayLink();
    });
    ovalLayer.addLayerAnimation(slide, QStringLiteral("position"));
    // The view itself goes to the end point at once and the slide only covers the way there, so
    // the oval stays home when the animation is over.
    draggedView().setFrameOrigin(end);
    Transaction::commit();

    // Redraws the line on each frame of the slide, so that it shrinks with the oval. The guard
    // makes the block harmless once the controller is gone.
    m_lineLayerAnimation->startDisplayLinkWithBlock(platform::foundation::guarded(this, [this] { updateLineLayerPath(); }));
    // Lets the next drag switch the status item on again, and makes a second cancel during the
    // slide do nothing.
    m_mouseDragDidStart = false;
}

void PanelViewController::translateMenuBarIcon(Point t)
{
    logCall(kType, QStringLiteral("translateMenuBarIcon"));
    draggedView().setFrameOrigin(statusItemRectInWindow().origin + t);
    drawLine(statusItemPointInWindowForLineLayerStartPoint(), draggedView().frame().center());
    // The offset stands in for press and pointer, so m_edge must be right beforehand. At a top bar
    // (0, -80) counts as 80 points and shows the popover, while (0, -30) closes it. The due date
    // is not touched.
    if (distanceAwayFromBar(Point(), t, m_edge) > -threshold) {
        timerDisplayPopover().showRelativeToRect(draggedView().frame());
        m_cancelTimer = false;
    } else {
        timerDisplayPopover().close();
        m_cancelTimer = true;
    }
}

void PanelViewController::drawLine(Point from, Point to)
{
    // Drawing also shows the line, so whoever hides it must make sure that no further draw
    // follows.
    if (m_lineLayer->isHidden())
        m_lineLayer->setHidden(false);
    m_lineLayer->setPath(Path::line(from, to));
}

void PanelViewController::updateLineLayerPath()
{
    // During the slide the view's own frame is already at the end point; only the presentation
    // state tells where the oval appears now.
    const LayerState& shown = draggedView().layer().presentation();
    drawLine(statusItemPointInWindowForLineLayerStartPoint(), shown.frame().center());
}

void PanelViewController::updateLineLayerEnd()
{
    if (m_mouseDownUpCounter == 0)
        return;
    drawLine(statusItemPointInWindowForLineLayerStartPoint(), draggedView().frame().center());
    if (!m_oldMenuBarIconRect.isNull()) {
        const Rect r = statusItemRectInWindow();
        // The press point moves along with the status item, so the distance still counts from the
        // item. If the item goes from x 900 to 870, the press point shifts by -30 too. Storing the
        // new rectangle keeps the next move from adding the same shift again.
        m_mouseDownPoint += r.origin - m_oldMenuBarIconRect.origin;
        m_oldMenuBarIconRect = r;
    }
    updateDeliveryDateFromMouseDistance();
}

} // namespace quillory
