#pragma once

#include "platform/data/FetchRequest.h"
#include "platform/data/ManagedObject.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Weak.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::data {

class ManagedObjectContext;

// The sorted, self-updating list of an entity's objects. Once its content is fetched it
// follows the context's inserts and deletes by itself, and with automatic rearranging
// re-sorts when an object is inserted or a value under a sort key changes. Views hold it
// weakly: it goes with the store that owns it.
class ArrayController : public foundation::Weakable {
public:
    // Posted (object: the controller) whenever the arranged objects change.
    static const QString arrangedObjectsDidChangeNotification;

    ArrayController();
    ~ArrayController();
    ArrayController(const ArrayController&) = delete;
    ArrayController& operator=(const ArrayController&) = delete;

    void setEntityName(const QString& name) { m_entityName = name; }
    const QString& entityName() const { return m_entityName; }
    // Not owned; the context must outlive the controller or be set back to null.
    void setManagedObjectContext(ManagedObjectContext* context);
    ManagedObjectContext* managedObjectContext() const { return m_context; }
    void setAutomaticallyPreparesContent(bool on);
    bool automaticallyPreparesContent() const { return m_preparesContent; }
    void setAutomaticallyRearrangesObjects(bool on) { m_rearranges = on; }
    bool automaticallyRearrangesObjects() const { return m_rearranges; }

    // Setting re-sorts the arranged objects.
    void setSortDescriptors(std::vector<SortDescriptor> descriptors);
    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }

    // Replaces the content with every object of the entity in the context.
    Status fetch();

    const std::vector<ObjectPtr>& arrangedObjects() const;
    int count() const { return static_cast<int>(m_arranged.size()); }
    // None outside 0..count-1.
    ObjectPtr objectAtArrangedObjectIndex(int index) const;
    // -1 when not arranged.
    int indexOfObject(const ManagedObject* object) const;

    // Removing deletes the objects from the context.
    void removeObjectAtArrangedObjectIndex(int index);
    void removeObjectsAtArrangedObjectIndexes(int first, int last); // [first, last)

    void rearrangeObjects();

private:
    void listen();
    void contextChanged(const struct ObjectChanges& changes);
    void arrangedDidChange();
    bool isSortKey(const QString& key) const;
    void sortIfNeeded() const;
    bool holds(const ManagedObject* object) const;

    QString m_entityName;
    ManagedObjectContext* m_context = nullptr;
    bool m_preparesContent = false;
    bool m_rearranges = false;
    bool m_fetched = false;
    bool m_batch = false;
    std::vector<SortDescriptor> m_sortDescriptors;
    // Sorted when next read: a burst of changes (a store copy adds thousands) sorts once.
    mutable std::vector<ObjectPtr> m_arranged;
    mutable bool m_needsSort = false;
    std::shared_ptr<void> m_listener;
};

} // namespace platform::data
