/*
 * Builds the object model for timers and gives its records typed access to values the base class
 * keeps by key. The model's factory makes Timer objects, which lets the cast after an insert
 * succeed. The due date is no attribute of its own: it lives inside the stored notification, and
 * is reached through the accessors here or through a key path that ends in the transformer. Code
 * that reads a notification checks the variant's type first, so a missing value ends as none, null
 * or an empty result.
 */
#include "model/Timer.h"

namespace quillory {

using platform::data::AttributeDescription;
using platform::data::AttributeType;
using platform::data::EntityDescription;
using platform::data::ObjectModel;
using platform::usernotifications::UserNotification;

namespace {

// Turns a notification held in a variant into a map of plain fields and back, and answers single
// fields for key paths.
class UserNotificationTransformer final : public platform::data::ValueTransformer {
public:
    const std::vector<platform::data::FieldDescription>& fieldDescriptions() const override
    {
        using platform::data::FieldDescription;
        // Two of the fields below nest this same pair, so it has to be built before the list that
        // copies it.
        static const std::vector<FieldDescription> action{{QStringLiteral("identifier"), AttributeType::String, {}},
                                                          {QStringLiteral("title"), AttributeType::String, {}}};
        static const std::vector<FieldDescription> fields{
            {QStringLiteral("identifier"), AttributeType::String, {}},
            {QStringLiteral("title"), AttributeType::String, {}},
            {QStringLiteral("subtitle"), AttributeType::String, {}},
            {QStringLiteral("informativeText"), AttributeType::String, {}},
            {QStringLiteral("deliveryDate"), AttributeType::Date, {}},
            {QStringLiteral("soundName"), AttributeType::String, {}},
            {QStringLiteral("hasActionButton"), AttributeType::Boolean, {}},
            {QStringLiteral("actionButtonTitle"), AttributeType::String, {}},
            {QStringLiteral("otherButtonTitle"), AttributeType::String, {}},
            {QStringLiteral("additionalActions"), AttributeType::Transformable, action},
            {QStringLiteral("actualDeliveryDate"), AttributeType::Date, {}},
            {QStringLiteral("presented"), AttributeType::Boolean, {}},
            {QStringLiteral("activationType"), AttributeType::Integer, {}},
            {QStringLiteral("additionalActivationAction"), AttributeType::Transformable, action},
        };
        return fields;
    }

    QVariantMap encode(const QVariant& value) const override
    {
        // The exact type is required: a variant that could merely be converted to a notification
        // also yields an empty map.
        if (!value.canConvert<UserNotification>() || value.typeId() != qMetaTypeId<UserNotification>())
            return {};
        return value.value<UserNotification>().toFields();
    }
    std::optional<QVariant> decode(const QVariantMap& fields) const override
    {
        auto notification = UserNotification::fromFields(fields);
        if (!notification)
            return std::nullopt;
        return QVariant::fromValue(*notification);
    }
    QVariant field(const QVariant& value, QStringView name) const override
    {
        if (value.typeId() != qMetaTypeId<UserNotification>())
            return {};
        // A sort on timer_notification.deliveryDate asks for this field once per object, so it is
        // read straight from the variant's storage instead of building the whole field map. The
        // type check above is what makes the cast valid. No date gives an invalid variant, which
        // natural ordering puts first when ascending.
        if (name == QLatin1String("deliveryDate")) {
            const auto& date = static_cast<const UserNotification*>(value.constData())->deliveryDate;
            return date ? QVariant(*date) : QVariant();
        }
        return encode(value).value(name.toString());
    }
};

} // namespace

std::shared_ptr<const ObjectModel> quilloryObjectModel()
{
    static const std::shared_ptr<const ObjectModel> model = [] {
        std::vector<AttributeDescription> attributes{
            {TimerKeys::creationDate, AttributeType::Date, nullptr},
            {TimerKeys::description, AttributeType::String, nullptr},
            {TimerKeys::notification, AttributeType::Transformable, std::make_shared<UserNotificationTransformer>()},
        };
        std::vector<EntityDescription> entities{
            EntityDescription(Timer::entityName(), attributes, [] { return std::make_shared<Timer>(); })};
        return std::make_shared<const ObjectModel>(QStringLiteral("Quillory"), 1, std::move(entities));
    }();
    return model;
}

QString Timer::entityName()
{
    return QStringLiteral("Timer");
}

std::shared_ptr<Timer> Timer::insertNewObjectInManagedObjectContext(platform::data::ManagedObjectContext& context)
{
    return std::dynamic_pointer_cast<Timer>(context.insertNewObject(entityName()));
}

const EntityDescription* Timer::entityInManagedObjectContext(const platform::data::ManagedObjectContext& context)
{
    return context.entity(entityName());
}

QDateTime Timer::timer_creation_date() const
{
    // A record without a creation date gives an invalid QDateTime.
    return value(TimerKeys::creationDate).toDateTime();
}

void Timer::setTimer_creation_date(const QDateTime& date)
{
    setValue(TimerKeys::creationDate, date);
}

QString Timer::timer_description() const
{
    return value(TimerKeys::description).toString();
}

void Timer::setTimer_description(const QString& description)
{
    setValue(TimerKeys::description, description);
}

std::optional<UserNotification> Timer::timer_notification() const
{
    const QVariant stored = value(TimerKeys::notification);
    // An unset attribute is an invalid variant with a different type id, so this one test covers
    // both a missing and a mistyped value.
    if (stored.typeId() != qMetaTypeId<UserNotification>())
        return std::nullopt;
    return stored.value<UserNotification>();
}

void Timer::setTimer_notification(const UserNotification& notification)
{
    setValue(TimerKeys::notification, QVariant::fromValue(notification));
}

const UserNotification* Timer::storedNotification() const
{
    // Looked up once per entity: a pass over thousands of timers reads it for each.
    static const platform::data::EntityDescription* lastEntity = nullptr;
    static int lastIndex = -1;
    // The index is looked up again when the entity differs from the last call's. A negative index
    // needs no test here: valueReference() answers it with an invalid variant, and the type check
    // below then returns null.
    if (&entity() != lastEntity) {
        lastIndex = entity().indexOfAttribute(TimerKeys::notification);
        lastEntity = &entity();
    }
    // Bound by reference because the returned pointer must lead into the record's own variant, not
    // into a local that ends with this call.
    const QVariant& stored = valueReference(lastIndex);
    if (stored.typeId() != qMetaTypeId<UserNotification>())
        return nullptr;
    return static_cast<const UserNotification*>(stored.constData());
}

std::optional<QDateTime> Timer::dueDate() const
{
    const QVariant stored = value(TimerKeys::notification);
    if (stored.typeId() != qMetaTypeId<UserNotification>())
        return std::nullopt;
    // The date is copied into the result before the local variant goes away. A notification
    // without a delivery date gives none, as a missing notification does.
    return static_cast<const UserNotification*>(stored.constData())->deliveryDate;
}

} // namespace quillory
