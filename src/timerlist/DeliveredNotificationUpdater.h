#pragma once

#include "platform/foundation/Timer.h"
#include "platform/usernotifications/UserNotification.h"

#include <memory>
#include <vector>

namespace quillory {

// Keeps a list of delivered notifications and, once a second while the list is not
// empty, rewrites their subtitles: the minutes since delivery during the first minute,
// then "at" and the time of delivery. Nothing in the program makes one.
class DeliveredNotificationUpdater {
public:
    using UserNotification = platform::usernotifications::UserNotification;

    DeliveredNotificationUpdater() = default;
    DeliveredNotificationUpdater(const DeliveredNotificationUpdater&) = delete;
    DeliveredNotificationUpdater& operator=(const DeliveredNotificationUpdater&) = delete;

    const std::vector<UserNotification>& notificationsArray() const { return m_notificationsArray; }
    // Duplicates are kept.
    void add(const UserNotification& notification);
    // The first equal element; nothing when none is.
    void remove(const UserNotification& notification);

    // The timer's action.
    void updateAllNotifications();

    // None while the list is empty.
    const platform::foundation::Timer* updateTimer() const { return m_updateTimer.get(); }

private:
    void notificationsArrayDidChange();

    std::vector<UserNotification> m_notificationsArray;
    std::unique_ptr<platform::foundation::Timer> m_updateTimer;
};

} // namespace quillory
