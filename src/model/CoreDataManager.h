#pragma once

#include "model/CoreDataManagerDelegate.h"
#include "model/CoreDataStack.h"
#include "model/DataModelProtocol.h"
#include "model/Timer.h"
#include "platform/data/ArrayController.h"
#include "platform/data/FetchRequest.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillory {

// The timer store kept in the program's own store file: the sorted list of timers in an
// array controller, adding, editing and removing timers together with the notifications
// that announce them, undo, redo and save. Every change is saved at once (an add
// without commit waits for the caller's save), then re-sorted and reported.
class CoreDataManager {
public:
    CoreDataManager();
    ~CoreDataManager();
    CoreDataManager(const CoreDataManager&) = delete;
    CoreDataManager& operator=(const CoreDataManager&) = delete;

    // Not owned.
    CoreDataManagerDelegate* delegate() const { return m_delegate; }
    void setDelegate(CoreDataManagerDelegate* delegate) { m_delegate = delegate; }

    CoreDataStack& coreDataStack() { return m_stack; }
    platform::data::ManagedObjectContext& managedObjectContext();
    platform::data::ArrayController& arrayController();
    void setArrayController(std::unique_ptr<platform::data::ArrayController> controller);

    int count();
    int numberOfOverdueTimers();
    void addTimer(const QString& description, bool commit, const QDateTime& startDate, const QDateTime& dueDate);
    void updateTimer(int index, const std::optional<QString>& description, const std::optional<QDateTime>& dueDate);
    void removeTimer(int index);
    void removeAllTimers();
    void removeAllTimers(const std::function<void()>& completion);
    void removeOverdueTimers();
    void removeOverdueTimers(double olderThan);
    void undo();
    void redo();
    TimerValues timer(int index);
    void sortTimers();
    void editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate);
    void deleteNewestTimer();
    void saveContext();
    void applySortDescriptors();

    // Upcoming timers first, soonest first, then past ones, latest first; a date equal
    // to `now` is upcoming. `now` is read once per sort by the caller.
    static int dueDateComparator(const QDateTime& a, const QDateTime& b, const QDateTime& now);
    static platform::data::SortDescriptor dueDateSortDescriptor();

private:
    std::shared_ptr<Timer> arrangedTimer(int index);
    // After undo or redo: the records due after now have their notifications scheduled as
    // they stand in the records; the schedule holds nothing else.
    void reconcileNotifications();
    void scheduleMissingNotifications();
    void tellDelegate();

    CoreDataStack m_stack;
    CoreDataManagerDelegate* m_delegate = nullptr;
    std::unique_ptr<platform::data::ArrayController> m_arrayController;
};

} // namespace quillory
