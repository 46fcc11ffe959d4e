#pragma once

#include "platform/data/ManagedObject.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/ObjectModel.h"
#include "platform/usernotifications/UserNotification.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace quillory {

// The record of one timer in the local store: when it was made, the user's description
// and the notification that announces it (whose delivery date is the due date).
class Timer : public platform::data::ManagedObject {
public:
    Timer() = default;

    static QString entityName();
    // A new object of the entity in the context, when the entity's objects are Timers.
    static std::shared_ptr<Timer> insertNewObjectInManagedObjectContext(platform::data::ManagedObjectContext& context);
    static const platform::data::EntityDescription* entityInManagedObjectContext(
        const platform::data::ManagedObjectContext& context);

    QDateTime timer_creation_date() const;
    void setTimer_creation_date(const QDateTime& date);
    // Empty when the record has none.
    QString timer_description() const;
    void setTimer_description(const QString& description);
    // None when the stored value is missing or not a user notification.
    std::optional<platform::usernotifications::UserNotification> timer_notification() const;
    void setTimer_notification(const platform::usernotifications::UserNotification& notification);

    // The stored notification itself, without a copy; null when there is none. Valid
    // until the record changes.
    const platform::usernotifications::UserNotification* storedNotification() const;

    // The timer's due date: its notification's delivery date.
    std::optional<QDateTime> dueDate() const;
};

namespace TimerKeys {
inline const QString creationDate = QStringLiteral("timer_creation_date");
inline const QString description = QStringLiteral("timer_description");
inline const QString notification = QStringLiteral("timer_notification");
inline const QString dueDateKeyPath = QStringLiteral("timer_notification.deliveryDate");
} // namespace TimerKeys

// The data model "Quillory": the one entity "Timer". The notification is kept as its
// plain fields, never as an archived object.
std::shared_ptr<const platform::data::ObjectModel> quilloryObjectModel();

} // namespace quillory
