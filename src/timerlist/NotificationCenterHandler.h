#pragma once

#include "platform/usernotifications/UserNotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillory {

class DataModelProtocol;
class TableViewController;

// The delegate of the default user-notification centre: whether a timer's notification
// is shown while the program is active, and what the user's answer to it does. A click
// opens the list at the timer's row; "Later" and the extra actions postpone the timer
// from the moment of the click; then the program hides.
class NotificationCenterHandler final : public platform::usernotifications::UserNotificationCenterDelegate {
public:
    using UserNotification = platform::usernotifications::UserNotification;
    using UserNotificationCenter = platform::usernotifications::UserNotificationCenter;

    // A notification delivered longer ago than this is not shown while the program is active.
    static constexpr double presentationWindow = 10.0;

    // Both are not owned and outlive the handler. It becomes the delegate of the default
    // centre.
    NotificationCenterHandler(TableViewController& tableViewController, DataModelProtocol& dataModel);
    NotificationCenterHandler() = delete;
    ~NotificationCenterHandler() override;
    NotificationCenterHandler(const NotificationCenterHandler&) = delete;
    NotificationCenterHandler& operator=(const NotificationCenterHandler&) = delete;

    TableViewController& tableViewController() const { return m_tableViewController; }

    const std::function<void()>& notificationClickedActionClosure() const { return m_notificationClickedActionClosure; }
    void setNotificationClickedActionClosure(std::function<void()> closure)
    {
        m_notificationClickedActionClosure = std::move(closure);
    }

    bool userNotificationCenterShouldPresentNotification(UserNotificationCenter& center,
                                                         const UserNotification& notification) override;
    void userNotificationCenterDidActivateNotification(UserNotificationCenter& center,
                                                       const UserNotification& notification) override;

    // The row of the timer that carries `notification`, in the list's arranged order.
    std::optional<int> indexOf(const UserNotification& notification) const;

private:
    void hide();
    void postpone(int row, double seconds);

    TableViewController& m_tableViewController;
    DataModelProtocol& m_dataModel;
    std::function<void()> m_notificationClickedActionClosure;
};

} // namespace quillory
