#pragma once

#include "model/DataModelProtocol.h"
#include "model/RemindersManager.h"
#include "model/RemindersManagerDelegate.h"

#include <QSet>

#include <atomic>
#include <memory>

namespace quillory {

class RemindersAlarmAnnouncer;

// The timer store kept as reminders. Creating it asks for access once; the answer comes
// back as one of the two permission notifications, posted on the main thread.
class RemindersDataModel final : public DataModelRequiredAndOptionalProtocol, public RemindersManagerDelegate {
public:
    // A null store: makeUserEventStore().
    explicit RemindersDataModel(std::unique_ptr<platform::reminders::EventStore> eventStore = nullptr,
                                std::shared_ptr<RemindersAlarmAnnouncer> announcer = nullptr);
    // The user's lists under the reminders root, asking the user for access.
    static std::unique_ptr<platform::reminders::EventStore> makeUserEventStore();
    ~RemindersDataModel() override;

    RemindersManager& remindersManager();

    DataModelDelegate* delegate() const override { return m_delegate.load(); }
    void setDelegate(DataModelDelegate* delegate) override { m_delegate = delegate; }

    platform::ui::TableViewDataSource& tableViewDataSource() override;
    platform::data::ArrayController* arrayController() override { return nullptr; }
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

    void remindersManagerDidFetchReminders(RemindersManager& manager) override;
    void remindersManagerDidNotGetPermission(RemindersManager& manager) override;
    void remindersManagerDidGetPermission(RemindersManager& manager) override;

private:
    std::optional<platform::reminders::Reminder> reminderAt(int index);

    std::unique_ptr<platform::reminders::EventStore> m_pendingStore;
    std::shared_ptr<RemindersAlarmAnnouncer> m_announcer;
    QSet<QString> m_announced; // what this store last gave the announcer while it was active
    std::unique_ptr<RemindersManager> m_remindersManager;
    std::atomic<DataModelDelegate*> m_delegate{nullptr};
    std::unique_ptr<platform::ui::TableViewDataSource> m_tableViewDataSource;
};

} // namespace quillory
