#pragma once

#include "model/DataModelProtocol.h"
#include "model/ModelStorage.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Weak.h"

namespace quillory {

class DataModelManagerDelegate;

// Owns the active timer store and forwards every store call to it. Each change a store
// reports becomes one "DataModelDidFetchRemindersNotification" on the main queue, with
// the manager as object. Choosing the reminders store makes one and waits for its
// access answer; a grant makes it active and carries the timers over, a refusal falls
// back to the program's own store. Nothing here waits: a switch runs on the main
// thread, and a store that is left while one of its own methods may be on the stack is
// released on a later turn.
class DataModelManager final : public DataModelProtocol,
                               public DataModelDelegate,
                               public platform::foundation::Weakable {
public:
    using StoreFactory = std::function<std::unique_ptr<DataModelRequiredAndOptionalProtocol>()>;

    // `makeCoreDataStore` builds the program's own store; it is called at once and
    // again only if that store was dropped. `makeRemindersStore` builds a reminders
    // store, which asks for access as it is made; without one, choosing reminders is
    // answered like a refusal.
    explicit DataModelManager(StoreFactory makeCoreDataStore, StoreFactory makeRemindersStore = {});
    DataModelManager(StoreFactory makeCoreDataStore, platform::foundation::NotificationCenter& center);
    DataModelManager(StoreFactory makeCoreDataStore, StoreFactory makeRemindersStore,
                     platform::foundation::NotificationCenter& center);
    ~DataModelManager() override;
    DataModelManager(const DataModelManager&) = delete;
    DataModelManager& operator=(const DataModelManager&) = delete;

    DataModelManagerDelegate* dataModelManagerDelegate() const { return m_delegate; }
    void setDataModelManagerDelegate(DataModelManagerDelegate* delegate) { m_delegate = delegate; }

    ModelStorage modelStorage() const { return m_modelStorage; }
    // Any value, the current one too, runs the switch before returning.
    void setModelStorage(ModelStorage storage);

    // The active store; never waits.
    DataModelRequiredAndOptionalProtocol& dataModel();

    // Switch steps still running. Kept as a count that never goes below zero, so an
    // unbalanced end can never free a later switch early.
    int switchesInProgress() const { return m_switchHolds; }

    // DataModelProtocol, forwarded to the active store.
    platform::ui::TableViewDataSource& tableViewDataSource() override;
    platform::data::ArrayController* arrayController() override;
    int numberOfTimers() override;
    int numberOfOverdueTimers() override;
    void addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate) override;
    void addTimer(const QString& description, bool sorted, const QDateTime& startDate, const QDateTime& dueDate) override;
    void updateTimer(int index, const std::optional<QString>& description,
                     const std::optional<QDateTime>& dueDate) override;
    void removeTimer(int index) override;
    void removeAllTimers() override;
    void removeAllTimers(std::function<void()> completion) override;
    void removeOverdueTimers() override;
    void removeOverdueTimers(double olderThan) override;
    void undo() override;
    void redo() override;
    TimerValues timer(int index) override;
    void sortTimers() override;
    void editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate) override;
    void deleteNewestTimer() override;
    void save() override;
    int failedWriteCount() const override;

    // DataModelDelegate: on main.
    void dataModelDidChange(DataModelProtocol& dataModel) override;

    // The answers of the store waiting for access, on main.
    void didGetPermissionToReminders();
    void didNotGetPermissionToReminders();

    // Copies every timer of `from` into `to` and then empties `from`, unless a write into
    // `to` failed meanwhile: then `from` keeps its timers. `completion` runs either way.
    static void migrateTimers(DataModelProtocol& from, DataModelProtocol& to, std::function<void()> completion);

    // The reminders store waiting for its access answer, if any.
    DataModelRequiredAndOptionalProtocol* pendingRemindersStore() const { return m_pendingReminders.get(); }

private:
    void switchToCoreData();
    void switchToReminders();
    void dropPendingReminders();
    void removePermissionObservers();
    // Copies `store`'s timers into `target`, keeps `store` until it is emptied, then drops it.
    void leave(std::unique_ptr<DataModelRequiredAndOptionalProtocol> store, DataModelProtocol& target);
    void beginSwitch() { ++m_switchHolds; }
    void endSwitch() { m_switchHolds = m_switchHolds > 0 ? m_switchHolds - 1 : 0; }

    StoreFactory m_makeCoreDataStore;
    StoreFactory m_makeRemindersStore;
    platform::foundation::NotificationCenter& m_center;
    DataModelManagerDelegate* m_delegate = nullptr;
    ModelStorage m_modelStorage = ModelStorage::LocalCoreData;
    std::unique_ptr<DataModelRequiredAndOptionalProtocol> m_coreDataDataModel;
    // The active reminders store, or the one being emptied after it was left.
    std::unique_ptr<DataModelRequiredAndOptionalProtocol> m_remindersDataModel;
    std::unique_ptr<DataModelRequiredAndOptionalProtocol> m_pendingReminders;
    std::vector<std::unique_ptr<DataModelRequiredAndOptionalProtocol>> m_leaving;
    DataModelRequiredAndOptionalProtocol* m_active = nullptr;
    platform::foundation::ObserverToken m_notAuthorizedObserver;
    platform::foundation::ObserverToken m_authorizedObserver;
    int m_switchHolds = 0;
    // Lets queued relays see that the manager is gone.
};

} // namespace quillory
