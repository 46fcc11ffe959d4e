#pragma once

#include "platform/foundation/Weak.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::foundation {

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter;

// Removes its observer when it goes (or on remove()). Safe to destroy inside the
// observer's own callback.
class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken();
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void remove();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Entry;
    ObserverToken(NotificationCenter* center, std::shared_ptr<Entry> entry);
    WeakRef<NotificationCenter> m_center;
    std::shared_ptr<Entry> m_entry;
};

// In-process notifications by name. Delivery is synchronous on the posting thread,
// in registration order. Observers may be added or removed, and notifications posted,
// from inside a delivery; no lock is held while calling out.
class NotificationCenter : public Weakable {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // `object` nullptr observes every sender.
    [[nodiscard]] ObserverToken addObserver(const QString& name, const void* object, Callback callback);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);
    std::size_t observerCount(const QString& name) const;

private:
    friend class ObserverToken;
    void removeEntry(const std::shared_ptr<ObserverToken::Entry>& entry);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> m_entries;
};

} // namespace platform::foundation
