#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace platform::usernotifications {

struct UserNotificationAction {
    QString identifier;
    QString title;
    bool operator==(const UserNotificationAction&) const = default;
};

// A notification to show at a date: what is shown, its buttons, and once delivered
// or activated, how and when.
struct UserNotification {
    enum class ActivationType { None = 0, ContentsClicked = 1, ActionButtonClicked = 2, Replied = 3, AdditionalActionClicked = 4 };

    static const QString defaultSoundName;

    std::optional<QString> identifier;
    QString title;
    QString subtitle;
    QString informativeText;
    std::optional<QDateTime> deliveryDate;
    std::optional<QString> soundName;
    bool hasActionButton = true;
    QString actionButtonTitle;
    QString otherButtonTitle;
    std::vector<UserNotificationAction> additionalActions;

    // Set by the centre.
    std::optional<QDateTime> actualDeliveryDate;
    bool presented = false;
    ActivationType activationType = ActivationType::None;
    std::optional<UserNotificationAction> additionalActivationAction;

    bool operator==(const UserNotification&) const = default;

    // Plain typed fields (text, dates, booleans, lists of records) and back; a field of
    // the wrong type makes the whole value unreadable.
    QVariantMap toFields() const;
    static std::optional<UserNotification> fromFields(const QVariantMap& fields);
};

// Both carry an identifier and the two are equal as text.
bool haveSameIdentifier(const UserNotification& a, const UserNotification& b);

} // namespace platform::usernotifications

Q_DECLARE_METATYPE(platform::usernotifications::UserNotification)
