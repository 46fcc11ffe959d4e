/*
 * Turns a notification into a map of plain typed fields and back, so that it can be stored.
 * toFields leaves out what is unset, and fromFields gives a missing field its default but refuses
 * the whole value when a field has the wrong type. The two must stay in step: a field added to one
 * needs the same key and type in the other.
 */
#include "platform/usernotifications/UserNotification.h"

#include <QVariantList>

namespace platform::usernotifications {

const QString UserNotification::defaultSoundName = QStringLiteral("DefaultSound");

namespace {

// Shared by the list of additional actions and by the chosen one, so both have the same form and
// actionFromFields reads either.
QVariantMap actionFields(const UserNotificationAction& action)
{
    return {{QStringLiteral("identifier"), action.identifier}, {QStringLiteral("title"), action.title}};
}

std::optional<UserNotificationAction> actionFromFields(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant id = map.value(QStringLiteral("identifier"));
    const QVariant title = map.value(QStringLiteral("title"));
    // The identifier must be there and be text, as it is what a click is matched by. A missing
    // title is read as empty, but one of another type refuses the action.
    if (id.typeId() != QMetaType::QString || (title.isValid() && title.typeId() != QMetaType::QString))
        return std::nullopt;
    return UserNotificationAction{id.toString(), title.toString()};
}

} // namespace

QVariantMap UserNotification::toFields() const
{
    QVariantMap f;
    // Left out when unset, so that reading back tells no identifier from an empty one.
    if (identifier)
        f.insert(QStringLiteral("identifier"), *identifier);
    f.insert(QStringLiteral("title"), title);
    if (!subtitle.isEmpty())
        f.insert(QStringLiteral("subtitle"), subtitle);
    f.insert(QStringLiteral("informativeText"), informativeText);
    // Stored in UTC, so the moment stays the same if the time zone of the machine changes. An
    // invalid date is treated like none, because fromFields would refuse it.
    if (deliveryDate && deliveryDate->isValid())
        f.insert(QStringLiteral("deliveryDate"), deliveryDate->toUTC());
    if (soundName)
        f.insert(QStringLiteral("soundName"), *soundName);
    f.insert(QStringLiteral("hasActionButton"), hasActionButton);
    f.insert(QStringLiteral("actionButtonTitle"), actionButtonTitle);
    f.insert(QStringLiteral("otherButtonTitle"), otherButtonTitle);
    QVariantList actions;
    for (const auto& action : additionalActions)
        actions.push_back(actionFields(action));
    f.insert(QStringLiteral("additionalActions"), actions);
    if (actualDeliveryDate && actualDeliveryDate->isValid())
        f.insert(QStringLiteral("actualDeliveryDate"), actualDeliveryDate->toUTC());
    // Written only when true; fromFields takes a missing field as false.
    if (presented)
        f.insert(QStringLiteral("presented"), true);
    if (activationType != ActivationType::None)
        f.insert(QStringLiteral("activationType"), static_cast<qint64>(activationType));
    if (additionalActivationAction)
        f.insert(QStringLiteral("additionalActivationAction"), actionFields(*additionalActivationAction));
    return f;
}

std::optional<UserNotification> UserNotification::fromFields(const QVariantMap& f)
{
    UserNotification n;
    // The helpers below clear this on a wrong type and carry on; it is checked once at the end.
    bool ok = true;
    // True only if the field is there and is text, so the optional fields can stay unset when it
    // is missing. On false, out keeps its value.
    auto text = [&](const char* key, QString& out) {
        const QVariant v = f.value(QLatin1String(key));
        if (!v.isValid())
            return false;
        if (v.typeId() != QMetaType::QString) {
            ok = false;
            return false;
        }
        out = v.toString();
        return true;
    };
    auto date = [&](const char* key) -> std::optional<QDateTime> {
        const QVariant v = f.value(QLatin1String(key));
        if (!v.isValid())
            return std::nullopt;
        // A date that is there but invalid counts as damage, not as a missing date.
        if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) {
            ok = false;
            return std::nullopt;
        }
        return v.toDateTime().toUTC();
    };
    // The fallback is for a missing field only; a number or a text in its place clears ok.
    auto flag = [&](const char* key, bool fallback) {
        const QVariant v = f.value(QLatin1String(key));
        if (!v.isValid())
            return fallback;
        if (v.typeId() != QMetaType::Bool) {
            ok = false;
            return fallback;
        }
        return v.toBool();
    };
    // Reused for both optional texts, and read only after text returned true, so an earlier value
    // can't leak into the next field.
    QString s;
    if (text("identifier", s))
        n.identifier = s;
    text("title", n.title);
    text("subtitle", n.subtitle);
    text("informativeText", n.informativeText);
    n.deliveryDate = date("deliveryDate");
    if (text("soundName", s))
        n.soundName = s;
    // The fallback matches the default in the struct, so a map without the field reads like a
    // fresh notification.
    n.hasActionButton = flag("hasActionButton", true);
    text("actionButtonTitle", n.actionButtonTitle);
    text("otherButtonTitle", n.otherButtonTitle);
    const QVariant actions = f.value(QStringLiteral("additionalActions"));
    if (actions.isValid()) {
        if (actions.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        // One bad action refuses the whole notification, so a button is never silently lost.
        for (const QVariant& item : actions.toList()) {
            auto action = actionFromFields(item);
            if (!action)
                return std::nullopt;
            n.additionalActions.push_back(*action);
        }
    }
    n.actualDeliveryDate = date("actualDeliveryDate");
    n.presented = flag("presented", false);
    const QVariant activation = f.value(QStringLiteral("activationType"));
    if (activation.isValid()) {
        const qint64 value = activation.toLongLong();
        // Only whole-number types from 0 to 4, the range of ActivationType, are taken: 4 is
        // AdditionalActionClicked, while 5, -1, the text "2" and the double 2.0 are refused.
        if ((activation.typeId() != QMetaType::LongLong && activation.typeId() != QMetaType::Int) || value < 0 || value > 4)
            return std::nullopt;
        n.activationType = static_cast<ActivationType>(value);
    }
    const QVariant chosen = f.value(QStringLiteral("additionalActivationAction"));
    if (chosen.isValid()) {
        auto action = actionFromFields(chosen);
        if (!action)
            return std::nullopt;
        n.additionalActivationAction = *action;
    }
    if (!ok)
        return std::nullopt;
    return n;
}

bool haveSameIdentifier(const UserNotification& a, const UserNotification& b)
{
    // Two notifications without identifiers are never the same, even if all else is equal.
    return a.identifier && b.identifier && *a.identifier == *b.identifier;
}

} // namespace platform::usernotifications
