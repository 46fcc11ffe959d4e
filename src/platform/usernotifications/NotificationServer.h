#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform::usernotifications {

// One notification as the desktop's notification service takes it.
struct ServerNotification {
    QString appName;
    quint32 replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions; // key, label, key, label, ...
    QVariantMap hints;
    qint32 expireTimeout = 0; // 0: never expires
};

// The desktop's notification service. Events are reported only when they come from the
// service's current owner; which ids belong to this program is the caller's business.
class NotificationServer {
public:
    struct Events {
        std::function<void(quint32 id, const QString& actionKey)> actionInvoked;
        std::function<void(quint32 id, quint32 reason)> closed;
        // The service went away or another process took it over: its ids mean nothing now.
        std::function<void()> ownerChanged;
        // The current service answered what it can show (or failed to): it takes
        // notifications from now on.
        std::function<void()> ready;
    };
    using NotifyReply = std::function<void(std::optional<quint32> id)>;

    virtual ~NotificationServer() = default;

    virtual void setEvents(Events events) = 0;
    virtual bool isAvailable() const = 0;
    // Names the running service, so ids kept from an earlier run are trusted only while
    // the same service still runs; empty when unknown.
    virtual QString instance() const { return {}; }
    // As last read from the service; empty until it answered.
    virtual std::optional<QStringList> capabilities() const = 0;
    // A service runs and its capabilities are known.
    bool isReady() const { return isAvailable() && capabilities().has_value(); }
    // The reply comes later, with the service's id or none on failure.
    virtual void notify(const ServerNotification& notification, NotifyReply reply) = 0;
    virtual void closeNotification(quint32 id) = 0;
};

} // namespace platform::usernotifications
