/*
 * Reads and changes the timers of a managed object context on behalf of its callers. Most
 * operations fetch the whole list, walk it and finish with saveContext(), which stops the program
 * if the save fails. Fetch errors are milder: they are written to standard output and look like an
 * empty list, a count of 0 or a null timer. insertTimer() also schedules the user notification
 * that belongs to the new timer.
 */
#include "model/ManagedObjectContextHelper.h"

#include "model/CoreDataStack.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Uuid.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "toolkit/StringExtensions.h"
#include "toolkit/TimeFormatter.h"

namespace quillory {

using platform::data::FetchRequest;
using platform::data::ManagedObjectContext;
using platform::foundation::localized;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationCenter;
namespace foundation = platform::foundation;

namespace {

// Every timer in store order; nothing after an error, or when something fetched is not a Timer.
std::vector<std::shared_ptr<Timer>> fetchTimers(ManagedObjectContext& context)
{
    FetchRequest request;
    request.entityName = Timer::entityName();
    auto result = context.execute(request);
    if (!result.ok()) {
        foundation::StandardOutput::writeLine(result.error().localizedDescription);
        return {};
    }
    std::vector<std::shared_ptr<Timer>> timers;
    timers.reserve(result->size());
    for (const auto& object : result.value()) {
        // One object of another type empties the whole result, so callers act on the full list or
        // on nothing, not on a part of it.
        auto timer = std::dynamic_pointer_cast<Timer>(object);
        if (!timer)
            return {};
        timers.push_back(std::move(timer));
    }
    return timers;
}

bool isExpired(const Timer& timer)
{
    const auto due = timer.dueDate();
    // A timer without a due date does not expire, and one due at exactly this moment has not
    // expired yet.
    return due && *due < foundation::Clock::current().now();
}

} // namespace

void ManagedObjectContextHelper::enumerateTimers(ManagedObjectContext& context,
                                                 const std::function<void(Timer&, bool&)>& block)
{
    // The list holds shared pointers of its own, so the block may delete a timer from the context
    // without upsetting the loop.
    for (const auto& timer : fetchTimers(context)) {
        bool stop = false;
        block(*timer, stop);
        // Stopping skips the save below, so changes the block has made so far stay unsaved in the
        // context.
        if (stop)
            return;
    }
    saveContext(context);
}

// Saves only after walking the whole list; finding an expired timer returns at once, without a
// save.
bool ManagedObjectContextHelper::containsExpiredTimer(ManagedObjectContext& context)
{
    for (const auto& timer : fetchTimers(context)) {
        if (isExpired(*timer))
            return true;
    }
    saveContext(context);
    return false;
}

int ManagedObjectContextHelper::countTimers(ManagedObjectContext& context)
{
    FetchRequest request;
    request.entityName = Timer::entityName();
    // Counts without loading the timers and without saving. A result of 0 can also mean that the
    // count failed.
    auto count = context.count(request);
    if (!count.ok()) {
        foundation::StandardOutput::writeLine(count.error().localizedDescription);
        return 0;
    }
    return count.value();
}

ManagedObjectContextHelper::DescriptionAndDueDate ManagedObjectContextHelper::descriptionAndDueDate(
    int index, ManagedObjectContext& context)
{
    const auto timers = fetchTimers(context);
    // An index outside the list, or a failed fetch, gives an empty description and no due date.
    if (index < 0 || static_cast<std::size_t>(index) >= timers.size())
        return {};
    const auto& timer = timers[static_cast<std::size_t>(index)];
    return {timer->timer_description(), timer->dueDate()};
}

void ManagedObjectContextHelper::deleteAllTimers(ManagedObjectContext& context)
{
    for (const auto& timer : fetchTimers(context))
        context.deleteObject(timer);
    saveContext(context);
}

void ManagedObjectContextHelper::deleteExpiredTimers(ManagedObjectContext& context)
{
    for (const auto& timer : fetchTimers(context)) {
        if (isExpired(*timer))
            context.deleteObject(timer);
    }
    saveContext(context);
}

void ManagedObjectContextHelper::deleteTimers(double olderThan, ManagedObjectContext& context)
{
    for (const auto& timer : fetchTimers(context)) {
        const auto due = timer->dueDate();
        if (!due)
            continue;
        // Age in seconds: due at 12:00:00 and now 12:01:30 gives 90.0, so the timer goes with
        // olderThan 60 and stays with 120.
        const double age = static_cast<double>(due->msecsTo(foundation::Clock::current().now())) / 1000.0;
        // Whatever the interval, a timer that is not past due stays.
        if (isExpired(*timer) && age >= olderThan)
            context.deleteObject(timer);
    }
    saveContext(context);
}

int ManagedObjectContextHelper::countExpiredTimers(ManagedObjectContext& context)
{
    int count = 0;
    for (const auto& timer : fetchTimers(context)) {
        if (isExpired(*timer))
            ++count;
    }
    saveContext(context);
    return count;
}

std::shared_ptr<Timer> ManagedObjectContextHelper::newestTimer(ManagedObjectContext& context)
{
    FetchRequest request;
    request.entityName = Timer::entityName();
    // Latest creation date first, so the single row fetched is the newest. insertTimer() stores
    // the start date under this key, so newest means the latest start, not the last insertion.
    request.sortDescriptors = {{TimerKeys::creationDate, false, {}, {}}};
    request.fetchLimit = 1;
    auto result = context.execute(request);
    if (!result.ok()) {
        foundation::StandardOutput::writeLine(result.error().localizedDescription);
        return nullptr;
    }
    if (result->empty())
        return nullptr;
    // Null here means the object is not a Timer; callers also get null for an empty store or a
    // failed fetch, and must check.
    return std::dynamic_pointer_cast<Timer>(result->front());
}

QString ManagedObjectContextHelper::titleForDescription(const QString& description)
{
    // Knows no dates, so unlike insertTimer() it keeps a generated default title as an ordinary
    // description.
    return isBlank(description) ? localized("Reminder", "") : description;
}

UserNotification ManagedObjectContextHelper::makeNotification(const QString& title, const QString& informativeText,
                                                              const QDateTime& dueDate)
{
    UserNotification n;
    n.deliveryDate = dueDate.toUTC();
    n.title = title;
    n.informativeText = informativeText;
    n.soundName = UserNotification::defaultSoundName;
    // A fresh identifier on each call keeps two timers with the same text and due date apart.
    n.identifier = foundation::makeUuidString();
    n.hasActionButton = true;
    n.otherButtonTitle = QString();
    n.actionButtonTitle = localized("Later", "Later action in notification");
    n.additionalActions = {
        {QStringLiteral("RemindMeIn5Minutes"), localized("Remind Me in 5 Minutes", "")},
        {QStringLiteral("RemindMeIn1Hour"), localized("Remind Me in an Hour", "")},
        {QStringLiteral("RemindMeTomorrow"), localized("Remind Me Tomorrow", "")},
        {QStringLiteral("Ignore"), localized("Ignore", "")},
    };
    return n;
}

void ManagedObjectContextHelper::insertTimer(const QString& description, const QDateTime& startDate,
                                             const QDateTime& dueDate, ManagedObjectContext& context, bool save)
{
    const QString informativeText = TimeFormatter::defaultTimerTitle(startDate, dueDate);
    // Text equal to the title generated from these dates counts as no description: the
    // notification is titled with the localized "Reminder" and the timer stores an empty string.
    const bool useDefaultTitle = isBlank(description) || description == informativeText;
    const QString title = useDefaultTitle ? localized("Reminder", "") : description;
    const UserNotification notification = makeNotification(title, informativeText, dueDate);

    UserNotificationCenter::defaultCenter().scheduleNotification(notification);

    auto timer = Timer::insertNewObjectInManagedObjectContext(context);
    if (!timer)
        return;
    timer->setValue(TimerKeys::creationDate, startDate.toUTC());
    timer->setValue(TimerKeys::description, useDefaultTitle ? QString() : description);
    // The same value that was scheduled, identifier included. The due date is written nowhere else
    // here; it is kept as this notification's delivery date.
    timer->setValue(TimerKeys::notification, QVariant::fromValue(notification));
    // With `save` false the timer exists only as an unsaved change, so a caller adding a batch
    // must save the context once at the end.
    if (save)
        saveContext(context);
}

} // namespace quillory
