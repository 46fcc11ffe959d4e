/*
 * Reads and writes a record's values, stored in a vector by attribute index. Keys are translated
 * to indexes by the entity, and the readers turn an index outside the vector into an invalid
 * variant. Writes go through the context when there is one, otherwise straight into the vector.
 */
#include "platform/data/ManagedObject.h"

#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/SystemLog.h"

namespace platform::data {

QVariant ManagedObject::value(int attributeIndex) const
{
    if (attributeIndex < 0 || static_cast<std::size_t>(attributeIndex) >= m_values.size())
        return {};
    return m_values[static_cast<std::size_t>(attributeIndex)];
}

const QVariant& ManagedObject::valueReference(int attributeIndex) const
{
    static const QVariant none;
    if (attributeIndex < 0 || static_cast<std::size_t>(attributeIndex) >= m_values.size())
        return none;
    return m_values[static_cast<std::size_t>(attributeIndex)];
}

QVariant ManagedObject::value(const QString& key) const
{
    return m_entity ? value(m_entity->indexOfAttribute(key)) : QVariant();
}

QVariant ManagedObject::valueForKeyPath(const QString& keyPath) const
{
    if (!m_entity)
        return {};
    // The first dot splits the path: in timer_notification.deliveryDate it is at 18, so left(18)
    // names the attribute and mid(19) passes deliveryDate to its transformer. A path without a dot
    // is a plain attribute key.
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return value(keyPath);
    // Views into the key path: sorts read it for every object.
    const int index = m_entity->indexOfAttribute(QStringView(keyPath).left(dot));
    const AttributeDescription* attribute = index < 0 ? nullptr : &m_entity->attributes()[static_cast<std::size_t>(index)];
    if (!attribute || attribute->type != AttributeType::Transformable || !attribute->transformer
        || static_cast<std::size_t>(index) >= m_values.size())
        return {};
    const QVariant& whole = m_values[static_cast<std::size_t>(index)];
    if (!whole.isValid())
        return {};
    return attribute->transformer->field(whole, QStringView(keyPath).mid(dot + 1));
}

void ManagedObject::setValue(const QString& key, const QVariant& value)
{
    const int index = m_entity ? m_entity->indexOfAttribute(key) : -1;
    if (index < 0) {
        foundation::StandardOutput::writeLine(QStringLiteral("ManagedObject: no attribute “%1”").arg(key));
        return;
    }
    if (m_context) {
        m_context->setValue(*this, index, value);
    } else {
        // Without a context nothing else records the change, so the cached XML, which stands for
        // the unchanged record, must be dropped here.
        m_values[static_cast<std::size_t>(index)] = value;
        m_storedXml.clear();
    }
}

} // namespace platform::data
