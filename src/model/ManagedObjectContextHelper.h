#pragma once

#include "model/Timer.h"
#include "platform/data/ManagedObjectContext.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillory {

// The fetches, counts, deletions and the one insertion that the local store performs
// on its timers. Each takes the context to work on.
struct ManagedObjectContextHelper {
    ManagedObjectContextHelper() = delete;

    struct DescriptionAndDueDate {
        QString description;
        std::optional<QDateTime> dueDate;
    };

    // Every timer in store order; the closure may set the flag to stop. Saves after a
    // complete pass, never after a stop.
    static void enumerateTimers(platform::data::ManagedObjectContext& context,
                                const std::function<void(Timer& timer, bool& stop)>& block);
    // Saves only when it answers false.
    static bool containsExpiredTimer(platform::data::ManagedObjectContext& context);
    static int countTimers(platform::data::ManagedObjectContext& context);
    // The empty text and no date for an index outside the timers.
    static DescriptionAndDueDate descriptionAndDueDate(int index, platform::data::ManagedObjectContext& context);
    static void deleteAllTimers(platform::data::ManagedObjectContext& context);
    static void deleteExpiredTimers(platform::data::ManagedObjectContext& context);
    static void deleteTimers(double olderThan, platform::data::ManagedObjectContext& context);
    static int countExpiredTimers(platform::data::ManagedObjectContext& context);
    static std::shared_ptr<Timer> newestTimer(platform::data::ManagedObjectContext& context);
    // Builds and schedules the timer's notification, then inserts the timer with it.
    static void insertTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate,
                            platform::data::ManagedObjectContext& context, bool save);

    // The notification every timer of this store carries.
    static platform::usernotifications::UserNotification makeNotification(const QString& title,
                                                                          const QString& informativeText,
                                                                          const QDateTime& dueDate);
    // The notification's title for a description: "Reminder" when it is blank.
    static QString titleForDescription(const QString& description);
};

} // namespace quillory
