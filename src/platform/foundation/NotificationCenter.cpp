/*
 * Keeps observers in one mutex-guarded list and calls the matching ones on the posting thread.
 * Each registration is an entry shared by the list, the observer's token and the snapshot of a
 * running delivery. Removing through the token clears the entry's active flag and takes it off the
 * list, so a delivery can work without the lock and still notice the removal.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace platform::foundation {

// The flag is atomic because deliveries read it without the mutex while another thread may clear
// it. The other fields are set before the entry joins the list and do not change afterwards.
struct ObserverToken::Entry {
    QString name;
    const void* object;
    NotificationCenter::Callback callback;
    std::atomic<bool> active{true};
};

ObserverToken::ObserverToken(NotificationCenter* center, std::shared_ptr<Entry> entry)
    : m_center(center)
    , m_entry(std::move(entry))
{
}

ObserverToken::~ObserverToken()
{
    remove();
}

// The moved-from token is left without an entry, so its destructor removes nothing.
ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::move(other.m_center))
    , m_entry(std::move(other.m_entry))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // The observation held so far ends before the other one is taken over.
        remove();
        m_center = std::move(other.m_center);
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

void ObserverToken::remove()
{
    if (!m_entry)
        return;
    // Emptying the member first makes a repeated remove() return at once, and the local pointer
    // keeps the entry alive until it is off the list.
    auto entry = std::move(m_entry);
    entry->active = false;
    if (NotificationCenter* center = m_center.get())
        center->removeEntry(entry);
    m_center.reset();
}

bool ObserverToken::isActive() const
{
    return m_entry && m_entry->active;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    // A token may outlive the center. Its link is cut first, so a later remove() does not call
    // into a destroyed object.
    revokeWeakHandles();
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries)
        entry->active = false;
    m_entries.clear();
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* object, Callback callback)
{
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->name = name;
    entry->object = object;
    entry->callback = std::move(callback);
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    return ObserverToken(this, entry);
}

void NotificationCenter::removeEntry(const std::shared_ptr<ObserverToken::Entry>& entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification)
{
    // Snapshot under the lock, call out without it. Entries removed meanwhile are
    // skipped by their flag; the snapshot keeps their callbacks alive while they run.
    std::vector<std::shared_ptr<ObserverToken::Entry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) {
            if (entry->name == notification.name && (!entry->object || entry->object == notification.object))
                targets.push_back(entry);
        }
    }
    // An observer added by one of these callbacks is not in the snapshot and first hears the next
    // post.
    for (const auto& entry : targets) {
        if (entry->active)
            entry->callback(notification);
    }
}

std::size_t NotificationCenter::observerCount(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [&](const auto& e) { return e->name == name; }));
}

} // namespace platform::foundation
