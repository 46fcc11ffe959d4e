/*
 * Gives the store tests one fixed model: an Item entity with an attribute of each plain kind plus
 * a transformable one. PayloadTransformer turns the transformable value into a map of named fields
 * on the way out and rebuilds it on the way in, and makeModel hangs a new transformer on the
 * payload attribute.
 */
#pragma once

#include "platform/data/ObjectModel.h"

#include <QDateTime>
#include <QVariant>

#include <memory>

namespace datatest {

// A small value kept in a transformable attribute.
struct Payload {
    QString label;
    QDateTime when;
    QStringList tags;
    // Compares member by member, so a test can check a whole payload with one expectation.
    bool operator==(const Payload&) const = default;
};

class PayloadTransformer final : public platform::data::ValueTransformer {
public:
    QVariantMap encode(const QVariant& value) const override
    {
        const Payload p = value.value<Payload>();
        // Boxed one by one so that the field is a list of variants rather than a QStringList.
        QVariantList tags;
        for (const QString& t : p.tags)
            tags.push_back(t);
        return {{QStringLiteral("label"), p.label}, {QStringLiteral("when"), p.when}, {QStringLiteral("tags"), tags}};
    }
    std::optional<QVariant> decode(const QVariantMap& fields) const override
    {
        // A missing label yields an invalid variant, so it is refused just like an integer label.
        // The other two fields are lenient: without them the date is invalid and the tags are
        // empty.
        if (fields.value(QStringLiteral("label")).typeId() != QMetaType::QString)
            return std::nullopt;
        Payload p;
        p.label = fields.value(QStringLiteral("label")).toString();
        p.when = fields.value(QStringLiteral("when")).toDateTime();
        for (const QVariant& t : fields.value(QStringLiteral("tags")).toList())
            p.tags << t.toString();
        return QVariant::fromValue(p);
    }
    QVariant field(const QVariant& value, QStringView name) const override
    {
        const Payload p = value.value<Payload>();
        if (name == QLatin1String("when"))
            return p.when;
        if (name == QLatin1String("label"))
            return p.label;
        return {};
    }
};

inline std::shared_ptr<const platform::data::ObjectModel> makeModel(const QString& identifier = QStringLiteral("test.Items"),
                                                                     int version = 1)
{
    using namespace platform::data;
    // The order is a contract: tests set and read values by position, with name at 0 and payload
    // at 5.
    std::vector<AttributeDescription> attributes{
        {QStringLiteral("name"), AttributeType::String, nullptr},
        {QStringLiteral("due"), AttributeType::Date, nullptr},
        {QStringLiteral("count"), AttributeType::Integer, nullptr},
        {QStringLiteral("ratio"), AttributeType::Double, nullptr},
        {QStringLiteral("done"), AttributeType::Boolean, nullptr},
        {QStringLiteral("payload"), AttributeType::Transformable, std::make_shared<PayloadTransformer>()},
    };
    return std::make_shared<ObjectModel>(identifier, version,
                                         std::vector<EntityDescription>{EntityDescription(QStringLiteral("Item"), attributes)});
}

} // namespace datatest

Q_DECLARE_METATYPE(datatest::Payload)
