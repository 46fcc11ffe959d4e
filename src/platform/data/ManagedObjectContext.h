#pragma once

#include "platform/data/FetchRequest.h"
#include "platform/data/ManagedObject.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UndoManager.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace platform::data {

class PersistentStoreCoordinator;

// What one change did, handed to change listeners at once.
struct ObjectChanges {
    std::vector<ObjectPtr> inserted;
    std::vector<ObjectPtr> deleted;
    std::vector<ObjectPtr> updated;
    QString updatedKey; // set for a single value change
};

// The main-queue context: the live objects of the store, their pending changes, and
// saving through the coordinator. Main thread only. Every change is registered with
// the undo manager (one is attached from the start).
class ManagedObjectContext {
public:
    enum class ConcurrencyType { MainQueue };

    // Posted after a successful save (object: the context; userInfo counts
    // "inserted", "updated", "deleted").
    static const QString didSaveNotification;
    // Posted after every change (object: the context).
    static const QString objectsDidChangeNotification;

    explicit ManagedObjectContext(ConcurrencyType type = ConcurrencyType::MainQueue);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    // Not owned. Loads the coordinator's objects into the context.
    void setPersistentStoreCoordinator(PersistentStoreCoordinator* coordinator);
    PersistentStoreCoordinator* persistentStoreCoordinator() const { return m_coordinator; }

    foundation::UndoManager* undoManager() const { return m_undoManager.get(); }
    void setUndoManager(std::unique_ptr<foundation::UndoManager> manager);

    const EntityDescription* entity(const QString& name) const;

    // None when the model has no such entity.
    ObjectPtr insertNewObject(const QString& entityName);
    void deleteObject(const ObjectPtr& object);

    bool hasChanges() const;
    std::size_t registeredObjectCount() const { return m_live.size(); }

    // Editors (a field bound to an object) register while they hold uncommitted text;
    // commitEditing asks each to commit and answers false when one refuses.
    using EditorCommit = std::function<bool()>;
    void objectDidBeginEditing(const void* editor, EditorCommit commit);
    void objectDidEndEditing(const void* editor);
    bool commitEditing();

    // Writes every live object through the coordinator. On failure the pending changes
    // stay and the file on disk is untouched.
    Status save();

    // Pending inserts are included, pending deletes are not.
    Result<std::vector<ObjectPtr>> execute(const FetchRequest& request) const;
    Result<int> count(const FetchRequest& request) const;

    void undo();
    void redo();

    using ChangeListener = std::function<void(const ObjectChanges&)>;
    // The listener lives as long as the returned handle.
    [[nodiscard]] std::shared_ptr<void> addChangeListener(ChangeListener listener);

private:
    friend class ManagedObject;

    void setValue(ManagedObject& object, int index, const QVariant& value);
    void registerObject(const ObjectPtr& object);
    void reinsert(const ObjectPtr& object);
    void notify(const ObjectChanges& changes);
    void markChanged(ManagedObject& object);

    PersistentStoreCoordinator* m_coordinator = nullptr;
    std::unique_ptr<foundation::UndoManager> m_undoManager;
    std::map<quint64, ObjectPtr> m_live; // in store order
    std::map<quint64, ObjectPtr> m_deleted; // persisted objects deleted since the last save
    std::unordered_set<const ManagedObject*> m_changed;
    quint64 m_nextId = 1;
    std::vector<std::pair<const void*, EditorCommit>> m_editors;
    std::vector<std::weak_ptr<ChangeListener>> m_listeners;
};

} // namespace platform::data
