#pragma once

#include "model/DataModelProtocol.h"
#include "model/ModelStorage.h"

#include <functional>
#include <memory>

namespace platform::foundation {
class NotificationCenter;
}

namespace quillory {

class DataModelManagerDelegate;

// Owns the active timer store and forwards every store call to it. Each change a store
// reports becomes one "DataModelDidFetchRemindersNotification" on the main queue, with
// the manager as object. Nothing here waits: a switch runs on the main thread, and a
// store that is left while one of its own methods may be on the stack is released on
// a later turn.
class DataModelManager final : public DataModelProtocol, public DataModelDelegate {
public:
    using StoreFactory = std::function<std::unique_ptr<DataModelRequiredAndOptionalProtocol>()>;

    // `makeCoreDataStore` builds the program's own store; it is called at once and
    // again only if that store was dropped.
    explicit DataModelManager(StoreFactory makeCoreDataStore);
    DataModelManager(StoreFactory makeCoreDataStore, platform::foundation::NotificationCenter& center);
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

    // DataModelDelegate: from any thread.
    void dataModelDidChange(DataModelProtocol& dataModel) override;

private:
    void switchToCoreData();
    // Where the reminders store attaches: until it exists, asking for it is answered
    // like a refused access, and the program's own store stays active.
    void switchToReminders();
    void beginSwitch() { ++m_switchHolds; }
    void endSwitch() { m_switchHolds = m_switchHolds > 0 ? m_switchHolds - 1 : 0; }

    StoreFactory m_makeCoreDataStore;
    platform::foundation::NotificationCenter& m_center;
    DataModelManagerDelegate* m_delegate = nullptr;
    ModelStorage m_modelStorage = ModelStorage::LocalCoreData;
    std::unique_ptr<DataModelRequiredAndOptionalProtocol> m_coreDataDataModel;
    DataModelRequiredAndOptionalProtocol* m_active = nullptr;
    int m_switchHolds = 0;
    // Lets queued relays see that the manager is gone.
    std::shared_ptr<DataModelManager*> m_alive;
};

} // namespace quillory
