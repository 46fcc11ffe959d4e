/*
 * Keeps one timer store active, passes store calls on to it and moves the timers across when
 * another store is chosen. A switch to the program's own store completes within setModelStorage();
 * a switch to reminders only starts there and goes on when the pending store's answer arrives as a
 * notification. Both paths point m_active at the new store first, and leave() then parks the old
 * one in m_leaving while migrateTimers() copies and empties it. Change reports travel the other
 * way, from the active store through dataModelDidChange() to the notification centre.
 */
#include "model/DataModelManager.h"

#include "model/DataModelManagerDelegate.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "toolkit/StringExtensions.h"
#include "toolkit/TimeFormatter.h"

namespace quillory {

using platform::foundation::MainQueue::async;
using platform::foundation::NotificationCenter;
using platform::foundation::StandardOutput::writeLine;

DataModelManager::DataModelManager(StoreFactory makeCoreDataStore, StoreFactory makeRemindersStore)
    : DataModelManager(std::move(makeCoreDataStore), std::move(makeRemindersStore), NotificationCenter::defaultCenter())
{
}

DataModelManager::DataModelManager(StoreFactory makeCoreDataStore, NotificationCenter& center)
    : DataModelManager(std::move(makeCoreDataStore), StoreFactory{}, center)
{
}

// The other two constructors only fill in the default centre or an empty reminders factory and end
// here. The centre is held by reference, so it must outlive the manager.
DataModelManager::DataModelManager(StoreFactory makeCoreDataStore, StoreFactory makeRemindersStore,
                                   NotificationCenter& center)
    : m_makeCoreDataStore(std::move(makeCoreDataStore))
    , m_makeRemindersStore(std::move(makeRemindersStore))
    , m_center(center)
{
    // The factory must be callable and return a store, since the pointer is used below without a
    // check. From here on m_active is set, which dataModel() relies on.
    m_coreDataDataModel = m_makeCoreDataStore();
    m_active = m_coreDataDataModel.get();
    m_active->setDelegate(this);
    m_active->sortTimers();
}

DataModelManager::~DataModelManager()
{
    // Handles are revoked first, so that relays and completions still queued do not run on a
    // half-destroyed manager. Stores in m_leaving need no step here because leave() has already
    // cleared their delegate.
    revokeWeakHandles();
    removePermissionObservers();
    for (DataModelRequiredAndOptionalProtocol* store :
         {m_coreDataDataModel.get(), m_remindersDataModel.get(), m_pendingReminders.get()})
        if (store)
            store->setDelegate(nullptr);
}

void DataModelManager::setModelStorage(ModelStorage storage)
{
    // Recorded before the switch because the reminders answer comes later and is checked against
    // this value. Until a grant, modelStorage() can therefore say Reminders while m_active is
    // still the previous store.
    m_modelStorage = storage;
    if (storage == ModelStorage::Reminders) {
        switchToReminders();
        return;
    }
    switchToCoreData();
    // Posted for the program's own store as well, so a refusal is heard as two notifications:
    // first the unsuccessful one, then this one.
    m_center.post(StoreNotifications::remindersSuccessfulLoading, this);
}

void DataModelManager::removePermissionObservers()
{
    m_notAuthorizedObserver.remove();
    m_authorizedObserver.remove();
}

void DataModelManager::dropPendingReminders()
{
    removePermissionObservers();
    if (m_pendingReminders) {
        // Its access answer may be on the stack: released on a later turn, and a late
        // answer finds nobody listening.
        m_pendingReminders->setDelegate(nullptr);
        platform::foundation::deleteLater(std::move(m_pendingReminders));
    }
}

void DataModelManager::switchToCoreData()
{
    beginSwitch();
    // A reminders store still waiting for access is no longer wanted; nothing is copied from it.
    dropPendingReminders();
    // The own store is missing only after a grant has moved it out. If reminders were merely
    // requested, it is still here and is used again with its timers.
    if (!m_coreDataDataModel)
        m_coreDataDataModel = m_makeCoreDataStore();
    // The new store becomes active before the old one is emptied, so calls arriving during the
    // copy already reach the new store.
    m_active = m_coreDataDataModel.get();
    m_active->setDelegate(this);
    m_active->sortTimers();
    // Only the reminders store that was active is copied, once: it is emptied and dropped.
    if (m_remindersDataModel)
        leave(std::move(m_remindersDataModel), *m_coreDataDataModel);
    // The count covers the copying, but not a completion that the old store runs later; such a
    // store may still sit in m_leaving when the count is back to 0.
    endSwitch();
}

void DataModelManager::switchToReminders()
{
    if (!m_makeRemindersStore) {
        writeLine(QStringLiteral("No permission"));
        m_modelStorage = ModelStorage::LocalCoreData;
        m_center.post(StoreNotifications::remindersUnsuccessful, this);
        // This call takes the other branch of setModelStorage(), so the two methods do not call
        // each other endlessly.
        setModelStorage(ModelStorage::LocalCoreData);
        return;
    }
    // Clears an earlier request first, so at most one store is waiting however often reminders are
    // chosen.
    dropPendingReminders();
    // The observers belong to this one request; the first answer ends them. The answer is
    // taken only from the store made for it.
    m_notAuthorizedObserver = m_center.addObserver(StoreNotifications::remindersPermissionNotAuthorized, nullptr,
                                                   [this](const platform::foundation::Notification& n) {
                                                       if (n.object && n.object == m_pendingReminders.get())
                                                           didNotGetPermissionToReminders();
                                                   });
    m_authorizedObserver = m_center.addObserver(StoreNotifications::remindersPermissionUserDidAuthorize, nullptr,
                                                [this](const platform::foundation::Notification& n) {
                                                    if (n.object && n.object == m_pendingReminders.get())
                                                        didGetPermissionToReminders();
                                                });
    // The observers compare the sender with this pointer, so an answer counts only once the
    // factory has returned and its store is held here.
    m_pendingReminders = m_makeRemindersStore();
}

void DataModelManager::didGetPermissionToReminders()
{
    removePermissionObservers();
    if (m_modelStorage != ModelStorage::Reminders || !m_pendingReminders)
        return; // a stale answer: another store was chosen meanwhile
    beginSwitch();
    if (m_remindersDataModel) {
        // The reminders store chosen again replaces the one that was active; no timer moves.
        m_remindersDataModel->setDelegate(nullptr);
        platform::foundation::deleteLater(std::move(m_remindersDataModel));
    }
    m_remindersDataModel = std::move(m_pendingReminders);
    m_active = m_remindersDataModel.get();
    m_active->setDelegate(this);
    m_active->sortTimers();
    // Timers are copied only when the own store is being left. On the first grant it exists and is
    // moved out; if reminders are then chosen and granted again, it is null and nothing is copied.
    if (m_coreDataDataModel)
        leave(std::move(m_coreDataDataModel), *m_remindersDataModel);
    endSwitch();
    // The delegate hears of the change before the observers do, and both find the new store
    // active.
    if (m_delegate)
        m_delegate->dataModelManagerDidChangeModelStorage(*this);
    m_center.post(StoreNotifications::remindersSuccessfulLoading, this);
}

void DataModelManager::didNotGetPermissionToReminders()
{
    writeLine(QStringLiteral("No permission"));
    dropPendingReminders();
    // Recorded before the news goes out, so that observers restoring the previous choice
    // find it made and do not switch a second time.
    m_modelStorage = ModelStorage::LocalCoreData;
    m_center.post(StoreNotifications::remindersUnsuccessful, this);
    setModelStorage(ModelStorage::LocalCoreData);
}

void DataModelManager::leave(std::unique_ptr<DataModelRequiredAndOptionalProtocol> store,
                             DataModelProtocol& target)
{
    // The plain pointer stays valid after the move below, since growing m_leaving moves the owning
    // pointers and not the stores themselves.
    DataModelRequiredAndOptionalProtocol* raw = store.get();
    // Without a delegate, the emptying of the old store is not reported as a change of the active
    // one.
    raw->setDelegate(nullptr);
    // Parked before the copy starts, because the completion may run inside migrateTimers() or
    // later and looks the store up in this list.
    m_leaving.push_back(std::move(store));
    migrateTimers(*raw, target, platform::foundation::guarded(this, [this, raw] {
        // Several stores can be leaving at once, so the entry is found by address. The return
        // after erase matters because the iterator is no longer valid then.
        for (auto it = m_leaving.begin(); it != m_leaving.end(); ++it) {
            if (it->get() == raw) {
                // Told from inside the store's own call: released on a later turn.
                platform::foundation::deleteLater(std::move(*it));
                m_leaving.erase(it);
                return;
            }
        }
    }));
}

void DataModelManager::migrateTimers(DataModelProtocol& from, DataModelProtocol& to, std::function<void()> completion)
{
    // The target may already have failures from earlier, so only growth counts: 2 before and 2
    // after empties the source, 2 before and 3 after leaves it full.
    const int failedBefore = to.failedWriteCount();
    const int n = from.numberOfTimers();
    for (int i = 0; i < n; ++i) {
        TimerValues t = from.timer(i);
        // A timer without a description gets the title made from its own dates.
        // ManagedObjectContextHelper::insertTimer() recognises that text when given the same dates
        // and stores an empty description again.
        if (isBlank(t.description))
            t.description = TimeFormatter::defaultTimerTitle(t.startDate, t.dueDate);
        // The false flag marks a batch, which needs the single save() after the loop.
        to.addTimer(t.description, false, t.startDate, t.dueDate);
    }
    // Must come before the count is compared, so that writes failing during the save are noticed
    // too.
    to.save();
    if (to.failedWriteCount() != failedBefore) {
        writeLine(QStringLiteral("Not every timer could be copied into the new store; the old store keeps them all."));
        if (completion)
            completion();
        return;
    }
    // The completion now belongs to the source, which runs it once it has been emptied.
    from.removeAllTimers(std::move(completion));
}

DataModelRequiredAndOptionalProtocol& DataModelManager::dataModel()
{
    // The reference is good only until the next switch, so fetch it again for each use instead of
    // keeping it.
    return *m_active;
}

// The reporting store is not looked at: observers receive the manager and read through it. Reports
// are not merged, so three changes queue three posts.
void DataModelManager::dataModelDidChange(DataModelProtocol&)
{
    // Observers hear it on a later turn of the main queue, and only while the manager
    // still exists.
    async(platform::foundation::guarded(this, [this] {
        writeLine(QStringLiteral(__FILE__ " %1 If you see this often then something is wrong.").arg(__LINE__));
        m_center.post(StoreNotifications::dataModelDidFetchReminders, this);
    }));
}

platform::ui::TableViewDataSource& DataModelManager::tableViewDataSource() { return dataModel().tableViewDataSource(); }
platform::data::ArrayController* DataModelManager::arrayController() { return dataModel().arrayController(); }
int DataModelManager::numberOfTimers() { return dataModel().numberOfTimers(); }
int DataModelManager::numberOfOverdueTimers() { return dataModel().numberOfOverdueTimers(); }

void DataModelManager::addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate)
{
    dataModel().addTimer(description, startDate, dueDate);
}

// A caller passing false for `sorted` must call save() afterwards, just as when using a store
// directly.
void DataModelManager::addTimer(const QString& description, bool sorted, const QDateTime& startDate,
                                const QDateTime& dueDate)
{
    dataModel().addTimer(description, sorted, startDate, dueDate);
}

void DataModelManager::updateTimer(int index, const std::optional<QString>& description,
                                   const std::optional<QDateTime>& dueDate)
{
    dataModel().updateTimer(index, description, dueDate);
}

void DataModelManager::removeTimer(int index) { dataModel().removeTimer(index); }
void DataModelManager::removeAllTimers() { dataModel().removeAllTimers(); }
void DataModelManager::removeAllTimers(std::function<void()> completion) { dataModel().removeAllTimers(std::move(completion)); }
void DataModelManager::removeOverdueTimers() { dataModel().removeOverdueTimers(); }
void DataModelManager::removeOverdueTimers(double olderThan) { dataModel().removeOverdueTimers(olderThan); }
void DataModelManager::undo() { dataModel().undo(); }
void DataModelManager::redo() { dataModel().redo(); }
TimerValues DataModelManager::timer(int index) { return dataModel().timer(index); }
void DataModelManager::sortTimers() { dataModel().sortTimers(); }

void DataModelManager::editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate)
{
    dataModel().editNewestTimer(description, dueDate);
}

void DataModelManager::deleteNewestTimer() { dataModel().deleteNewestTimer(); }
void DataModelManager::save() { dataModel().save(); }
// The number belongs to the active store and can fall after a switch, so compare two readings only
// when no switch lies between them.
int DataModelManager::failedWriteCount() const { return m_active ? m_active->failedWriteCount() : 0; }

} // namespace quillory
