#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Weak.h"
#include "platform/usernotifications/NotificationServer.h"
#include "platform/usernotifications/UserNotification.h"
#include "platform/usernotifications/WallClockAlarm.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform::usernotifications {

class UserNotificationCenter;

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Asked only while the application is active; otherwise a delivery is always shown.
    virtual bool userNotificationCenterShouldPresentNotification(UserNotificationCenter&, const UserNotification&)
    {
        return false;
    }
    virtual void userNotificationCenterDidDeliverNotification(UserNotificationCenter&, const UserNotification&) {}
    // The notification carries how it was activated and, for an extra action, which one.
    virtual void userNotificationCenterDidActivateNotification(UserNotificationCenter&, const UserNotification&) {}
};

// Scheduled and delivered notifications of this program. Linux has no service that
// shows a notification at a date, so the centre keeps the schedule itself: in a state
// file, replaced atomically after every change (once per run-loop turn), with one alarm
// on the wall clock for the earliest date. Delivery shows the notification on the
// desktop's notification service and keeps it in the delivered list. A delivery made
// while no service runs, or before the service said what it can show, waits (also
// across a restart) and is shown, oldest first, once a service is ready. The centre keeps
// one notification per identifier: scheduling a notification replaces the scheduled
// and the delivered one with that identifier, and its copy on the notification service.
class UserNotificationCenter : public foundation::Weakable {
public:
    // The action key of the action button on the notification service.
    static const QString actionButtonKey;
    static const QString defaultActionKey;

    struct Options {
        QString statePath; // empty: nothing kept on disk
        std::unique_ptr<NotificationServer> server; // none: deliveries are logged only
        std::unique_ptr<WallClockAlarm> alarm; // none: an alarm on the current Clock
        QString appName = QStringLiteral("Quillory");
        QString appIcon = QStringLiteral("io.tessaly.Quillory");
        QString desktopEntry = QStringLiteral("io.tessaly.Quillory");
        std::function<bool()> applicationIsActive;
    };

    // $XDG_STATE_HOME/io.tessaly.Quillory/notifications.json
    static QString standardStatePath();

    explicit UserNotificationCenter(Options options);
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The program's centre (session bus, system alarm, standard state file), made on
    // first use, unless another one was installed.
    static UserNotificationCenter& defaultCenter();
    // Installs `center` (not owned) as the default; nullptr goes back to the program's.
    static UserNotificationCenter* setDefaultCenter(UserNotificationCenter* center);

    void setDelegate(UserNotificationCenterDelegate* delegate) { m_delegate = delegate; }
    UserNotificationCenterDelegate* delegate() const { return m_delegate; }

    // A notification without a delivery date, or with one already past, is delivered on
    // the next turn.
    void scheduleNotification(const UserNotification& notification);
    void deliverNotification(const UserNotification& notification);
    void removeScheduledNotification(const UserNotification& notification);
    void removeDeliveredNotification(const UserNotification& notification);
    void removeAllDeliveredNotifications();

    // In order of delivery date.
    std::vector<UserNotification> scheduledNotifications() const;
    void setScheduledNotifications(const std::vector<UserNotification>& notifications);
    // In order of delivery.
    std::vector<UserNotification> deliveredNotifications() const;
    std::size_t scheduledCount() const { return m_scheduled.size(); }
    // The scheduled notification with this identifier, without a copy; null when none.
    // Valid until the schedule changes.
    const UserNotification* scheduledNotification(const QString& identifier) const;
    // The identifiers of the scheduled notifications that have one.
    std::vector<QString> scheduledIdentifiers() const;
    // Whether the notification with this identifier and delivery date was delivered,
    // even if it was dismissed since; scheduling it again forgets that.
    bool wasDelivered(const QString& identifier, const std::optional<QDateTime>& deliveryDate) const;
    // Forgets the deliveries of identifiers `keep` says no: their records are gone.
    void forgetDeliveriesExcept(const std::function<bool(const QString& identifier)>& keep);
    // Deliveries waiting for a notification service.
    std::size_t pendingCount() const;

    bool isAlarmArmed() const;
    std::optional<QDateTime> nextAlarmDate() const;

    // Delivers what is due now and re-arms (the alarm and clock changes call it).
    void checkDue();
    // Writes a pending change of the state file now.
    void flush();
    // Why the state file found at start could not be read (it was moved aside).
    const std::optional<Error>& stateFileError() const { return m_stateError; }

private:
    struct Delivered {
        QString key;
        UserNotification notification;
        quint32 serverId = 0;
        bool pending = false; // not shown yet: no service was ready
    };

    static QString keyOf(const UserNotification& notification);
    QString keyFor(const UserNotification& notification);
    void insertScheduled(const QString& key, UserNotification notification);
    bool eraseScheduled(const QString& key);
    bool eraseDelivered(const QString& key, bool closeOnServer);
    void deliver(const QString& key, UserNotification notification);
    // False when no service is ready to take it.
    bool present(const QString& key, const UserNotification& notification, quint32 replacesId);
    void presentPending();
    void rearm();
    void changed();
    void load();
    Status save() const;

    void onActionInvoked(quint32 id, const QString& actionKey);
    void onClosed(quint32 id, quint32 reason);
    void onOwnerChanged();

    Options m_options;
    UserNotificationCenterDelegate* m_delegate = nullptr;
    std::unordered_map<QString, UserNotification> m_scheduled; // by key; in date order through m_byDate
    std::set<std::pair<qint64, QString>> m_byDate;
    QHash<QString, qint64> m_dateOf;
    // Each scheduled notification as the state file writes it, kept until it changes.
    mutable QHash<QString, QByteArray> m_scheduledJson;
    std::vector<Delivered> m_delivered;
    QHash<quint32, QString> m_serverIds; // ids the current service gave our notifications
    QHash<QString, qint64> m_deliveredDates; // identifier -> delivery date (ms) of its last delivery
    quint64 m_anonymous = 0;
    bool m_writePending = false;
    std::optional<Error> m_stateError;
    QMetaObject::Connection m_quitConnection;
};

} // namespace platform::usernotifications
