/*
 * Shows the quick-description window beside a given view, counts down to an automatic dismissal
 * and animates the window in and out. showRelativeToRect places the window and springs it open;
 * when that ends, the count-down starts unless the user has already been active. Saving,
 * cancelling, losing key status and running out of time all meet in dismissWindow, which starts a
 * swell followed by a shrink; popOut then closes the window and tells the delegate. m_dismissing
 * and m_closed keep this sequence from running twice, and m_activitySeen keeps the count-down from
 * starting after activity.
 */
#include "statusitem/QuickDescriptionWindowController.h"

#include "core/QLRLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "toolkit/StringExtensions.h"

#include <QRegularExpression>

#include <cmath>

namespace quillory {

using platform::foundation::Clock;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::layers::AnimatableProperty;
using platform::layers::AnimatableValue;
using platform::layers::Animation;
using platform::layers::SpringAnimation;
namespace ui = platform::ui;

namespace {

const QString springName = QStringLiteral("QuickDescriptionPOP");
const QString popInKey = QStringLiteral("key");

// Borderless, yet it takes typing: the description field is its first responder.
class QuickDescriptionWindow final : public ui::Window {
public:
    explicit QuickDescriptionWindow(const Rect& frame) : Window(frame, ui::WindowStyle::borderless) {}
    bool canBecomeKeyWindow() const override { return true; }
};

} // namespace

QuickDescriptionWindowController::QuickDescriptionWindowController(std::unique_ptr<QuickDescriptionContent> content)
    : m_content(std::move(content))
    , m_date(Clock::current().now())
{
    ui::View& view = m_content->viewController().view();
    // The window takes its size from the content view, so the view is loaded and measured before
    // takeView hands it over.
    m_window = std::make_unique<QuickDescriptionWindow>(Rect(Point(), view.frame().size));
    m_window->setLevel(ui::WindowLevel::keepAbove);
    m_window->setOpaque(false);
    m_window->setBackgroundColor(platform::graphics::Color::clear());
    m_window->setIdentifier(accessibilityIdentifier);
    m_window->setContentView(m_content->viewController().takeView());
    m_content->setWindowController(this);
    // Only this window's own loss of key status ends it.
    m_resignKeyToken = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::WindowNotification::didResignKey, m_window.get(), [this](auto&) { quickDescriptionDidDismiss(); });
    // A new size needs a new position, but only after showRelativeToRect has recorded what to
    // stand beside.
    m_resizeToken = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::WindowNotification::didResize, m_window.get(), [this](auto&) {
            if (m_positioningView && m_positioningRect)
                place();
        });
}

// The order matters. Guarded callbacks and observers go first, so that nothing below, such as
// ordering out a key window, can call back into a half-destroyed object. The content then loses
// its pointer to this controller before its view is touched. A window that popOut has already
// ordered out is not visible, so the content is not told twice that it is disappearing.
QuickDescriptionWindowController::~QuickDescriptionWindowController()
{
    revokeWeakHandles();
    m_resignKeyToken.remove();
    m_resizeToken.remove();
    stopCountdown();
    m_content->setWindowController(nullptr);
    if (m_window->isVisible())
        m_content->viewController().viewDisappearing();
    if (ui::View* view = m_window->contentView())
        view->layer().removeAllAnimations();
    // The content controller gets its view back before the window goes.
    m_content->viewController().setView(m_window->takeContentView());
    m_window->orderOut();
}

void QuickDescriptionWindowController::showRelativeToRect(const Rect& rect, ui::View& view)
{
    QLR_LOG(QString());
    m_positioningRect = rect;
    m_positioningView = &view;
    m_content->setDate(m_date);
    ui::View* contentView = m_window->contentView();
    // The content stays transparent while the window is placed and mapped; presentWindow makes it
    // visible as the spring starts from scale 0.
    contentView->layer().setOpacity(0);
    // Placed before it is mapped: some window managers (XWayland's) take a window's place
    // only from its first map and ignore later moves.
    place();
    m_window->makeKeyAndOrderFront();
    m_content->focusDescriptionField();
    m_content->viewController().viewAppearing();
    place();
    m_poppingIn = true;
    // The callback is guarded because the controller may be gone before the spring ends.
    presentWindow(platform::foundation::guarded(this, [this] {
        m_poppingIn = false;
        // Typing or pointing during the pop-in already meant "keep the window".
        if (!m_activitySeen && !m_dismissing)
            startCountdown();
    }));
    // Shows the first number during the pop-in, before the count-down runs. An interval of 10
    // gives "(9)", the same as the first tick, where about 9.9 seconds remain and the fraction is
    // cut off.
    m_content->setSaveButtonTitle(m_content->saveButtonTitle() + QStringLiteral(" (")
                                  + QString::number(int(std::trunc(m_interval)) - 1) + QLatin1Char(')'));
}

// The rectangle is converted to screen coordinates anew on each call, so the view's current
// position counts. If the view is gone or in no window, the window stays where it is.
void QuickDescriptionWindowController::place()
{
    ui::View* view = m_positioningView.get();
    if (!view || !view->isInWindow() || !m_positioningRect)
        return;
    const Rect s = view->convertRectToScreen(*m_positioningRect);
    // Under the item at the top of the screen, toward the inside at any other edge, and
    // always within the work area.
    const auto screen = ui::Screens::holding(s);
    m_window->setFrame(ui::Screens::placeAwayFromEdge(s, m_window->frame().size, ui::Screens::edgeFor(s),
                                                      screen ? screen->visibleFrame : Rect()));
}

// Each spring reports to reachedTarget, which tells them apart by the key they were added under. A
// from value sets the starting scale.
void QuickDescriptionWindowController::springScale(double target, std::optional<double> from, const QString& key,
                                                   std::function<void(Animation&, bool)> completion)
{
    platform::layers::Layer& layer = m_window->contentView()->layer();
    auto scale = SpringAnimation::make(AnimatableProperty::Scale);
    scale->setBounciness(springBounciness);
    scale->setSpeed(springSpeed);
    if (from)
        scale->setFromValue(AnimatableValue(*from, *from));
    scale->setToValue(AnimatableValue(target, target));
    scale->setReachedTarget(platform::foundation::guarded(this, [this](Animation& animation) { reachedTarget(animation); }));
    if (completion)
        scale->setCompletion(std::move(completion));
    // The content view's layout puts the anchor at its centre, so the scale alone keeps
    // the centre in place; no translation is added.
    layer.addAnimation(scale, key);
}

// The completion runs whether or not the spring finished, as its flag is ignored. Without a
// content view it does not run at all.
void QuickDescriptionWindowController::presentWindow(std::function<void()> completion)
{
    ui::View* view = m_window->contentView();
    if (!view)
        return;
    view->layer().setOpacity(1);
    springScale(1.0, 0.0, popInKey, [completion = std::move(completion)](Animation&, bool) {
        if (completion)
            completion();
    });
}

void QuickDescriptionWindowController::startCountdown()
{
    m_countdownDate = Clock::current().now().addMSecs(qint64(m_interval * 1000));
    m_tick = platform::foundation::Timer::repeating(0.1, [this](platform::foundation::Timer&) {
        automaticDismissCountdownUpdateAction();
    });
}

void QuickDescriptionWindowController::stopCountdown()
{
    // A timer may be destroyed inside its own tick.
    m_tick.reset();
    m_countdownDate.reset();
}

// Cuts the title at the first blank followed by a number in brackets, so "Close (7)" becomes
// "Close". The minus sign is allowed because an interval below 1 makes the first suffix "(-1)".
QString QuickDescriptionWindowController::titleWithoutSuffix() const
{
    static const QRegularExpression suffix(QStringLiteral("\\s\\(-?\\d+\\)"));
    QString title = m_content->saveButtonTitle();
    const auto match = suffix.match(title);
    if (match.hasMatch())
        title.truncate(match.capturedStart());
    return title;
}

void QuickDescriptionWindowController::automaticDismissCountdownUpdateAction()
{
    if (!m_countdownDate)
        return;
    // The number is cut, not rounded: 3.9 seconds show as 3, and 0 stays up for the last second.
    // Dismissal comes once the remainder is negative.
    const double remaining = Clock::current().now().msecsTo(*m_countdownDate) / 1000.0;
    if (remaining < 0) {
        stopCountdown();
        dismissWindow(nullptr);
        return;
    }
    // The old suffix is removed first; otherwise each tick would add another one.
    m_content->setSaveButtonTitle(titleWithoutSuffix() + QStringLiteral(" (") + QString::number(int(remaining))
                                  + QLatin1Char(')'));
}

void QuickDescriptionWindowController::dismissWindow(std::function<void()> completion)
{
    // One dismissal per window: a second request (the window resigning key as it is
    // ordered out, the count-down running out) changes nothing.
    if (m_dismissing || m_closed)
        return;
    stopCountdown();
    if (m_delegate)
        m_delegate->quickDescriptionWillDismiss(*this);
    ui::View* view = m_window->contentView();
    if (!view)
        return;
    m_dismissing = true;
    m_popOutCompletion = std::move(completion);
    // Starting from the scale on screen avoids a jump when the dismissal interrupts the pop-in: a
    // window at 0.6 swells from there to 1.1. The completion is stored above because the shrink
    // that needs it starts later, in reachedTarget.
    const double current = view->layer().presentation().scale.x;
    springScale(1.1, current, kLayerPopIn, nullptr);
}

// Chains the two dismissal springs. When the swell under kLayerPopIn arrives, it is removed and
// the shrink to 0 starts under kLayerPopOut; when that one arrives, removing it triggers its
// completion and so popOut. Acting on arrival means neither spring is left to bounce around its
// target. A spring under any other key is ignored.
void QuickDescriptionWindowController::reachedTarget(Animation& animation)
{
    platform::layers::Layer& layer = m_window->contentView()->layer();
    if (layer.animation(kLayerPopOut).get() == &animation) {
        layer.removeAnimation(kLayerPopOut); // runs the pop-out
        return;
    }
    if (layer.animation(kLayerPopIn).get() == &animation) {
        const double current = layer.presentation().scale.x;
        layer.removeAnimation(kLayerPopIn);
        springScale(0.0, current, kLayerPopOut,
                    platform::foundation::guarded(this, [this](Animation&, bool) { popOut(m_popOutCompletion); }));
    }
}

// m_closed is set before anything else, so calls that come back in from the completion or the
// delegate find the window closed. The delegate is called last because no member may be touched
// once it has released this controller.
void QuickDescriptionWindowController::popOut(std::function<void()> completion)
{
    if (m_closed)
        return;
    m_closed = true;
    if (completion)
        completion();
    m_content->clearDescription();
    if (m_window->isVisible()) {
        m_resignKeyToken.remove(); // ordering out is not the user leaving
        m_window->orderOut();
        m_content->viewController().viewDisappearing();
        if (m_delegate)
            m_delegate->quickDescriptionDidDismiss(*this); // may release this controller
    }
}

// The delegate receives the text before the dismissal begins. The check above it prevents a second
// save while the window is animating out, for instance from Return pressed again.
void QuickDescriptionWindowController::quickDescriptionDidSaveDescription(const QString& text)
{
    QLR_LOG(QString());
    if (m_dismissing || m_closed)
        return;
    if (m_delegate)
        m_delegate->quickDescriptionDidSaveDescription(*this, text);
    dismissWindow(nullptr);
}

// Text in the field is not passed on here, unlike in quickDescriptionDidDismiss.
void QuickDescriptionWindowController::quickDescriptionDidCancelReminder()
{
    QLR_LOG(QString());
    if (m_dismissing || m_closed)
        return;
    if (m_delegate)
        m_delegate->quickDescriptionDidCancelReminder(*this);
    dismissWindow(nullptr);
}

// Reached by pressing the button with a blank field and by the window losing key status. In the
// second case the field may hold text, which is saved, so clicking elsewhere does not discard it.
void QuickDescriptionWindowController::quickDescriptionDidDismiss()
{
    QLR_LOG(QString());
    if (m_dismissing || m_closed)
        return;
    const QString text = m_content->descriptionText();
    if (!isBlank(text) && m_delegate)
        m_delegate->quickDescriptionDidSaveDescription(*this, text);
    dismissWindow(nullptr);
}

// The flag covers activity during the pop-in, when there is no count-down to stop yet: the
// pop-in's callback reads it and leaves the count-down off. From then on the window stays until
// the user ends it.
void QuickDescriptionWindowController::quickDescriptionDidShowActivity()
{
    QLR_LOG(QString());
    m_activitySeen = true;
    stopCountdown();
    m_content->setSaveButtonTitle(titleWithoutSuffix());
}

} // namespace quillory
