/*
 * Stands in for the desktop's notification service on the session bus, so that a test can play
 * both ends of the conversation. Constructing the server opens its connection and exports the
 * object, but clients find it by its well-known name only after claim(). Incoming calls are
 * recorded in public containers, and signals go out when the test asks for them. A second sender
 * emits the same action signal from another connection. Incoming calls are handled while the event
 * loop runs, which waitFor() sees to.
 */
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace notificationtest {

// Waits for D-Bus traffic to arrive; the bound is only a guard against a hang.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        // The condition is tested before the deadline, so one that already holds gives true even
        // with ms at 0. A condition that stays false turns the call into a plain pause of about
        // ms.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct NotifyCall {
    QString appName;
    uint replacesId;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
    // What Notify returned: equal to replacesId when that is nonzero, otherwise freshly numbered.
    uint id;
};

// A notification service of our own on its own bus connection: it records what it is
// asked and can invoke actions and close notifications as a desktop would.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // connectionName must be unique within the process, because Qt hands back the existing
    // connection for a name already in use.
    explicit FakeNotificationServer(const QString& connectionName,
                                    QStringList caps = {QStringLiteral("actions"), QStringLiteral("body"),
                                                        QStringLiteral("body-markup"), QStringLiteral("sound")})
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_name(connectionName)
        , m_caps(std::move(caps))
    {
        // Exports the slots only, so invokeAction() and close() cannot be called over the bus. The
        // interface name comes from the Q_CLASSINFO above.
        m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots);
    }
    ~FakeNotificationServer() override
    {
        release();
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(m_name);
    }

    // False when the name could not be obtained, for instance because another connection owns it.
    bool claim() { return m_connection.registerService(QStringLiteral("org.freedesktop.Notifications")); }
    void release() { m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications")); }
    QString uniqueName() const { return m_connection.baseService(); }

    void invokeAction(uint id, const QString& key) { emitSignal(QStringLiteral("ActionInvoked"), {id, key}); }
    void close(uint id, uint reason) { emitSignal(QStringLiteral("NotificationClosed"), {id, reason}); }

    std::vector<NotifyCall> notifies;
    std::vector<uint> closes;
    int capabilityCalls = 0;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        // A replacement keeps its id and leaves the counter alone. With m_nextId at 100,
        // replacesId 0 gives 101, then replacesId 101 gives 101 again, and the next 0 gives 102.
        const uint id = replacesId ? replacesId : ++m_nextId;
        notifies.push_back({appName, replacesId, appIcon, summary, body, actions, hints, timeout, id});
        return id;
    }
    QStringList GetCapabilities()
    {
        ++capabilityCalls;
        return m_caps;
    }
    // Just records the request; NotificationClosed goes out when the test calls close().
    void CloseNotification(uint id) { closes.push_back(id); }

private:
    void emitSignal(const QString& member, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), member);
        // The uint and QString variants marshal as D-Bus types u and s, so the argument types
        // given here fix the signal's signature.
        signal.setArguments(args);
        m_connection.send(signal);
    }

    QDBusConnection m_connection;
    QString m_name;
    QStringList m_caps;
    uint m_nextId = 100;
};

// Emits the service's signals from a connection that does not own the name.
class RogueSender {
public:
    RogueSender()
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("rogue")))
    {
    }
    ~RogueSender() { QDBusConnection::disconnectFromBus(QStringLiteral("rogue")); }
    void invokeAction(uint id, const QString& key)
    {
        // Path, interface and member match the server's own signal; a receiver can tell the two
        // apart by the sender's unique name.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal.setArguments({id, key});
        m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
};

} // namespace notificationtest
