/*
 * Carries a status item gesture from press to timer. start() numbers the gesture and brings the
 * panel up, didMouseUp() keeps the result the panel settled, and complete() reports the timer,
 * opens its description window and orders the panel out unless a newer gesture has begun.
 * Description windows stay owned here until they report their dismissal, first in
 * m_quickDescription and, once replaced, in m_retired. The tutorial runs beside this under its own
 * flag.
 */
#include "statusitem/QuilloryController.h"

#include "core/QLRLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Events.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "statusitem/PanelWindowController.h"
#include "statusitem/QuickDescriptionViewController.h"

namespace quillory {

namespace {
// Added to the panel's delivery date, so a delivery at 10:00:00 gives a due date of 10:00:07.
constexpr double dueDateExtraSeconds = 7.0;
}

QuilloryController::QuilloryController(std::unique_ptr<GesturePanel> panel, QuickDescriptionFactory makeQuickDescription)
    : m_panel(std::move(panel))
    , m_makeQuickDescription(std::move(makeQuickDescription))
{
    m_simulateTimerCreationObservation = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        simulateTimerCreationNotification, nullptr, [this](const auto&) { startTutorial(); });
}

QuilloryController::QuilloryController(QuilloryStatusItemView& statusItemView)
    : QuilloryController(std::make_unique<PanelWindowController>(statusItemView), &makeQuickDescriptionWindowController)
{
}

QuilloryController::~QuilloryController()
{
    // Comes before the members are destroyed, so that a guarded release completion still held by
    // the panel cannot enter a controller that is half gone.
    revokeWeakHandles();
}

void QuilloryController::start()
{
    QLR_LOG(QString());
    // Counting up before use makes the first gesture 1 and leaves 0 to mean none. A new start
    // makes the number held by an earlier completion stale.
    m_liveGesture = ++m_gestureCounter;
    if (platform::ui::Window* window = m_panel->panelWindow())
        window->orderFront();
    m_panel->showWindowAndStartDrag();
}

void QuilloryController::didMouseDown(const platform::ui::MouseEvent& event)
{
    QLR_LOG(QString());
    m_panel->didMouseDown(event);
}

void QuilloryController::didMouseDragged(const platform::ui::MouseEvent& event)
{
    QLR_LOG(QString());
    m_panel->didMouseDragged(event);
}

void QuilloryController::didMouseUp(const platform::ui::MouseEvent& event)
{
    QLR_LOG(QString());
    // Taken at the release, not in the completion, so the time the oval needs to return does not
    // shift the timer's start.
    const QDateTime startDate = platform::foundation::Clock::current().now();
    if (m_delegate)
        m_delegate->quilloryControllerWillCreateReminder(*this);
    const unsigned gesture = m_liveGesture;
    // Asked before the release is passed on, because no completion will follow. The delegate was
    // just told to expect a timer, so it must hear that none comes.
    if (m_panel->ignoresRelease()) {
        m_panel->didMouseUp(event, {});
        if (m_delegate)
            m_delegate->quilloryControllerDidEndWithoutReminder(*this);
        return;
    }
    // Shared because the completion may run inside didMouseUp() or after this function has
    // returned. In the first case it fills the outcome in itself; in the second it finds the
    // values stored below.
    auto outcome = std::make_shared<Outcome>();
    m_panel->didMouseUp(event, platform::foundation::guarded(this, [this, gesture, startDate, outcome] {
        if (!outcome->decided) // the panel finished inside the release itself
            *outcome = {true, m_panel->deliveryDate(), m_panel->cancelTimer()};
        complete(gesture, startDate, *outcome);
    }));
    // The panel settled the result during the release: keep it now, before a new
    // press can change the panel's state.
    if (!outcome->decided)
        *outcome = {true, m_panel->deliveryDate(), m_panel->cancelTimer()};
}

void QuilloryController::complete(unsigned gesture, const QDateTime& startDate, const Outcome& outcome)
{
    if (outcome.deliveryDate && !outcome.cancelTimer) {
        const QDateTime dueDate = outcome.deliveryDate->addMSecs(qint64(dueDateExtraSeconds * 1000));
        // An earlier window still open keeps its text for its own timer, which is
        // still the newest one until the new timer is added.
        if (m_quickDescription && !m_quickDescription->isDismissing() && !m_quickDescription->isClosed())
            m_quickDescription->quickDescriptionDidDismiss();
        if (m_delegate)
            m_delegate->quilloryControllerDidCreateReminderWithTitle(*this, QString(), startDate, dueDate);
        // The factory must return a window, as the result is used at once. Delegate and date are
        // set before the window is shown.
        std::unique_ptr<QuickDescriptionWindowController> next = m_makeQuickDescription();
        next->setDelegate(this);
        next->setDate(dueDate);
        platform::ui::View& icon = m_panel->statusItemView();
        next->showRelativeToRect(icon.bounds(), icon);
        // The earlier window finishes its pop-out and reports its dismissal as usual.
        if (m_quickDescription)
            m_retired.push_back(std::move(m_quickDescription));
        // The field is tested again after the earlier dismissal above, because a window that
        // reports its end at once has already been taken out of it.
        m_quickDescription = std::move(next);
    } else if (m_delegate) {
        m_delegate->quilloryControllerDidEndWithoutReminder(*this);
    }
    // Only the latest gesture's completion takes the panel down.
    if (gesture == m_liveGesture) {
        // If gesture 2 starts while the oval of gesture 1 is returning, completion 1 compares 1
        // with 2 and leaves the panel up; completion 2 then hides it.
        m_liveGesture = 0;
        if (platform::ui::Window* window = m_panel->panelWindow())
            window->orderOut();
    }
}

QuilloryTutorialHandling* QuilloryController::quilloryTutorialHandler()
{
    if (!m_quilloryTutorialHandler && startTutorialHook) {
        if (const auto rect = m_panel->statusItemRectInWindow()) {
            m_quilloryTutorialHandler = startTutorialHook(*rect);
            if (m_quilloryTutorialHandler)
                m_quilloryTutorialHandler->setTutorialDelegate(this);
        }
    }
    return m_quilloryTutorialHandler.get();
}

void QuilloryController::startTutorial()
{
    QLR_LOG(QStringLiteral("startTutorial()"));
    const auto rect = m_panel->statusItemRectInWindow();
    if (!rect)
        return;
    if (m_tutorialPlaying) {
        QLR_LOG(QStringLiteral("a tutorial is playing; the request is ignored"));
        return;
    }
    QuilloryTutorialHandling* handler = quilloryTutorialHandler();
    if (!handler)
        return;
    handler->setStatusItemRect(*rect);
    if (!handler->hasTutorial())
        return;
    // Set before the call: a tutorial that finishes inside startTutorial() clears the flag again,
    // whereas setting it afterwards would leave it true and block later requests.
    m_tutorialPlaying = true;
    handler->startTutorial();
}

void QuilloryController::tutorialDidFinish()
{
    // Sent from inside the tutorial's own completion: the field is cleared now, the
    // handler with its window and tutorial goes on the next turn.
    m_tutorialPlaying = false;
    platform::foundation::deleteLater(std::move(m_quilloryTutorialHandler));
}

void QuilloryController::quickDescriptionDidSaveDescription(QuickDescriptionWindowController& sender,
                                                            const QString& text)
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->quickDescriptionDidSaveDescription(sender, text);
}

void QuilloryController::quickDescriptionDidCancelReminder(QuickDescriptionWindowController& sender)
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->quickDescriptionDidCancelReminder(sender);
}

void QuilloryController::quickDescriptionWillDismiss(QuickDescriptionWindowController& sender)
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->quickDescriptionWillDismiss(sender);
}

// The delegate hears first, while the sender is still alive. The sender is then looked up by
// address; one that is not held here is left alone.
void QuilloryController::quickDescriptionDidDismiss(QuickDescriptionWindowController& sender)
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->quickDescriptionDidDismiss(sender);
    // Only the controller held goes, and on a later turn: this is its own callback.
    if (m_quickDescription.get() == &sender) {
        platform::foundation::deleteLater(std::move(m_quickDescription));
        return;
    }
    for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
        if (it->get() == &sender) {
            platform::foundation::deleteLater(std::move(*it));
            // Erasing invalidates the iterator, so the loop must be left right after.
            m_retired.erase(it);
            return;
        }
    }
}

void QuilloryController::quickDescriptionDidShowActivity(QuickDescriptionWindowController& sender)
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->quickDescriptionDidShowActivity(sender);
}

} // namespace quillory
