#pragma once

#include "platform/foundation/Weak.h"
#include "platform/reminders/Reminder.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::usernotifications {
class NotificationServer;
class WallClockAlarm;
} // namespace platform::usernotifications

namespace quillory {

// Nothing on this desktop rings a reminder list's alarms, so the program announces those
// of its own list while it runs: the first absolute alarm of each incomplete reminder is
// shown once through the notification service (the default action only; a click opens
// the list at the reminder's row). Shown alarms are remembered by UID and trigger in
// $XDG_STATE_HOME/io.tessaly.Quillory/reminder-alarms.json, so a restart shows neither
// twice and shows the ones missed meanwhile; one due while no service runs waits for
// one. A reminder completed or removed, here or elsewhere, has its notification
// withdrawn. Main thread only.
class RemindersAlarmAnnouncer : public platform::foundation::Weakable {
public:
    struct Options {
        platform::usernotifications::NotificationServer* server = nullptr; // default: the session bus's
        std::unique_ptr<platform::usernotifications::WallClockAlarm> alarm; // default: the wall clock's
        QString statePath;                                                  // default: as above
    };
    RemindersAlarmAnnouncer();
    explicit RemindersAlarmAnnouncer(Options options);
    ~RemindersAlarmAnnouncer();
    RemindersAlarmAnnouncer(const RemindersAlarmAnnouncer&) = delete;
    RemindersAlarmAnnouncer& operator=(const RemindersAlarmAnnouncer&) = delete;

    // The incomplete reminders of the program's list, in the list's order, after a fetch
    // of the active store.
    void update(const std::vector<platform::reminders::Reminder>& reminders);
    // Reminders a store that is no longer active listed and lists no more (a switch
    // completes them): their alarms are not shown, a shown one is withdrawn. What the
    // active store listed stays.
    void withdraw(const std::vector<QString>& uids);

    // What a click on a shown alarm does: the row of its reminder in the list.
    using Activation = std::function<void(int row)>;
    static void setActivationHandler(Activation handler);

    static QString defaultStatePath();

private:
    struct Item {
        QString uid;
        QDateTime trigger;
        QString summary;
        QString body;
    };
    struct Shown {
        QString uid;
        qint64 trigger = 0; // ms since the epoch
        quint32 id = 0;     // the service's, 0 once closed or withdrawn
        QString instance;
    };
    void check();
    // Closes and forgets the shown notifications whose reminder is gone.
    void withdrawShown(const std::function<bool(const QString& uid)>& gone);
    void deliver(const Item& item);
    void load();
    void save() const;

    std::unique_ptr<platform::usernotifications::NotificationServer> m_ownServer;
    platform::usernotifications::NotificationServer* m_server = nullptr;
    std::unique_ptr<platform::usernotifications::WallClockAlarm> m_alarm;
    QString m_statePath;
    std::vector<Item> m_items;     // in list order
    std::vector<Shown> m_shown;    // delivered, remembered
    std::vector<QString> m_asking; // uids whose notify reply is awaited
};

} // namespace quillory
