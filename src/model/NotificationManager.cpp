/*
 * Finds, removes, schedules and rewords notifications through the default notification centre, and
 * maps the extra actions to and from text. The lookups ask the centre for its current list and
 * search it for the identifier of the notification passed in, so a caller needs no copy obtained
 * from the centre. Nothing is kept here between calls.
 */
#include "model/NotificationManager.h"

#include "model/Timer.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "toolkit/TimeFormatter.h"

namespace quillory {

using platform::usernotifications::UserNotificationCenter;

QString NotificationManager::rawValue(NotificationActionIdentifier identifier)
{
    switch (identifier) {
    case NotificationActionIdentifier::RemindMeIn5Minutes: return QStringLiteral("RemindMeIn5Minutes");
    case NotificationActionIdentifier::RemindMeIn1Hour: return QStringLiteral("RemindMeIn1Hour");
    case NotificationActionIdentifier::RemindMeTomorrow: return QStringLiteral("RemindMeTomorrow");
    case NotificationActionIdentifier::Ignore: return QStringLiteral("Ignore");
    }
    return {};
}

std::optional<NotificationManager::NotificationActionIdentifier> NotificationManager::actionIdentifier(const QString& raw)
{
    // Compares through rawValue, so the spellings stand in one place. An action added to the enum
    // must join this list too, or its text gives none.
    for (auto id : {NotificationActionIdentifier::RemindMeIn5Minutes, NotificationActionIdentifier::RemindMeIn1Hour,
                    NotificationActionIdentifier::RemindMeTomorrow, NotificationActionIdentifier::Ignore}) {
        if (rawValue(id) == raw)
            return id;
    }
    return std::nullopt;
}

bool NotificationManager::haveSameIdentifier(const UserNotification& a, const UserNotification& b)
{
    return platform::usernotifications::haveSameIdentifier(a, b);
}

std::optional<NotificationManager::UserNotification> NotificationManager::notificationWithIdentifier(
    const UserNotification& notification, const std::vector<UserNotification>& list)
{
    if (!notification.identifier)
        return std::nullopt;
    for (const UserNotification& candidate : list) {
        if (haveSameIdentifier(notification, candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<NotificationManager::UserNotification> NotificationManager::scheduledNotificationMatching(
    const UserNotification& notification)
{
    return notificationWithIdentifier(notification, UserNotificationCenter::defaultCenter().scheduledNotifications());
}

std::optional<NotificationManager::UserNotification> NotificationManager::deliveredNotificationMatching(
    const UserNotification& notification)
{
    return notificationWithIdentifier(notification, UserNotificationCenter::defaultCenter().deliveredNotifications());
}

void NotificationManager::removeNotificationWithIdentifier(const UserNotification& notification)
{
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    // The two lists are searched separately, since a match in one says nothing about the other.
    // The centre's own copy is what goes to the removal; without a match the step is skipped.
    if (auto scheduled = scheduledNotificationMatching(notification))
        center.removeScheduledNotification(*scheduled);
    if (auto delivered = deliveredNotificationMatching(notification))
        center.removeDeliveredNotification(*delivered);
}

void NotificationManager::schedule(const UserNotification& notification)
{
    UserNotificationCenter::defaultCenter().scheduleNotification(notification);
}

void NotificationManager::informativeTextFor(Timer& timer)
{
    auto notification = timer.timer_notification();
    // Without a delivery date the span has no end, so the record is left untouched.
    if (!notification || !notification->deliveryDate)
        return;
    // The span runs from the timer's creation to the notification's delivery, so both dates must
    // be set before this call.
    notification->informativeText = TimeFormatter::defaultTimerTitle(timer.timer_creation_date(), *notification->deliveryDate);
    // A value: the changed notification goes back into the record.
    timer.setTimer_notification(*notification);
}

} // namespace quillory
