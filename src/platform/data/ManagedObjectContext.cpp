/*
 * Holds the objects being worked on between loading and saving. Rows taken from the coordinator
 * become live objects; inserts, deletes and value changes then adjust each object's flags, which
 * decide whether it sits in the changed set. Each such change also registers its inverse with the
 * undo manager and ends by telling the listeners. Saving turns the live objects into rows and
 * resets the flags only once the coordinator has written them. Fetches look at the live map alone.
 */
#include "platform/data/ManagedObjectContext.h"

#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::data {

const QString ManagedObjectContext::didSaveNotification = QStringLiteral("ManagedObjectContextDidSaveNotification");
const QString ManagedObjectContext::objectsDidChangeNotification =
    QStringLiteral("ManagedObjectContextObjectsDidChangeNotification");

ManagedObjectContext::ManagedObjectContext(ConcurrencyType)
    : m_undoManager(std::make_unique<foundation::UndoManager>())
{
}

ManagedObjectContext::~ManagedObjectContext()
{
    // Undo actions hold the objects; drop them before the objects lose their context.
    if (m_undoManager)
        m_undoManager->removeAllActions();
    // Objects are shared, so some may outlive the context; clearing the back pointer keeps them
    // from reaching a destroyed one.
    for (auto& [id, object] : m_live)
        object->m_context = nullptr;
    for (auto& [id, object] : m_deleted)
        object->m_context = nullptr;
}

void ManagedObjectContext::setUndoManager(std::unique_ptr<foundation::UndoManager> manager)
{
    m_undoManager = std::move(manager);
}

// The store has to be added to the coordinator before this call, because its rows are handed over
// here and only once. Loading skips registerObject, so it leaves no undo step, pending change or
// notification. Passing null detaches the coordinator but leaves the live objects in place.
void ManagedObjectContext::setPersistentStoreCoordinator(PersistentStoreCoordinator* coordinator)
{
    m_coordinator = coordinator;
    if (!coordinator)
        return;
    for (StoredObject& stored : coordinator->takeLoadedObjects()) {
        ObjectPtr object = stored.entity->instantiate();
        object->m_entity = stored.entity;
        object->m_context = this;
        // Ids rise in row order and key the live map, so a later save writes the rows in the order
        // they were read.
        object->m_id = m_nextId++;
        object->m_values = std::move(stored.values);
        // Keeping the bytes the object was read from lets save() write an untouched object back as
        // it stood.
        object->m_storedXml = std::move(stored.xml);
        // Pads a short row, so that an index from the entity's attribute list is in range for the
        // object's values.
        object->m_values.resize(stored.entity->attributes().size());
        object->m_persisted = true;
        object->m_registered = true;
        m_live.emplace(object->m_id, std::move(object));
    }
}

const EntityDescription* ManagedObjectContext::entity(const QString& name) const
{
    return m_coordinator ? m_coordinator->managedObjectModel().entity(name) : nullptr;
}

ObjectPtr ManagedObjectContext::insertNewObject(const QString& entityName)
{
    const EntityDescription* description = entity(entityName);
    if (!description)
        return nullptr;
    ObjectPtr object = description->instantiate();
    if (!object)
        return nullptr;
    object->m_entity = description;
    object->m_context = this;
    object->m_id = m_nextId++;
    object->m_values.resize(description->attributes().size());
    registerObject(object);
    return object;
}

// Membership follows from the flags alone. An object inserted and then deleted before any save has
// no flag left, drops out of the set and leaves nothing to save.
void ManagedObjectContext::markChanged(ManagedObject& object)
{
    if (object.m_inserted || object.m_deleted || object.m_updated)
        m_changed.insert(&object);
    else
        m_changed.erase(&object);
}

// Serves both new objects and undone deletes. A persisted object moves back from the deleted map
// under its old id, while one the store doesn't hold counts as inserted. Its undo action calls
// deleteObject, which in turn registers a reinsert, so each direction sets up the other.
void ManagedObjectContext::registerObject(const ObjectPtr& object)
{
    if (object->m_registered)
        return;
    object->m_registered = true;
    if (object->m_persisted) {
        object->m_deleted = false;
        m_deleted.erase(object->m_id);
    } else {
        object->m_inserted = true;
    }
    m_live.emplace(object->m_id, object);
    markChanged(*object);
    if (m_undoManager) {
        std::weak_ptr<ManagedObject> weak = object;
        m_undoManager->registerUndo([this, object] { deleteObject(object); });
    }
    ObjectChanges changes;
    changes.inserted.push_back(object);
    notify(changes);
}

void ManagedObjectContext::reinsert(const ObjectPtr& object)
{
    registerObject(object);
}

void ManagedObjectContext::deleteObject(const ObjectPtr& object)
{
    // Null, an object of another context and a repeated delete are ignored, so one deletion gives
    // one undo step and one notification.
    if (!object || object->m_context != this || !object->m_registered)
        return;
    object->m_registered = false;
    m_live.erase(object->m_id);
    // Only an object the store already holds is kept as a pending delete; an unsaved one just
    // leaves the live map, held by its undo action.
    if (object->m_persisted) {
        object->m_deleted = true;
        m_deleted.emplace(object->m_id, object);
    }
    object->m_inserted = false;
    markChanged(*object);
    if (m_undoManager)
        m_undoManager->registerUndo([this, object] { reinsert(object); });
    ObjectChanges changes;
    changes.deleted.push_back(object);
    notify(changes);
}

// The index must be a valid position in the entity's attribute list; it isn't checked here.
void ManagedObjectContext::setValue(ManagedObject& object, int index, const QVariant& value)
{
    QVariant& slot = object.m_values[static_cast<std::size_t>(index)];
    QVariant old = slot;
    slot = value;
    // The kept bytes describe the old value. Without this, save() would find them non-empty and
    // write them again in place of the new value.
    object.m_storedXml.clear();
    // An object not yet saved is already in the changed set as inserted and needs no second mark.
    if (object.m_persisted && object.m_registered) {
        object.m_updated = true;
        markChanged(object);
    }
    ObjectPtr strong = object.shared_from_this();
    if (m_undoManager) {
        const QString key = object.m_entity->attributes()[static_cast<std::size_t>(index)].name;
        m_undoManager->registerUndo([strong, key, old] { strong->setValue(key, old); });
    }
    ObjectChanges changes;
    changes.updated.push_back(strong);
    changes.updatedKey = object.m_entity->attributes()[static_cast<std::size_t>(index)].name;
    notify(changes);
}

bool ManagedObjectContext::hasChanges() const
{
    return !m_changed.empty();
}

void ManagedObjectContext::objectDidBeginEditing(const void* editor, EditorCommit commit)
{
    // Drops an earlier entry first, so an editor has at most one commit function.
    objectDidEndEditing(editor);
    m_editors.emplace_back(editor, std::move(commit));
}

void ManagedObjectContext::objectDidEndEditing(const void* editor)
{
    std::erase_if(m_editors, [editor](const auto& entry) { return entry.first == editor; });
}

bool ManagedObjectContext::commitEditing()
{
    bool ok = true;
    // Works on a copy, because a commit may begin or end editing and so alter the list during the
    // loop.
    const auto editors = m_editors;
    for (const auto& [editor, commit] : editors) {
        if (commit && !commit())
            ok = false;
    }
    return ok;
}

Status ManagedObjectContext::save()
{
    if (!hasChanges())
        return Status::success();
    if (!m_coordinator)
        return Error::make(XmlStore::errorDomain, XmlStore::StoreNotOpen,
                           QStringLiteral("This context has no persistent store."));
    std::vector<StoredObject> rows;
    rows.reserve(m_live.size());
    // Only objects changed since they were last written are written anew.
    for (const auto& [id, object] : m_live) {
        StoredObject row{object->m_entity, object->m_values, object->m_storedXml};
        // The new bytes are kept on the object too, so the next save can reuse them if no value
        // changes meanwhile.
        if (row.xml.isEmpty())
            row.xml = object->m_storedXml = XmlStore::serializeObject(row);
        rows.push_back(std::move(row));
    }
    if (Status written = m_coordinator->write(rows); !written.ok())
        return written;

    int inserted = 0, updated = 0, deleted = 0;
    // Counted before the flags are reset. The order of the tests matters: a saved object that was
    // changed and then deleted counts once, as deleted.
    for (const ManagedObject* object : m_changed) {
        if (object->m_inserted)
            ++inserted;
        else if (object->m_deleted)
            ++deleted;
        else if (object->m_updated)
            ++updated;
    }
    for (auto& [id, object] : m_live) {
        object->m_persisted = true;
        object->m_inserted = false;
        object->m_updated = false;
    }
    // The store no longer holds these objects. If such a delete is undone after the save,
    // registerObject sees an unpersisted object and marks it inserted, so the next save writes it
    // again.
    for (auto& [id, object] : m_deleted) {
        object->m_persisted = false;
        object->m_deleted = false;
    }
    m_deleted.clear();
    m_changed.clear();
    foundation::NotificationCenter::defaultCenter().post(
        didSaveNotification, this,
        QVariantMap{{QStringLiteral("inserted"), inserted},
                    {QStringLiteral("updated"), updated},
                    {QStringLiteral("deleted"), deleted}});
    return Status::success();
}

Result<std::vector<ObjectPtr>> ManagedObjectContext::execute(const FetchRequest& request) const
{
    const EntityDescription* description = entity(request.entityName);
    if (!description)
        return Error::make(XmlStore::errorDomain, XmlStore::StoreNotOpen,
                           QStringLiteral("No entity “%1” in this context’s model.").arg(request.entityName));
    std::vector<ObjectPtr> objects;
    objects.reserve(m_live.size());
    for (const auto& [id, object] : m_live) {
        if (object->m_entity == description && (!request.predicate || request.predicate(*object)))
            objects.push_back(object);
    }
    SortDescriptor::sort(objects, request.sortDescriptors);
    // Cut after sorting, so the first objects in sort order remain. A limit of zero or less means
    // no limit.
    if (request.fetchLimit > 0 && objects.size() > static_cast<std::size_t>(request.fetchLimit))
        objects.resize(static_cast<std::size_t>(request.fetchLimit));
    return objects;
}

Result<int> ManagedObjectContext::count(const FetchRequest& request) const
{
    const EntityDescription* description = entity(request.entityName);
    if (!description)
        return Error::make(XmlStore::errorDomain, XmlStore::StoreNotOpen,
                           QStringLiteral("No entity “%1” in this context’s model.").arg(request.entityName));
    int n = 0;
    for (const auto& [id, object] : m_live) {
        if (object->m_entity == description && (!request.predicate || request.predicate(*object)))
            ++n;
    }
    // Matches the size of what execute() returns: 7 matches with a limit of 5 count as 5.
    if (request.fetchLimit > 0)
        n = std::min(n, request.fetchLimit);
    return n;
}

void ManagedObjectContext::undo()
{
    if (m_undoManager)
        m_undoManager->undo();
}

void ManagedObjectContext::redo()
{
    if (m_undoManager)
        m_undoManager->redo();
}

std::shared_ptr<void> ManagedObjectContext::addChangeListener(ChangeListener listener)
{
    // The context keeps just a weak reference; the caller's handle owns the listener, and dropping
    // it ends the calls.
    auto holder = std::make_shared<ChangeListener>(std::move(listener));
    m_listeners.push_back(holder);
    return holder;
}

void ManagedObjectContext::notify(const ObjectChanges& changes)
{
    std::erase_if(m_listeners, [](const auto& weak) { return weak.expired(); });
    // A copy, since a listener may add another while it runs. Locking each entry keeps it alive
    // for its call and skips one released during the loop.
    const auto listeners = m_listeners;
    for (const auto& weak : listeners) {
        if (auto listener = weak.lock())
            (*listener)(changes);
    }
    foundation::NotificationCenter::defaultCenter().post(objectsDidChangeNotification, this);
}

} // namespace platform::data
