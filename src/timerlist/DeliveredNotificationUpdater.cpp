/*
 * Holds copies of delivered notifications and rewrites their subtitles from a repeating one-second
 * timer. Both add and remove end in notificationsArrayDidChange, which alone starts and stops that
 * timer, so a new way of changing the list must call it too.
 */
#include "timerlist/DeliveredNotificationUpdater.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"
#include "toolkit/TimeFormatter.h"

#include <algorithm>

namespace quillory {

namespace foundation = platform::foundation;

namespace {

// A span in whole minutes only, spelled out ("1 minutes" before translation).
QString minutesOnlyString(double seconds)
{
    // The cast cuts toward zero: 119 seconds give 1 minute and 59 give 0.
    const qint64 minutes = static_cast<qint64>(seconds / 60.0);
    return foundation::formatLocalized(foundation::localizedPlural(QStringLiteral("%d minutes"), minutes),
                                       {QVariant::fromValue<qlonglong>(minutes)});
}

} // namespace

void DeliveredNotificationUpdater::add(const UserNotification& notification)
{
    m_notificationsArray.push_back(notification);
    notificationsArrayDidChange();
}

void DeliveredNotificationUpdater::remove(const UserNotification& notification)
{
    auto found = std::find(m_notificationsArray.begin(), m_notificationsArray.end(), notification);
    // A notification that is not in the list leaves the running timer undisturbed.
    if (found == m_notificationsArray.end())
        return;
    m_notificationsArray.erase(found);
    notificationsArrayDidChange();
}

void DeliveredNotificationUpdater::notificationsArrayDidChange()
{
    // The old timer is stopped before it is dropped, so two never run side by side.
    if (m_updateTimer)
        m_updateTimer->invalidate();
    m_updateTimer.reset();
    if (m_notificationsArray.empty())
        return;
    // A fresh timer at each change: the next update comes a second after it.
    m_updateTimer = foundation::Timer::repeating(1.0, [this](foundation::Timer&) { updateAllNotifications(); });
}

void DeliveredNotificationUpdater::updateAllNotifications()
{
    const QDateTime now = foundation::Clock::current().now();
    // Taken by reference, so the stored elements themselves change.
    for (UserNotification& notification : m_notificationsArray) {
        // Without a usable delivery date the subtitle stays as it was.
        if (!notification.deliveryDate || !notification.deliveryDate->isValid())
            continue;
        // Milliseconds to seconds with the fraction kept: 60500 becomes 60.5, which already takes
        // the absolute form below.
        const double elapsed = static_cast<double>(notification.deliveryDate->msecsTo(now)) / 1000.0;
        if (elapsed <= 60.0)
            notification.subtitle = minutesOnlyString(-elapsed);
        else
            notification.subtitle =
                TimeFormatter::atAbsoluteTimeString(TimeFormatter::absoluteTimeString(notification.deliveryDate));
    }
}

} // namespace quillory
