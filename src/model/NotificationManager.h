#pragma once

#include "platform/usernotifications/UserNotification.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillory {

class Timer;

// Helpers over the default user-notification centre that follow the one link between
// a timer and the centre's copies of its notification: the identifier.
struct NotificationManager {
    NotificationManager() = delete;

    using UserNotification = platform::usernotifications::UserNotification;

    // The extra actions of a timer's notification, in this order.
    enum class NotificationActionIdentifier { RemindMeIn5Minutes, RemindMeIn1Hour, RemindMeTomorrow, Ignore };
    // The name the store's side uses for the same identifiers.
    using ActionIdentifier = NotificationActionIdentifier;
    static QString rawValue(NotificationActionIdentifier identifier);
    // Exact, case-sensitive match of the whole text; none otherwise.
    static std::optional<NotificationActionIdentifier> actionIdentifier(const QString& rawValue);

    // The first element of `list` with the same identifier; none without an identifier.
    static std::optional<UserNotification> notificationWithIdentifier(const UserNotification& notification,
                                                                      const std::vector<UserNotification>& list);
    static std::optional<UserNotification> scheduledNotificationMatching(const UserNotification& notification);
    static std::optional<UserNotification> deliveredNotificationMatching(const UserNotification& notification);
    // Withdraws the scheduled copy, then removes the delivered one.
    static void removeNotificationWithIdentifier(const UserNotification& notification);
    static void schedule(const UserNotification& notification);
    // Writes the "%@ timer" text of the timer's span into its notification.
    static void informativeTextFor(Timer& timer);
    static bool haveSameIdentifier(const UserNotification& a, const UserNotification& b);
};

} // namespace quillory
