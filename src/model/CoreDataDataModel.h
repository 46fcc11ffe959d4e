/*
 * Joins two roles in one object: the store interface that the program calls, and the delegate that
 * the manager calls back. The object owns its manager and the table's data source but not its own
 * delegate, and the data source must go before the manager it points at.
 */
#pragma once

#include "model/CoreDataManager.h"
#include "model/CoreDataManagerDelegate.h"
#include "model/DataModelProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

#include <memory>

namespace quillory {

// The local store through the store interface: every call goes to its CoreDataManager,
// and every change the manager reports, and every save of its context, goes to the
// delegate. Creating it opens the store.
class CoreDataDataModel final : public DataModelRequiredAndOptionalProtocol, public CoreDataManagerDelegate {
public:
    CoreDataDataModel();
    ~CoreDataDataModel() override;
    // Not copyable: the manager's delegate pointer and the save callback both hold this object's
    // address.
    CoreDataDataModel(const CoreDataDataModel&) = delete;
    CoreDataDataModel& operator=(const CoreDataDataModel&) = delete;

    CoreDataManager& coreDataManager();
    void setCoreDataManager(std::unique_ptr<CoreDataManager> manager);

    DataModelDelegate* delegate() const override { return m_delegate; }
    // Not owned. Null is allowed and silences the reports, since report() tests it before calling.
    void setDelegate(DataModelDelegate* delegate) override { m_delegate = delegate; }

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

    void coreDataManagerDidChange(CoreDataManager& manager) override;
    void managedObjectDidSaveChanges(const platform::foundation::Notification& notification);

private:
    void report();

    // Made by the first coreDataManager() call, which the constructor already makes.
    std::unique_ptr<CoreDataManager> m_manager;
    DataModelDelegate* m_delegate = nullptr;
    // Made on first request and dropped whenever the manager is replaced, since it holds a bare
    // pointer to that manager.
    std::unique_ptr<platform::ui::TableViewDataSource> m_tableViewDataSource;
    // Keeps the did-save subscription, which the destructor removes first.
    platform::foundation::ObserverToken m_didSave;
};

} // namespace quillory
