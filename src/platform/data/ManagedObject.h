#pragma once

#include "platform/data/ObjectModel.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform::data {

class ManagedObjectContext;

// One record of an entity. Values are read and set by key; setting goes through the
// context, which records the change for saving and undo. An entity's factory may make
// a subclass with typed accessors.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    ManagedObject() = default;
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const { return *m_entity; }
    quint64 objectId() const { return m_id; }
    // The context it was inserted into; it stays set while an undo may bring it back.
    ManagedObjectContext* managedObjectContext() const { return m_context; }

    // Invalid for an unknown key or an unset value.
    QVariant value(const QString& key) const;
    QVariant value(int attributeIndex) const;
    // The value held, without a copy (an invalid one for an unknown index); valid until it
    // is set again.
    const QVariant& valueReference(int attributeIndex) const;
    // "attribute" or "attribute.field" of a transformable attribute.
    QVariant valueForKeyPath(const QString& keyPath) const;
    // An unknown key is ignored (and logged).
    void setValue(const QString& key, const QVariant& value);

    bool isInserted() const { return m_inserted; }
    bool isDeleted() const { return m_deleted; }
    bool isUpdated() const { return m_updated; }

private:
    friend class ManagedObjectContext;

    const EntityDescription* m_entity = nullptr;
    ManagedObjectContext* m_context = nullptr;
    quint64 m_id = 0;
    std::vector<QVariant> m_values;
    QByteArray m_storedXml; // its part of the store file while unchanged
    bool m_persisted = false; // in the store as of the last save or load
    bool m_registered = false; // live in the context (not deleted, not un-inserted)
    bool m_inserted = false;
    bool m_deleted = false;
    bool m_updated = false;
};

using ObjectPtr = std::shared_ptr<ManagedObject>;

} // namespace platform::data
