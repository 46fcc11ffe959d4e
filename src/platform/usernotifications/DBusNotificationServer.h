#pragma once

#include "platform/usernotifications/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <memory>

class QDBusServiceWatcher;

namespace platform::usernotifications {

// org.freedesktop.Notifications on a D-Bus connection (the session bus in the program).
// Every call is asynchronous, so a slow or stuck service never blocks the main thread.
class DBusNotificationServer final : public QObject, public NotificationServer {
    Q_OBJECT
public:
    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    explicit DBusNotificationServer(QDBusConnection connection = QDBusConnection::sessionBus());
    ~DBusNotificationServer() override;

    void setEvents(Events events) override { m_events = std::move(events); }
    bool isAvailable() const override { return !m_owner.isEmpty(); }
    // The bus's own id with the owner's unique name: no other service, on this bus or a
    // later one, has both.
    QString instance() const override;
    std::optional<QStringList> capabilities() const override { return m_capabilities; }
    void notify(const ServerNotification& notification, NotifyReply reply) override;
    void closeNotification(quint32 id) override;

    QString currentOwner() const { return m_owner; }

private Q_SLOTS:
    void onActionInvoked(quint32 id, const QString& actionKey, const QDBusMessage& message);
    void onNotificationClosed(quint32 id, quint32 reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    bool fromOwner(const QDBusMessage& message) const;
    void ownerIs(const QString& owner);
    void readCapabilities();

    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_busId;
    QString m_owner;
    std::optional<QStringList> m_capabilities;
    Events m_events;
};

} // namespace platform::usernotifications
