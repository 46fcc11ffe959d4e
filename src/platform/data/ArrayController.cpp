/*
 * Keeps a list of one entity's objects in step with a context and announces changes to it. A
 * context and the prepares-content switch are both needed before listen() registers for changes,
 * and those changes are ignored until fetch() has filled the list. Inserts and updates that affect
 * the order just set a flag, and the accessors that depend on order sort before they answer.
 * Removals made through the controller go the other way, from the list to the context, with the
 * change listener muted meanwhile.
 */
#include "platform/data/ArrayController.h"

#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::data {

const QString ArrayController::arrangedObjectsDidChangeNotification =
    QStringLiteral("ArrayControllerArrangedObjectsDidChangeNotification");

ArrayController::ArrayController() = default;
ArrayController::~ArrayController()
{
    revokeWeakHandles();
}

void ArrayController::setManagedObjectContext(ManagedObjectContext* context)
{
    m_context = context;
    // The old listener must go before listen() runs, since listen() keeps one that is already set
    // and would stay tied to the previous context. Clearing m_fetched makes changes wait for a
    // fetch from the new context.
    m_listener.reset();
    m_arranged.clear();
    m_fetched = false;
    listen();
}

void ArrayController::setAutomaticallyPreparesContent(bool on)
{
    m_preparesContent = on;
    listen();
}

void ArrayController::listen()
{
    if (!m_context || !m_preparesContent) {
        m_listener.reset();
        return;
    }
    if (!m_listener)
        m_listener = m_context->addChangeListener([this](const ObjectChanges& changes) { contextChanged(changes); });
}

void ArrayController::setSortDescriptors(std::vector<SortDescriptor> descriptors)
{
    m_sortDescriptors = std::move(descriptors);
    rearrangeObjects();
}

Status ArrayController::fetch()
{
    if (!m_context)
        return Error::make(QStringLiteral("DataStoreErrorDomain"), 134070,
                           QStringLiteral("The array controller has no context."));
    FetchRequest request;
    request.entityName = m_entityName;
    auto objects = m_context->execute(request);
    // On failure the earlier content stays as it was and no notification is posted.
    if (!objects.ok())
        return objects.error();
    m_arranged = std::move(objects.value());
    m_fetched = true;
    SortDescriptor::sort(m_arranged, m_sortDescriptors);
    m_needsSort = false;
    arrangedDidChange();
    return Status::success();
}

const std::vector<ObjectPtr>& ArrayController::arrangedObjects() const
{
    sortIfNeeded();
    return m_arranged;
}

ObjectPtr ArrayController::objectAtArrangedObjectIndex(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    sortIfNeeded();
    return m_arranged[static_cast<std::size_t>(index)];
}

int ArrayController::indexOfObject(const ManagedObject* object) const
{
    // The position is only meaningful in sorted order, so a pending sort runs before the search,
    // which compares object identity.
    sortIfNeeded();
    for (std::size_t i = 0; i < m_arranged.size(); ++i) {
        if (m_arranged[i].get() == object)
            return static_cast<int>(i);
    }
    return -1;
}

void ArrayController::removeObjectAtArrangedObjectIndex(int index)
{
    removeObjectsAtArrangedObjectIndexes(index, index + 1);
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(int first, int last)
{
    // Clamping makes out-of-range requests harmless: with 5 objects, [3, 9) becomes [3, 5) and
    // removes two, while [-1, 0) becomes empty and returns without a notification.
    first = std::max(first, 0);
    last = std::min(last, count());
    if (first >= last)
        return;
    // The indexes refer to the sorted order, so a pending sort must run before they are used.
    sortIfNeeded();
    std::vector<ObjectPtr> doomed(m_arranged.begin() + first, m_arranged.begin() + last);
    m_arranged.erase(m_arranged.begin() + first, m_arranged.begin() + last);
    // While this is set, contextChanged() ignores the deletions reported by the loop, so the whole
    // range leads to one notification at the end instead of one per object.
    m_batch = true;
    if (m_context) {
        for (const auto& object : doomed)
            m_context->deleteObject(object);
    }
    m_batch = false;
    arrangedDidChange();
}

void ArrayController::rearrangeObjects()
{
    SortDescriptor::sort(m_arranged, m_sortDescriptors);
    m_needsSort = false;
    arrangedDidChange();
}

void ArrayController::sortIfNeeded() const
{
    if (!m_needsSort)
        return;
    m_needsSort = false;
    SortDescriptor::sort(m_arranged, m_sortDescriptors);
}

bool ArrayController::holds(const ManagedObject* object) const
{
    return std::any_of(m_arranged.begin(), m_arranged.end(), [&](const ObjectPtr& o) { return o.get() == object; });
}

bool ArrayController::isSortKey(const QString& key) const
{
    for (const auto& descriptor : m_sortDescriptors) {
        // Changes name a whole attribute while a sort may use a field inside it: a change of
        // timer_notification matches timer_notification.deliveryDate. The added dot keeps a key
        // that is merely a prefix of another attribute's name from matching.
        if (descriptor.keyPath == key || descriptor.keyPath.startsWith(key + QLatin1Char('.')))
            return true;
    }
    return false;
}

void ArrayController::contextChanged(const ObjectChanges& changes)
{
    if (m_batch || !m_fetched)
        return;
    bool changed = false;
    bool resort = false;
    for (const auto& object : changes.inserted) {
        // An object already in the list, for instance from the fetch, must not be added twice.
        if (object->entity().name() != m_entityName || holds(object.get()))
            continue;
        m_arranged.push_back(object);
        changed = true;
        resort = resort || m_rearranges;
    }
    for (const auto& object : changes.deleted) {
        const auto found = std::find_if(m_arranged.begin(), m_arranged.end(),
                                        [&](const ObjectPtr& o) { return o.get() == object.get(); });
        if (found == m_arranged.end())
            continue;
        m_arranged.erase(found);
        changed = true;
    }
    for (const auto& object : changes.updated) {
        if (!holds(object.get()))
            continue;
        changed = true;
        resort = resort || (m_rearranges && isSortKey(changes.updatedKey));
    }
    // Deletions alone leave the remaining order intact, so they never request a sort.
    if (resort)
        m_needsSort = true;
    if (changed)
        arrangedDidChange();
}

void ArrayController::arrangedDidChange()
{
    foundation::NotificationCenter::defaultCenter().post(arrangedObjectsDidChangeNotification, this);
}

} // namespace platform::data
