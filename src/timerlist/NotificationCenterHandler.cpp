/*
 * Decides whether a delivered notification is shown and turns the user's response to one into a
 * scroll, a postponement or a hide. An activation is matched to a row by indexOf(), and that row
 * number goes straight on to the table controller or the data model. It is therefore looked up
 * anew for an activation and not kept, since the arranged order may change in between.
 */
#include "timerlist/NotificationCenterHandler.h"

#include "core/QLRLog.h"
#include "model/DataModelProtocol.h"
#include "model/NotificationManager.h"
#include "model/Timer.h"
#include "platform/data/ArrayController.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "timerlist/TableViewController.h"

namespace quillory {

using platform::foundation::Clock;
using ActivationType = platform::usernotifications::UserNotification::ActivationType;
using ActionIdentifier = NotificationManager::NotificationActionIdentifier;

NotificationCenterHandler::NotificationCenterHandler(TableViewController& tableViewController, DataModelProtocol& dataModel)
    : m_tableViewController(tableViewController)
    , m_dataModel(dataModel)
{
    UserNotificationCenter::defaultCenter().setDelegate(this);
}

NotificationCenterHandler::~NotificationCenterHandler()
{
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    // The centre's delegate may have been replaced since; clearing it unconditionally would unhook
    // the newer one.
    if (center.delegate() == this)
        center.setDelegate(nullptr);
}

bool NotificationCenterHandler::userNotificationCenterShouldPresentNotification(UserNotificationCenter&,
                                                                               const UserNotification& notification)
{
    // Without a delivery date there is no age to judge, so the notification is shown.
    if (!notification.deliveryDate)
        return true;
    // With a window of 10 s, a notification delivered at 12:00:00 is still shown at 12:00:10.000
    // and no longer at 12:00:10.001.
    const QDateTime limit = Clock::current().now().addMSecs(qint64(-presentationWindow * 1000));
    return !(*notification.deliveryDate < limit);
}

std::optional<int> NotificationCenterHandler::indexOf(const UserNotification& notification) const
{
    const platform::data::ArrayController* controller = m_tableViewController.arrayController();
    if (!controller)
        return std::nullopt;
    // Skipped records still count in i, so the result is the position in the full arranged list.
    const auto& arranged = controller->arrangedObjects();
    for (std::size_t i = 0; i < arranged.size(); ++i) {
        auto timer = std::dynamic_pointer_cast<Timer>(arranged[i]);
        if (!timer)
            continue;
        // A record without a readable notification is passed over: the timers after it
        // can still be answered.
        const auto own = timer->timer_notification();
        if (!own) {
            QLR_LOG(QStringLiteral("timer without a notification at %1, skipped").arg(i));
            continue;
        }
        if (NotificationManager::haveSameIdentifier(*own, notification))
            return int(i);
    }
    return std::nullopt;
}

void NotificationCenterHandler::userNotificationCenterDidActivateNotification(UserNotificationCenter&,
                                                                             const UserNotification& notification)
{
    QLR_LOG(QStringLiteral("activation %1").arg(int(notification.activationType)));
    switch (notification.activationType) {
    case ActivationType::None:
        return;
    case ActivationType::ContentsClicked:
        // Runs before the lookup, so the row is found in the list as the closure leaves it.
        if (m_notificationClickedActionClosure)
            m_notificationClickedActionClosure();
        if (auto row = indexOf(notification))
            m_tableViewController.flashAndScrollToIndex(*row);
        return;
    case ActivationType::Replied:
        hide();
        return;
    case ActivationType::AdditionalActionClicked: {
        const auto& action = notification.additionalActivationAction;
        // A missing action, an unknown identifier or an unmatched notification returns early,
        // without hiding the program.
        if (!action || action->identifier.isEmpty())
            return;
        const auto identifier = NotificationManager::actionIdentifier(action->identifier);
        if (!identifier)
            return;
        const auto row = indexOf(notification);
        if (!row)
            return;
        switch (*identifier) {
        case ActionIdentifier::RemindMeIn5Minutes: postpone(*row, 300); break;
        case ActionIdentifier::RemindMeIn1Hour: postpone(*row, 3600); break;
        case ActionIdentifier::RemindMeTomorrow: postpone(*row, 86400); break;
        case ActionIdentifier::Ignore: break;
        }
        hide();
        return;
    }
    case ActivationType::ActionButtonClicked:
    // Activation types not named above are answered like the action button: five minutes more.
    // Here the program hides even when no row matches.
    default:
        if (auto row = indexOf(notification))
            postpone(*row, 300);
        hide();
        return;
    }
}

// Counted from the click, not from the old due date; the description stays.
void NotificationCenterHandler::postpone(int row, double seconds)
{
    const QDateTime due = Clock::current().now().addMSecs(qint64(seconds * 1000));
    m_dataModel.updateTimer(row, std::nullopt, due);
}

void NotificationCenterHandler::hide()
{
    platform::ui::Application::shared().hide();
}

} // namespace quillory
