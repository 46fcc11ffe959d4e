/*
 * Passes the store interface on to a CoreDataManager that is made on first use, and changes no
 * timer itself. Calls go down through coreDataManager(); news comes back up by two ways, the
 * manager's delegate call and the context's did-save notification, and both end in report(). An
 * edit that saves and then re-sorts can therefore reach the delegate twice, so a delegate has to
 * cope with repeated reports.
 */
#include "model/CoreDataDataModel.h"

#include "model/CoreDataSource.h"

namespace quillory {

using platform::data::ManagedObjectContext;
using platform::foundation::NotificationCenter;

CoreDataDataModel::CoreDataDataModel()
{
    // Reading the context makes the manager and opens the store now.
    m_didSave = NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContext::didSaveNotification, &coreDataManager().managedObjectContext(),
        [this](const platform::foundation::Notification& n) { managedObjectDidSaveChanges(n); });
}

CoreDataDataModel::~CoreDataDataModel()
{
    // The callback captures this, so it is taken off before the members go: a save during their
    // destruction must not reach a half-destroyed object.
    m_didSave.remove();
    // The data source refers to the manager: it goes first.
    m_tableViewDataSource.reset();
}

CoreDataManager& CoreDataDataModel::coreDataManager()
{
    // Tested on each call, so a null manager handed to setCoreDataManager() is replaced here by a
    // fresh one that reports to this object.
    if (!m_manager) {
        m_manager = std::make_unique<CoreDataManager>();
        m_manager->setDelegate(this);
    }
    return *m_manager;
}

void CoreDataDataModel::setCoreDataManager(std::unique_ptr<CoreDataManager> manager)
{
    // The data source points at the old manager, which the next line destroys;
    // tableViewDataSource() makes a new one when asked. A reference taken earlier must not be used
    // after this.
    m_tableViewDataSource.reset();
    m_manager = std::move(manager);
}

void CoreDataDataModel::report()
{
    if (m_delegate)
        m_delegate->dataModelDidChange(*this);
}

void CoreDataDataModel::coreDataManagerDidChange(CoreDataManager&)
{
    report();
}

void CoreDataDataModel::managedObjectDidSaveChanges(const platform::foundation::Notification&)
{
    report();
}

platform::ui::TableViewDataSource& CoreDataDataModel::tableViewDataSource()
{
    if (!m_tableViewDataSource)
        m_tableViewDataSource = std::make_unique<CoreDataSource>(coreDataManager());
    return *m_tableViewDataSource;
}

platform::data::ArrayController* CoreDataDataModel::arrayController()
{
    return &coreDataManager().arrayController();
}

int CoreDataDataModel::numberOfTimers()
{
    return coreDataManager().count();
}

int CoreDataDataModel::numberOfOverdueTimers()
{
    return coreDataManager().numberOfOverdueTimers();
}

void CoreDataDataModel::addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate)
{
    // The true is the manager's commit flag: the timer is saved, sorted in and reported at once.
    coreDataManager().addTimer(description, true, startDate, dueDate);
}

void CoreDataDataModel::addTimer(const QString& description, bool sorted, const QDateTime& startDate,
                                 const QDateTime& dueDate)
{
    // Here sorted lands in the manager's commit parameter: with false the timer is inserted but
    // not re-sorted or reported, and waits for save().
    coreDataManager().addTimer(description, sorted, startDate, dueDate);
}

void CoreDataDataModel::updateTimer(int index, const std::optional<QString>& description,
                                    const std::optional<QDateTime>& dueDate)
{
    coreDataManager().updateTimer(index, description, dueDate);
}

void CoreDataDataModel::removeTimer(int index)
{
    coreDataManager().removeTimer(index);
}

void CoreDataDataModel::removeAllTimers()
{
    coreDataManager().removeAllTimers();
}

void CoreDataDataModel::removeAllTimers(std::function<void()> completion)
{
    coreDataManager().removeAllTimers(completion);
}

void CoreDataDataModel::removeOverdueTimers()
{
    coreDataManager().removeOverdueTimers();
}

void CoreDataDataModel::removeOverdueTimers(double olderThan)
{
    coreDataManager().removeOverdueTimers(olderThan);
}

void CoreDataDataModel::undo()
{
    coreDataManager().undo();
}

void CoreDataDataModel::redo()
{
    coreDataManager().redo();
}

TimerValues CoreDataDataModel::timer(int index)
{
    return coreDataManager().timer(index);
}

void CoreDataDataModel::sortTimers()
{
    coreDataManager().sortTimers();
}

void CoreDataDataModel::editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate)
{
    coreDataManager().editNewestTimer(description, dueDate);
}

void CoreDataDataModel::deleteNewestTimer()
{
    coreDataManager().deleteNewestTimer();
}

void CoreDataDataModel::save()
{
    coreDataManager().saveContext();
}

} // namespace quillory
