#include "model/CoreDataManager.h"

#include "model/ManagedObjectContextHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "timerlist/NotificationManager.h"
#include "toolkit/StringExtensions.h"

#include <unordered_map>

namespace quillory {

using platform::data::ArrayController;
using platform::data::ManagedObjectContext;
using platform::data::SortDescriptor;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationCenter;
namespace foundation = platform::foundation;

CoreDataManager::CoreDataManager() = default;

CoreDataManager::~CoreDataManager()
{
    if (m_arrayController)
        m_arrayController->setManagedObjectContext(nullptr);
}

ManagedObjectContext& CoreDataManager::managedObjectContext()
{
    return m_stack.managedObjectContext();
}

int CoreDataManager::dueDateComparator(const QDateTime& a, const QDateTime& b, const QDateTime& now)
{
    const bool aPast = a < now;
    const bool bPast = b < now;
    auto compare = [](const QDateTime& l, const QDateTime& r) { return l < r ? -1 : (r < l ? 1 : 0); };
    if (aPast && bPast)
        return compare(b, a);
    if (aPast)
        return 1;
    if (bPast)
        return -1;
    return compare(a, b);
}

SortDescriptor CoreDataManager::dueDateSortDescriptor()
{
    SortDescriptor descriptor;
    descriptor.keyPath = TimerKeys::dueDateKeyPath;
    descriptor.ascending = true;
    descriptor.comparator = [](const QVariant& a, const QVariant& b, const QDateTime& now) {
        // A timer without a date (none is made so) goes last.
        const bool aDate = a.typeId() == QMetaType::QDateTime;
        const bool bDate = b.typeId() == QMetaType::QDateTime;
        if (!aDate || !bDate)
            return aDate == bDate ? 0 : (aDate ? -1 : 1);
        return dueDateComparator(a.toDateTime(), b.toDateTime(), now);
    };
    return descriptor;
}

ArrayController& CoreDataManager::arrayController()
{
    if (!m_arrayController) {
        auto controller = std::make_unique<ArrayController>();
        controller->setEntityName(Timer::entityName());
        controller->setAutomaticallyPreparesContent(true);
        controller->setManagedObjectContext(&managedObjectContext());
        controller->setAutomaticallyRearrangesObjects(true);
        controller->setSortDescriptors({dueDateSortDescriptor()});
        if (platform::Status fetched = controller->fetch(); !fetched.ok())
            foundation::StandardOutput::writeLine(fetched.error().localizedDescription);
        m_arrayController = std::move(controller);
        scheduleMissingNotifications();
    }
    return *m_arrayController;
}

void CoreDataManager::setArrayController(std::unique_ptr<ArrayController> controller)
{
    m_arrayController = std::move(controller);
}

int CoreDataManager::count()
{
    return arrayController().count();
}

int CoreDataManager::numberOfOverdueTimers()
{
    return ManagedObjectContextHelper::countExpiredTimers(managedObjectContext());
}

std::shared_ptr<Timer> CoreDataManager::arrangedTimer(int index)
{
    return std::dynamic_pointer_cast<Timer>(arrayController().objectAtArrangedObjectIndex(index));
}

void CoreDataManager::tellDelegate()
{
    if (m_delegate)
        m_delegate->coreDataManagerDidChange(*this);
}

void CoreDataManager::addTimer(const QString& description, bool commit, const QDateTime& startDate,
                               const QDateTime& dueDate)
{
    ManagedObjectContextHelper::insertTimer(description, startDate, dueDate, managedObjectContext(), commit);
    if (commit)
        sortTimers();
}

void CoreDataManager::updateTimer(int index, const std::optional<QString>& description,
                                  const std::optional<QDateTime>& dueDate)
{
    auto timer = arrangedTimer(index);
    if (!timer)
        return;
    auto notification = timer->timer_notification();
    if (!notification)
        return;
    if (description) {
        timer->setTimer_description(*description);
        notification->title = ManagedObjectContextHelper::titleForDescription(*description);
    }
    if (dueDate)
        notification->deliveryDate = dueDate->toUTC();
    // The centre keeps one notification per identifier: this replaces the earlier one.
    NotificationManager::schedule(*notification);
    // The record carries the changed notification, and the change is saved.
    timer->setTimer_notification(*notification);
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::removeTimer(int index)
{
    auto timer = arrangedTimer(index);
    if (!timer)
        return;
    auto notification = timer->timer_notification();
    if (!notification)
        return;
    NotificationManager::removeNotificationWithIdentifier(*notification);
    arrayController().removeObjectAtArrangedObjectIndex(index);
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::removeAllTimers()
{
    ArrayController& controller = arrayController();
    controller.removeObjectsAtArrangedObjectIndexes(0, controller.count());
    ManagedObjectContextHelper::deleteAllTimers(managedObjectContext());
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    center.setScheduledNotifications({});
    center.removeAllDeliveredNotifications();
    sortTimers();
}

void CoreDataManager::removeAllTimers(const std::function<void()>& completion)
{
    removeAllTimers();
    if (completion)
        completion();
}

void CoreDataManager::removeOverdueTimers()
{
    ManagedObjectContextHelper::deleteExpiredTimers(managedObjectContext());
    UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();
    sortTimers();
}

void CoreDataManager::removeOverdueTimers(double olderThan)
{
    ManagedObjectContextHelper::deleteTimers(olderThan, managedObjectContext());
    UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();
    sortTimers();
}

void CoreDataManager::scheduleMissingNotifications()
{
    // A schedule that was lost (its state file damaged and set aside) must not silence
    // the stored timers: each upcoming one the centre does not know is scheduled again
    // from its record. Nothing else is touched.
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    const QDateTime now = foundation::Clock::current().now();
    std::unordered_map<QString, bool> known;
    for (const UserNotification& n : center.scheduledNotifications()) {
        if (n.identifier)
            known.emplace(*n.identifier, true);
    }
    for (const auto& object : m_arrayController->arrangedObjects()) {
        auto timer = std::dynamic_pointer_cast<Timer>(object);
        auto notification = timer ? timer->timer_notification() : std::nullopt;
        if (!notification || !notification->identifier || !notification->deliveryDate
            || *notification->deliveryDate <= now || known.count(*notification->identifier))
            continue;
        center.scheduleNotification(*notification);
    }
}

void CoreDataManager::reconcileNotifications()
{
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    const QDateTime now = foundation::Clock::current().now();
    std::unordered_map<QString, UserNotification> scheduled;
    for (UserNotification& n : center.scheduledNotifications()) {
        if (n.identifier)
            scheduled.emplace(*n.identifier, std::move(n));
    }
    std::unordered_map<QString, bool> records;
    for (const auto& object : arrayController().arrangedObjects()) {
        auto timer = std::dynamic_pointer_cast<Timer>(object);
        if (!timer)
            continue;
        auto notification = timer->timer_notification();
        if (!notification || !notification->identifier)
            continue;
        const QString& id = *notification->identifier;
        const bool upcoming = notification->deliveryDate && *notification->deliveryDate > now;
        records[id] = upcoming;
        auto found = scheduled.find(id);
        if (!upcoming) {
            if (found != scheduled.end())
                center.removeScheduledNotification(*notification);
            continue;
        }
        if (found == scheduled.end() || found->second.deliveryDate != notification->deliveryDate
            || found->second.title != notification->title)
            center.scheduleNotification(*notification);
    }
    for (const auto& [id, n] : scheduled) {
        if (!records.count(id))
            center.removeScheduledNotification(n);
    }
}

void CoreDataManager::undo()
{
    managedObjectContext().undo();
    reconcileNotifications();
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::redo()
{
    managedObjectContext().redo();
    reconcileNotifications();
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

TimerValues CoreDataManager::timer(int index)
{
    const QDateTime now = foundation::Clock::current().now();
    auto timer = arrangedTimer(index);
    if (!timer)
        return {QString(), now, now};
    const auto due = timer->dueDate();
    if (!due)
        return {QString(), now, now};
    return {timer->timer_description(), timer->timer_creation_date(), *due};
}

void CoreDataManager::sortTimers()
{
    applySortDescriptors();
    tellDelegate();
}

void CoreDataManager::editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate)
{
    if (!dueDate && isBlank(description))
        return;
    auto timer = ManagedObjectContextHelper::newestTimer(managedObjectContext());
    if (!timer)
        return;
    timer->setTimer_description(description);
    auto notification = timer->timer_notification();
    if (!notification) {
        quillory::saveContext(managedObjectContext());
        sortTimers();
        return;
    }
    notification->title = ManagedObjectContextHelper::titleForDescription(description);
    NotificationManager::schedule(*notification);
    timer->setTimer_notification(*notification);
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::deleteNewestTimer()
{
    auto timer = ManagedObjectContextHelper::newestTimer(managedObjectContext());
    if (!timer)
        return;
    auto notification = timer->timer_notification();
    if (!notification)
        return;
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    if (auto found = NotificationManager::notificationWithIdentifier(*notification, center.scheduledNotifications()))
        center.removeScheduledNotification(*found);
    if (auto found = NotificationManager::notificationWithIdentifier(*notification, center.deliveredNotifications()))
        center.removeDeliveredNotification(*found);
    managedObjectContext().deleteObject(timer);
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::saveContext()
{
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::applySortDescriptors()
{
    arrayController().setSortDescriptors({dueDateSortDescriptor()});
}

} // namespace quillory
