#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::data {

class ManagedObject;

enum class AttributeType { String, Date, Integer, Double, Boolean, Transformable };

// One field of the records a transformer makes: a plain kind, or (Transformable) a list
// of records whose fields are `itemFields`. The store writes declared plain fields
// compactly and checks their kind when it reads them.
struct FieldDescription {
    QString name;
    AttributeType type = AttributeType::String;
    std::vector<FieldDescription> itemFields;
};

// Turns the value of a transformable attribute into plain typed fields and back, so the
// store file never holds an archived object of arbitrary type. Field values may be
// QString, QDateTime, qint64, double, bool, QVariantMap or QVariantList of those.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    // The fields whose kind is fixed; others are written with their kind beside them.
    virtual const std::vector<FieldDescription>& fieldDescriptions() const
    {
        static const std::vector<FieldDescription> none;
        return none;
    }
    virtual QVariantMap encode(const QVariant& value) const = 0;
    // None when the fields do not make a value of this kind.
    virtual std::optional<QVariant> decode(const QVariantMap& fields) const = 0;
    // One field of a value, for key paths ("attribute.field"); invalid when absent.
    virtual QVariant field(const QVariant& value, QStringView name) const { return encode(value).value(name.toString()); }
};

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::String;
    std::shared_ptr<const ValueTransformer> transformer; // Transformable only
};

class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<ManagedObject>()>;

    EntityDescription(QString name, std::vector<AttributeDescription> attributes, Factory factory = {});

    const QString& name() const { return m_name; }
    const std::vector<AttributeDescription>& attributes() const { return m_attributes; }
    // -1 when the entity has no such attribute.
    int indexOfAttribute(QStringView name) const;
    const AttributeDescription* attribute(QStringView name) const;
    std::shared_ptr<ManagedObject> instantiate() const;

private:
    QString m_name;
    std::vector<AttributeDescription> m_attributes;
    Factory m_factory;
};

// The data model: its identifier and version travel in the store file, so a file of
// another model or version is refused.
class ObjectModel {
public:
    ObjectModel(QString identifier, int version, std::vector<EntityDescription> entities);

    const QString& identifier() const { return m_identifier; }
    int version() const { return m_version; }
    const std::vector<EntityDescription>& entities() const { return m_entities; }
    const EntityDescription* entity(const QString& name) const;

private:
    QString m_identifier;
    int m_version;
    std::vector<EntityDescription> m_entities;
};

} // namespace platform::data
