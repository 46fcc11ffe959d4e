/*
 * Talks to the desktop's notification service over D-Bus and passes its signals on as the
 * callbacks in m_events. The constructor subscribes first and then asks who owns the service name;
 * after that, onOwnerChanged keeps m_owner up to date. Each new owner goes through ownerIs, which
 * drops the old capabilities and asks for new ones, and that answer fires ready. Signals count
 * only when m_owner sent them, and a Notify reply yields an id only if the owner is still the one
 * that was asked.
 */
#include "platform/usernotifications/DBusNotificationServer.h"

#include "platform/foundation/SystemLog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace platform::usernotifications {

const QString DBusNotificationServer::serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString DBusNotificationServer::objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DBusNotificationServer::interfaceName = QStringLiteral("org.freedesktop.Notifications");

DBusNotificationServer::DBusNotificationServer(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    // Without a bus m_owner stays empty, so isAvailable is false and notify answers with no id.
    if (!m_connection.isConnected()) {
        foundation::SystemLog::write(QStringLiteral("Notifications: no session bus; notifications are not shown"));
        return;
    }
    // The watcher and both signal subscriptions come before the question for the owner below, so a
    // service that starts or goes in between is still noticed.
    m_watcher = new QDBusServiceWatcher(serviceName, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusNotificationServer::onOwnerChanged);
    // Signals are matched on the service name; the sender is checked again on arrival.
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(quint32, QString, QDBusMessage)));
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(quint32, quint32, QDBusMessage)));

    // Asking the bus itself is quick and must be answered before the first delivery.
    auto askBus = [this](const QString& method, const QVariantList& arguments) {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
        ask.setArguments(arguments);
        // Blocks for at most 2 seconds; an error, a timeout or an answer without arguments gives
        // an empty string.
        const QDBusMessage answer = m_connection.call(ask, QDBus::Block, 2000);
        return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
            ? answer.arguments().constFirst().toString()
            : QString();
    };
    m_busId = askBus(QStringLiteral("GetId"), {});
    // An empty owner means that no service runs yet; the watcher reports it when one appears.
    ownerIs(askBus(QStringLiteral("GetNameOwner"), {serviceName}));
}

QString DBusNotificationServer::instance() const
{
    // Both parts are needed: a unique name such as :1.42 can turn up again on a later bus, and
    // only the bus id tells the two apart.
    if (m_owner.isEmpty() || m_busId.isEmpty())
        return {};
    return m_busId + QLatin1Char('/') + m_owner;
}

DBusNotificationServer::~DBusNotificationServer() = default;

void DBusNotificationServer::ownerIs(const QString& owner)
{
    m_owner = owner;
    // The old list described another owner. Without it isReady is false until the new owner has
    // answered.
    m_capabilities.reset();
    if (!m_owner.isEmpty())
        readCapabilities();
}

void DBusNotificationServer::readCapabilities()
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, 5000), this);
    // Kept from the time of the call, to be compared with m_owner when the answer arrives.
    const QString asked = m_owner;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked] {
        watcher->deleteLater();
        QDBusPendingReply<QStringList> reply = *watcher;
        // The owner changed while the call was under way: ownerIs has already asked the new one,
        // if there is one, so this late answer must not overwrite the newer state.
        if (asked != m_owner)
            return;
        if (reply.isError()) {
            foundation::SystemLog::write(QStringLiteral("Notifications: GetCapabilities failed: %1").arg(reply.error().message()));
            // An empty list, not none: the service then counts as ready and gets notifications
            // without markup or buttons, instead of leaving them waiting for good.
            m_capabilities = QStringList();
        } else {
            m_capabilities = reply.value();
        }
        if (m_events.ready)
            m_events.ready();
    });
}

void DBusNotificationServer::notify(const ServerNotification& n, NotifyReply reply)
{
    if (!m_connection.isConnected() || m_owner.isEmpty()) {
        // Here the reply runs before notify returns, so a caller must be ready for it at once.
        if (reply)
            reply(std::nullopt);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    QVariantMap hints;
    for (auto it = n.hints.begin(); it != n.hints.end(); ++it)
        hints.insert(it.key(), it.value());
    call << n.appName << n.replacesId << n.appIcon << n.summary << n.body << n.actions << hints << n.expireTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, 10000), this);
    const QString asked = m_owner;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked, reply = std::move(reply)] {
        watcher->deleteLater();
        // The id is passed on only if the owner is unchanged and the answer came from it, as an id
        // from another owner would name a different notification. In the other cases the caller
        // still gets a reply, with no id.
        QDBusPendingReply<quint32> answer = *watcher;
        std::optional<quint32> id;
        if (answer.isError())
            foundation::SystemLog::write(QStringLiteral("Notifications: Notify failed: %1").arg(answer.error().message()));
        else if (asked == m_owner && answer.reply().service() == m_owner)
            id = answer.value();
        if (reply)
            reply(id);
    });
}

void DBusNotificationServer::closeNotification(quint32 id)
{
    // Id 0 stands for no notification and is never sent.
    if (!m_connection.isConnected() || m_owner.isEmpty() || id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"));
    call << id;
    m_connection.asyncCall(call, 5000);
}

bool DBusNotificationServer::fromOwner(const QDBusMessage& message) const
{
    // A received message carries the sender's unique name, and m_owner holds a unique name too, so
    // plain equality is enough.
    if (!m_owner.isEmpty() && message.service() == m_owner)
        return true;
    foundation::SystemLog::write(QStringLiteral("Notifications: ignored %1 from %2, not the service's owner")
                                     .arg(message.member(), message.service()));
    return false;
}

void DBusNotificationServer::onActionInvoked(quint32 id, const QString& actionKey, const QDBusMessage& message)
{
    if (fromOwner(message) && m_events.actionInvoked)
        m_events.actionInvoked(id, actionKey);
}

void DBusNotificationServer::onNotificationClosed(quint32 id, quint32 reason, const QDBusMessage& message)
{
    if (fromOwner(message) && m_events.closed)
        m_events.closed(id, reason);
}

void DBusNotificationServer::onOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // The owner is changed before the callback, so a listener that asks for the state sees the new
    // one. When the service went away newOwner is empty.
    ownerIs(newOwner);
    if (m_events.ownerChanged)
        m_events.ownerChanged();
}

} // namespace platform::usernotifications
