/*
 * Counts down to a date supplied by the data source and hands the delegate a fresh text on the
 * ticks of a one-second timer. Setting a data source leads through checkToStartCountdown() to a
 * deferred startCountdownTimer(), whose timer calls updateCountdown(); a tick left without a date
 * ends the run through stopCountdownTimer(). The stored date and the already-asked flag carry
 * state from one tick to the next.
 */
#include "timerlist/MenubarCountdownController.h"

#include "core/QLRLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Timer.h"
#include "toolkit/TimeFormatter.h"

namespace quillory {

using platform::foundation::Clock;
using platform::foundation::Timer;

namespace {
// The compact unit style: "1h 30m", "45s".
constexpr int kCompactStyle = 1;
} // namespace

MenubarCountdownDataSource::~MenubarCountdownDataSource() = default;
MenubarCountdownDelegate::~MenubarCountdownDelegate() = default;

MenubarCountdownController::MenubarCountdownController()
{
    // No data source is set at this point, so the check returns without queueing a start.
    checkToStartCountdown();
}

MenubarCountdownController::~MenubarCountdownController()
{
    // The queued start and the tick callback are wrapped in guarded(), so the weak handles go
    // first, before the members they use.
    revokeWeakHandles();
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
}

void MenubarCountdownController::setDataSource(MenubarCountdownDataSource* dataSource)
{
    m_dataSource = dataSource;
    checkToStartCountdown();
}

void MenubarCountdownController::checkToStartCountdown()
{
    QLR_LOG(QString());
    if (!m_dataSource)
        return;
    // This date only decides whether to start; it is not stored. The first tick fetches it again.
    const std::optional<QDateTime> date = m_dataSource->dateForMenubarCountdownController(*this);
    if (!date || !(*date > Clock::current().now()))
        return;
    // On a later turn, so a delegate set right after the data source hears the start.
    platform::foundation::MainQueue::async(platform::foundation::guarded(this, [this] { startCountdownTimer(); }));
}

void MenubarCountdownController::startCountdownTimer()
{
    QLR_LOG(QString());
    // Two checks in one turn can queue two starts; the second finds a valid timer and leaves it
    // alone.
    if (m_countdownTimer && m_countdownTimer->isValid())
        return;
    if (m_delegate)
        m_delegate->menubarCountdownControllerWillStart(*this);
    if (m_countdownTimer) {
        m_countdownTimer->invalidate();
        platform::foundation::deleteLater(std::move(m_countdownTimer));
    }
    m_countdownTimer = Timer::repeating(1.0, platform::foundation::guarded(this, [this](Timer&) { updateCountdown(); }));
    if (m_delegate)
        m_delegate->menubarCountdownControllerDidStart(*this);
    // The first text comes at once, not a second later. Fired once stored, so a first
    // tick that stops the countdown stops this timer.
    if (m_countdownTimer)
        m_countdownTimer->fire();
}

void MenubarCountdownController::updateCountdown()
{
    QLR_LOG(QString());
    const QDateTime now = Clock::current().now();
    if (m_fetchDataFromDataSource) {
        const std::optional<QDateTime> date =
            m_dataSource ? m_dataSource->dateForMenubarCountdownController(*this) : std::nullopt;
        // A passed date gets one tick of grace. With a date of 12:00:00, a tick at 12:00:00.5 sets
        // the flag, tells the delegate and keeps the old m_date, so the text below is empty; if
        // the source still gives a past date at 12:00:01.5, m_date is cleared and the countdown
        // stops.
        if (!date) {
            m_date.reset();
        } else if (*date < now) {
            if (m_alreadyAskedForNewData) {
                m_date.reset();
                m_alreadyAskedForNewData = false;
            } else {
                m_alreadyAskedForNewData = true;
                if (m_delegate)
                    m_delegate->menubarCountdownControllerDateDidGoPast(*this);
            }
        } else {
            m_date = date;
            m_alreadyAskedForNewData = false;
        }
    }
    if (!m_date) {
        stopCountdownTimer();
        return;
    }
    const QString text = *m_date < now ? QString()
                                       : TimeFormatter::spanString(now.msecsTo(*m_date) / 1000.0, kCompactStyle);
    if (m_delegate)
        m_delegate->menubarCountdownControllerDidUpdateWithString(*this, text);
}

void MenubarCountdownController::stopCountdownTimer()
{
    QLR_LOG(QString());
    if (m_delegate)
        m_delegate->menubarCountdownControllerWillStop(*this);
    // With no timer to drop, destroy() just returns, and the delegate still hears both calls.
    destroy();
    if (m_delegate)
        m_delegate->menubarCountdownControllerDidStop(*this);
}

void MenubarCountdownController::destroy()
{
    QLR_LOG(QString());
    if (!m_countdownTimer)
        return;
    m_countdownTimer->invalidate();
    // May run inside the timer's own tick.
    platform::foundation::deleteLater(std::move(m_countdownTimer));
}

} // namespace quillory
