/*
 * Keeps three things in step: the timer records in the context, the sorted list in the array
 * controller, and the notifications in the notification centre. A typical change looks up a
 * record, edits it and its notification, saves the context and ends in sortTimers(), which
 * re-sorts and then tells the delegate. Undo and redo change records without touching the centre,
 * so they run reconcileNotifications() to bring it back in line. The controller is made on first
 * use. Indexes refer to the sorted list and can go stale after a re-sort.
 */
#include "model/CoreDataManager.h"

#include "model/ManagedObjectContextHelper.h"
#include "model/NotificationManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "toolkit/StringExtensions.h"

#include <unordered_set>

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
    // The controller lets go of the context while m_stack, which owns it, is still alive.
    if (m_arrayController)
        m_arrayController->setManagedObjectContext(nullptr);
}

ManagedObjectContext& CoreDataManager::managedObjectContext()
{
    return m_stack.managedObjectContext();
}

// Returns -1, 0 or 1. With now at 12:00, the times 10:00, 11:00, 12:00 and 13:00 come out as
// 12:00, 13:00, 11:00, 10:00.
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
    // The order of dueDateComparator as a rank: upcoming by date, then past by date
    // backwards; a timer without a date (none is made so) goes last.
    descriptor.rankKey = [](const QVariant& value, const QDateTime& now) -> SortDescriptor::Rank {
        if (value.typeId() != QMetaType::QDateTime)
            return {2, 0};
        const qint64 due = static_cast<const QDateTime*>(value.constData())->toMSecsSinceEpoch();
        const qint64 at = now.toMSecsSinceEpoch();
        // Ranks compare by group, then by number. With now at 1000, due 1000 gives {0, 1000}, 1500
        // gives {0, 1500}, 900 gives {1, -900} and 400 gives {1, -400}, in that order: the minus
        // sign puts the later past date first.
        return due < at ? SortDescriptor::Rank{1, -due} : SortDescriptor::Rank{0, due};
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
        // A failed fetch is written out and is not fatal: the controller is kept with whatever it
        // holds.
        if (platform::Status fetched = controller->fetch(); !fetched.ok())
            foundation::StandardOutput::writeLine(fetched.error().localizedDescription);
        // Stored before reconcileNotifications() runs, because that method calls arrayController()
        // again: with the member still empty it would build another controller and recurse without
        // end.
        m_arrayController = std::move(controller);
        // The store and the schedule are two files: a crash between their writes, or a
        // schedule file damaged and set aside, leaves them apart. The store's records are
        // what counts: an upcoming timer is never left silent.
        reconcileNotifications();
    }
    return *m_arrayController;
}

void CoreDataManager::setArrayController(std::unique_ptr<ArrayController> controller)
{
    // A controller given here is used as it is, without the fetch, sort order and reconciling of
    // the lazy path; null brings that path back.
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
    // Null when the controller gives no object, or one that is not a Timer; the editing callers
    // then leave without changing anything.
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
    // Without commit neither the sort nor the report happens here: a caller can add many timers
    // and finish with one saveContext(), which does both.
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
    // A record without a notification goes too; there is just nothing to withdraw.
    if (auto notification = timer->timer_notification())
        NotificationManager::removeNotificationWithIdentifier(*notification);
    // Comes after the withdrawal, since the notification is read from the record that goes here.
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

// Goes over the timers once to schedule or deliver what the centre lacks and once more to collect
// their identifiers, then sweeps the schedule if the counts show an entry without a timer. The
// records themselves are not changed.
void CoreDataManager::reconcileNotifications()
{
    UserNotificationCenter& center = UserNotificationCenter::defaultCenter();
    const QDateTime now = foundation::Clock::current().now();
    // Read in place, one look-up per timer: with thousands of timers this runs at every
    // opening.
    std::size_t known = 0;
    // With timers A, B and C, of which A and B are scheduled, and a stray entry X, known ends at 2
    // and added at 1. The schedule then holds 4, and 3 being less than 4 starts the sweep that
    // withdraws X. Without X it is 3 against 3, and the method ends early.
    std::size_t added = 0;
    for (const auto& object : arrayController().arrangedObjects()) {
        const auto* timer = dynamic_cast<const Timer*>(object.get());
        const UserNotification* notification = timer ? timer->storedNotification() : nullptr;
        if (!notification || !notification->identifier)
            continue;
        const UserNotification* scheduled = center.scheduledNotification(*notification->identifier);
        if (scheduled)
            ++known;
        // A date equal to now counts as due here, though the sort order still lists it as
        // upcoming.
        if (!notification->deliveryDate || *notification->deliveryDate <= now) {
            // One already due and still scheduled is delivered next. One the schedule lost
            // (damaged and set aside, or a crash between the two files' writes) and never
            // delivered is delivered now, like the scheduled ones.
            if (!scheduled && notification->deliveryDate
                && !center.wasDelivered(*notification->identifier, notification->deliveryDate))
                center.deliverNotification(UserNotification(*notification));
            continue;
        }
        // Date and title are compared so that an unchanged entry is not scheduled again; a
        // differing one is replaced and stays counted in known.
        if (!scheduled || scheduled->deliveryDate != notification->deliveryDate || scheduled->title != notification->title) {
            added += scheduled ? 0 : 1;
            center.scheduleNotification(UserNotification(*notification));
        }
    }
    // The views point into the identifiers that the timers hold, which spares a copy per timer; no
    // timer may change its notification while the set is in use.
    std::unordered_set<QStringView> records;
    for (const auto& object : arrayController().arrangedObjects()) {
        const auto* timer = dynamic_cast<const Timer*>(object.get());
        const UserNotification* notification = timer ? timer->storedNotification() : nullptr;
        if (notification && notification->identifier)
            records.insert(*notification->identifier);
    }
    // What the centre remembers of deliveries is kept only for timers that still exist.
    center.forgetDeliveriesExcept([&](const QString& id) { return records.count(QStringView(id)) > 0; });
    // Every scheduled notification belongs to a timer: nothing to withdraw.
    if (known + added >= center.scheduledCount())
        return;
    for (const QString& id : center.scheduledIdentifiers()) {
        if (records.count(QStringView(id)))
            continue;
        UserNotification orphan;
        orphan.identifier = id;
        center.removeScheduledNotification(orphan);
    }
}

void CoreDataManager::undo()
{
    // Undoing a removal brings back a record whose notification was withdrawn, and undoing an add
    // leaves a notification without a record; reconciling settles both before the save.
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
    // The order depends on the current time, so setting the descriptors again also moves timers
    // that fell due since the last sort. The delegate is told last and finds the list in order.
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
        // Nothing to schedule, but the new description is kept at once like any edit.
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
    // A timer may be waiting or already announced, so both lists are searched for its
    // notification.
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
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // context. With nothing to save, the list is still re-sorted and reported.
    quillory::saveContext(managedObjectContext());
    sortTimers();
}

void CoreDataManager::applySortDescriptors()
{
    arrayController().setSortDescriptors({dueDateSortDescriptor()});
}

} // namespace quillory
