/*
 * Shows a controller's view in a transparent borderless window, with an arrow drawn toward an
 * anchor rectangle. showRelativeToRect() stores the anchor in screen space and place() turns it
 * into a window frame. arrowTip() works from that frame, and both the drawing and layoutContent()
 * rely on it, so the frame has to be set first. m_shown ties together showing, closing, the fades
 * and the loss of key status. The content view stays hosted from the first show until destruction.
 */
#include "platform/ui/Popover.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform::ui {

using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

constexpr double fadeDuration = 0.2;
const QString fadeKey = QStringLiteral("popoverFade");

// A popover takes typing (the list's description fields) although it has no title bar.
// Keys nobody else takes go to the controller it shows.
class PopoverWindow final : public Window {
public:
    explicit PopoverWindow(ViewController& content) : Window(Rect(0, 0, 320, 126), WindowStyle::borderless), m_content(content) {}
    bool canBecomeKeyWindow() const override { return true; }
    ViewController* keyViewController() const override { return &m_content; }

private:
    ViewController& m_content;
};

bool isVertical(PopoverEdge edge) { return edge == PopoverEdge::Below || edge == PopoverEdge::Above; }

} // namespace

// The background with its arrow, drawn in the popover's colour under the content.
class PopoverFrameView final : public View {
public:
    explicit PopoverFrameView(Popover& owner) : m_owner(owner) {}
    void draw(graphics::DrawingContext& context, const Rect& dirtyRect) override
    {
        View::draw(context, dirtyRect);
        const Rect b = bounds();
        const double r = m_owner.cornerRadius();
        const Point tip = m_owner.arrowTip();
        QPainterPath body;
        Rect box = b;
        // Cuts the arrow's strip off the bounds. With y growing upwards, Below has the strip at
        // the top, so only the height shrinks; Above has it at the bottom, so the box also moves
        // up.
        switch (m_edge) {
        case PopoverEdge::Below:
            box.size.height -= Popover::arrowLength;
            break;
        case PopoverEdge::Above:
            box.size.height -= Popover::arrowLength;
            box.origin.y += Popover::arrowLength;
            break;
        case PopoverEdge::Left:
        case PopoverEdge::Right:
            box.size.width -= Popover::arrowLength;
            // The tip's side decides here, not m_edge, because place() may have put the window on
            // the other side of the anchor.
            if (tip.x < b.midX())
                box.origin.x += Popover::arrowLength;
            break;
        }
        body.addRoundedRect(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), r, r);
        QPainterPath arrow;
        const double half = Popover::arrowWidth / 2;
        if (m_edge == PopoverEdge::Below) {
            arrow.moveTo(tip.x - half, box.maxY());
            arrow.lineTo(tip.x, tip.y);
            arrow.lineTo(tip.x + half, box.maxY());
        } else if (m_edge == PopoverEdge::Above) {
            arrow.moveTo(tip.x - half, box.minY());
            arrow.lineTo(tip.x, tip.y);
            arrow.lineTo(tip.x + half, box.minY());
        } else {
            const double baseX = tip.x > b.midX() ? box.maxX() : box.minX();
            arrow.moveTo(baseX, tip.y - half);
            arrow.lineTo(tip.x, tip.y);
            arrow.lineTo(baseX, tip.y + half);
        }
        arrow.closeSubpath();
        // One united outline keeps the border from running across the arrow's base.
        const QPainterPath shape = body.united(arrow);
        const graphics::Path path = graphics::Path::fromQPainterPath(shape);
        context.fill(path, m_owner.color());
        if (m_owner.borderWidth() > 0)
            context.stroke(path, graphics::Color(1, 1, 1, 0.15), m_owner.borderWidth());
    }

    void setEdge(PopoverEdge edge) { m_edge = edge; }

private:
    Popover& m_owner;
    PopoverEdge m_edge = PopoverEdge::Below;
};

PopoverEdge popoverEdgeAwayFrom(ScreenEdge edge)
{
    switch (edge) {
    case ScreenEdge::Top:
        return PopoverEdge::Below;
    case ScreenEdge::Bottom:
        return PopoverEdge::Above;
    case ScreenEdge::Left:
        return PopoverEdge::Right;
    case ScreenEdge::Right:
        return PopoverEdge::Left;
    }
    return PopoverEdge::Below;
}

Popover::Popover(ViewController& contentViewController)
    : m_content(contentViewController)
    , m_window(std::make_unique<PopoverWindow>(contentViewController))
{
    // The window itself paints nothing, so only the shape drawn by the frame view is seen.
    m_window->setOpaque(false);
    m_window->setBackgroundColor(graphics::Color::clear());
    m_window->setHasShadow(false);
    m_window->setLevel(WindowLevel::keepAbove);
    m_window->setCollectionBehavior(WindowCollectionBehavior::canJoinAllSpaces | WindowCollectionBehavior::transient);
    auto frame = std::make_unique<PopoverFrameView>(*this);
    // Kept as a plain pointer before ownership moves to the window.
    m_frameView = frame.get();
    m_window->setContentView(std::move(frame));
    m_resignKeyToken = foundation::NotificationCenter::defaultCenter().addObserver(
        WindowNotification::didResignKey, m_window.get(), [this](const foundation::Notification&) {
            if (m_closesOnResignKey)
                close();
        });
}

Popover::~Popover()
{
    // Weak handles and the observer go first. A fade-out's completion, or the loss of key status
    // that orderOut() can cause, must not call into a popover being destroyed.
    revokeWeakHandles();
    m_resignKeyToken.remove();
    // After a close() the controller has already been told, so this covers only a popover
    // destroyed while open.
    if (m_shown)
        m_content.viewDisappearing();
    // The controller gets its view back.
    if (m_hostedView)
        m_content.setView(m_hostedView->removeFromSuperview());
    m_window->orderOut();
}

void Popover::setContentSize(Size size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // While hidden the size is only stored; the next show places the window with it.
    if (m_shown)
        place();
}

void Popover::setBorderWidth(double width)
{
    m_borderWidth = width;
    m_frameView->setNeedsDisplay();
}

void Popover::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    m_frameView->setNeedsDisplay();
}

void Popover::setColor(const graphics::Color& color)
{
    m_color = color;
    m_frameView->setNeedsDisplay();
}

Point Popover::arrowTip() const
{
    const Rect frame = m_window->frame();
    if (isVertical(m_edge)) {
        // The closest the tip may come to a corner, so that the arrow's base stays off the
        // rounding. With the default radius this is 4 + 11 = 15, and in a 320 wide window the tip
        // stays within 15 to 305: an anchor centred at 310 gets 305.
        const double minX = m_cornerRadius + arrowWidth / 2;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // doesn't allow; a very narrow window pins the tip at minX.
        const double x = std::clamp(m_anchorOnScreen.midX() - frame.minX(), minX, std::max(minX, frame.width() - minX));
        return {x, m_edge == PopoverEdge::Below ? frame.height() : 0.0};
    }
    const double minY = m_cornerRadius + arrowWidth / 2;
    const double y = std::clamp(m_anchorOnScreen.midY() - frame.minY(), minY, std::max(minY, frame.height() - minY));
    // Read from the actual frame, since the preferred side may have been swapped. The half point
    // absorbs rounding.
    const bool pointsRight = frame.maxX() <= m_anchorOnScreen.minX() + 0.5;
    return {pointsRight ? frame.width() : 0.0, y};
}

void Popover::showRelativeToRect(const Rect& rect, const View& positioningView, PopoverEdge edge)
{
    m_edge = edge;
    m_frameView->setEdge(edge);
    // Converted once: if the positioning view moves later, the popover stays put until it is shown
    // again.
    m_anchorOnScreen = positioningView.convertRectToScreen(rect);
    if (!m_hostedView) {
        m_hostedView = &m_frameView->addSubview(m_content.takeView());
    }
    // Placed before the controller hears viewAppearing(), so its view already has its frame.
    place();
    const bool wasShown = m_shown;
    // Set before the old fade is removed below, so a completion from an interrupted close finds
    // the popover shown and leaves the window up.
    m_shown = true;
    if (!wasShown) {
        m_content.viewAppearing();
        layers::Layer& layer = m_frameView->layer();
        layer.removeAnimation(fadeKey);
        if (m_animates) {
            layer.setOpacity(0);
            auto fade = layers::BasicAnimation::make(layers::AnimatableProperty::Opacity);
            fade->setFromValue(0.0);
            fade->setToValue(1.0);
            fade->setDuration(fadeDuration);
            fade->setTimingFunction(layers::TimingFunction::easeOut());
            layer.addAnimation(fade, fadeKey);
        } else {
            layer.setOpacity(1);
        }
    }
    m_window->makeKeyAndOrderFront();
}

void Popover::place()
{
    // The default 320 by 115 content gives a 320 by 126 window for a vertical edge and 331 by 115
    // for a sideways one.
    Size windowSize = m_contentSize;
    if (isVertical(m_edge))
        windowSize.height += arrowLength;
    else
        windowSize.width += arrowLength;
    const auto screen = Screens::holding(m_anchorOnScreen);
    const Rect area = screen ? screen->visibleFrame : Rect();
    Rect frame;
    switch (m_edge) {
    case PopoverEdge::Below:
        // Hanging below the anchor is the same placement as a window under a bar at the top, hence
        // the opposite edge names throughout this switch.
        frame = Screens::placeAwayFromEdge(m_anchorOnScreen, windowSize, ScreenEdge::Top, area);
        break;
    case PopoverEdge::Above:
        frame = Screens::placeAwayFromEdge(m_anchorOnScreen, windowSize, ScreenEdge::Bottom, area);
        break;
    case PopoverEdge::Left:
    case PopoverEdge::Right: {
        // The preferred side, else the other one when the screen ends first.
        const bool left = m_edge == PopoverEdge::Left;
        // The empty area turns off clamping. A clamped frame would slide over the anchor and hide
        // the fact that there is no room.
        frame = Screens::placeAwayFromEdge(m_anchorOnScreen, windowSize, left ? ScreenEdge::Right : ScreenEdge::Left,
                                           Rect());
        const Rect bounds = screen ? screen->frame : Rect();
        if (!bounds.isEmpty()) {
            // With an anchor from x = 200 to 240 on a screen starting at 0, a 331 wide window on
            // the left would start at -131, so it moves to 240.
            if (left && frame.minX() < bounds.minX())
                frame.origin.x = m_anchorOnScreen.maxX();
            else if (!left && frame.maxX() > bounds.maxX())
                frame.origin.x = m_anchorOnScreen.minX() - windowSize.width;
        }
        // Only the height is kept to the work area; a window taller than it starts at the area's
        // bottom.
        if (!area.isEmpty())
            frame.origin.y = std::clamp(frame.origin.y, area.minY(), std::max(area.minY(), area.maxY() - windowSize.height));
        break;
    }
    }
    m_window->setFrame(frame);
    m_frameView->setFrame(Rect(0, 0, frame.width(), frame.height()));
    layoutContent();
    m_frameView->setNeedsDisplay();
}

void Popover::layoutContent()
{
    if (!m_hostedView)
        return;
    Rect content(0, 0, m_contentSize.width, m_contentSize.height);
    // A tip at x = 0 means the arrow is on the left, so the content starts beyond it. With the
    // arrow on the right or on top, the content stays at the origin.
    if (!isVertical(m_edge) && arrowTip().x < 1)
        content.origin.x = arrowLength;
    else if (m_edge == PopoverEdge::Above)
        content.origin.y = arrowLength;
    m_hostedView->setFrame(content);
    // The content's own corners follow the popover's.
    m_hostedView->layer().setCornerRadius(m_cornerRadius);
    // Without masking, the content would paint over the rounded corners.
    m_hostedView->layer().setMasksToBounds(true);
}

void Popover::close()
{
    if (!m_shown)
        return;
    // Cleared before anything else, so that a nested close(), such as one from losing key status
    // in orderOut(), returns at once and viewDisappearing() is sent once.
    m_shown = false;
    m_content.viewDisappearing();
    layers::Layer& layer = m_frameView->layer();
    layer.removeAnimation(fadeKey);
    if (!m_animates) {
        m_window->orderOut();
        return;
    }
    auto fade = layers::BasicAnimation::make(layers::AnimatableProperty::Opacity);
    fade->setToValue(0.0);
    fade->setDuration(fadeDuration);
    fade->setTimingFunction(layers::TimingFunction::easeIn());
    // The window stays on screen until the fade ends, although isShown() is already false.
    fade->setCompletion(foundation::guarded(this, [this](layers::Animation&, bool) {
        if (!m_shown) // else shown again meanwhile
            m_window->orderOut();
    }));
    layer.addAnimation(fade, fadeKey);
}

} // namespace platform::ui
