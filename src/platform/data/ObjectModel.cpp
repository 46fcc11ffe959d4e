/*
 * Looks up entities and attributes by name in lists fixed at construction, and makes the objects
 * for an entity.
 */
#include "platform/data/ObjectModel.h"

#include "platform/data/ManagedObject.h"

namespace platform::data {

EntityDescription::EntityDescription(QString name, std::vector<AttributeDescription> attributes, Factory factory)
    : m_name(std::move(name))
    , m_attributes(std::move(attributes))
    , m_factory(std::move(factory))
{
}

// The result is also the position of the attribute's value in an object's values, so the attribute
// order ties the two together.
int EntityDescription::indexOfAttribute(QStringView name) const
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const AttributeDescription* EntityDescription::attribute(QStringView name) const
{
    const int index = indexOfAttribute(name);
    return index < 0 ? nullptr : &m_attributes[static_cast<std::size_t>(index)];
}

std::shared_ptr<ManagedObject> EntityDescription::instantiate() const
{
    if (m_factory)
        return m_factory();
    // Without a factory the entity gets plain managed objects.
    return std::make_shared<ManagedObject>();
}

ObjectModel::ObjectModel(QString identifier, int version, std::vector<EntityDescription> entities)
    : m_identifier(std::move(identifier))
    , m_version(version)
    , m_entities(std::move(entities))
{
}

const EntityDescription* ObjectModel::entity(const QString& name) const
{
    // The pointer returned leads into the model's own list, so it is valid only while the model
    // lives. The context compares such pointers to tell entities apart.
    for (const auto& entity : m_entities) {
        if (entity.name() == name)
            return &entity;
    }
    return nullptr;
}

} // namespace platform::data
