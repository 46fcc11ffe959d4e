#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/foundation/Weak.h"
#include "platform/reminders/EventStore.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace quillory {

class RemindersManagerDelegate;

// The timers of the reminders store, kept as reminders of one list titled "Quillory".
// Created and used on the main thread. The files are read on the event store's worker;
// the access answer and fetch results come back to main, where the delegate is told.
class RemindersManager : public platform::foundation::Weakable {
public:
    using Reminder = platform::reminders::Reminder;
    using Calendar = platform::reminders::Calendar;
    using Source = platform::reminders::Source;

    // Touches nothing and asks nothing.
    explicit RemindersManager(std::unique_ptr<platform::reminders::EventStore> eventStore);
    virtual ~RemindersManager();
    RemindersManager(const RemindersManager&) = delete;
    RemindersManager& operator=(const RemindersManager&) = delete;

    RemindersManagerDelegate* delegate() const;
    void setDelegate(RemindersManagerDelegate* delegate);

    // Issues the access request once per manager, never waiting for the answer.
    void requestEventStorePermission();

    QString reminderListName() const;
    void setReminderListName(const QString& name);
    std::vector<Reminder> remindersArray() const;
    // One entry and the count, without copying the whole list.
    int remindersCount() const;
    std::optional<Reminder> reminderAtIndex(int index) const;
    void setRemindersArray(std::vector<Reminder> reminders);
    std::vector<Calendar> reminderListsArray();
    // Found, created or moved into a synced account anew on every read.
    std::optional<Calendar> reminderList();
    std::optional<Calendar> createReminderList(const Source& source);

    bool reloadDataImmediatelyUponChange() const;
    void setReloadDataImmediatelyUponChange(bool reload);

    void reloadReminders();
    void fetchRemindersInList(const Calendar& calendar);
    void setReloadCompletionBlock(std::function<void()> block);

    // Changes. A timer is one incomplete reminder: taking it off marks it completed.
    int countOldReminders() const;
    void addReminder(const QString& title, const std::optional<QDateTime>& startDate, const QDateTime& dueDate,
                     bool commit);
    void editReminder(Reminder reminder, const std::optional<QString>& title, const std::optional<QDateTime>& dueDate);
    void completeReminder(Reminder reminder);
    void undoCompleteReminder(Reminder reminder);
    void deleteReminder(const Reminder& reminder);
    void undoDeleteReminder(Reminder reminder);
    void removeAllReminders();
    void removeAllReminders(std::function<void()> reloadCompletion);
    void removeOverdueReminders(double olderThanTimeInterval);
    void undoRemoveAllReminders() {}
    void undoRemoveOverdueReminders() {}
    void undo();
    void redo();
    void commit();
    struct ReminderDetails {
        QString title;
        QDateTime startDate;
        QDateTime dueDate;
    };
    ReminderDetails reminderDetails(int index) const;
    void editNewestReminder(const QString& title, const std::optional<QDateTime>& dueDate);
    void cancelNewestReminder();
    std::optional<Reminder> newestReminder() const;

    // Store calls that failed since creation: a copy into this store checks it.
    int failedWriteCount() const { return m_failedWriteCount; }

    platform::foundation::UndoManager& undoManager() { return m_undoManager; }
    platform::reminders::EventStore& eventStore() { return *m_eventStore; }

protected:
    virtual void requestAccessToReminders();

private:
    void updateStoreChangeObserver();
    void save(Reminder& reminder, bool commit);
    void reportFailure(const platform::Status& status);
    static void restoring(Reminder& reminder);
    void handleAccessAnswer(bool granted, const std::optional<platform::Error>& error);
    void handleFetch(std::optional<std::vector<Reminder>> reminders);
    void moveReminders(const Calendar& local, const Calendar& target);
    std::optional<Calendar> sourceOfDefaultCalendar(std::optional<Source>* source);

    platform::foundation::UndoManager m_undoManager;
    std::atomic<RemindersManagerDelegate*> m_delegate{nullptr};
    platform::foundation::DispatchGroup m_askPermissionDispatchGroup;
    std::unique_ptr<platform::reminders::EventStore> m_eventStore;
    std::atomic<bool> m_didAlreadyAskUserForPermission{false};
    mutable std::mutex m_mutex; // guards the fields the worker replaces
    std::function<void()> m_reloadCompletionBlock;
    QString m_reminderListName = QStringLiteral("Quillory");
    std::vector<Reminder> m_remindersArray;
    std::atomic<bool> m_reloadDataImmediatelyUponChange{false};
    std::atomic<bool> m_reloadDataImmediatelyUponChangeAtGrant{false};
    platform::foundation::DispatchGroup m_fetchGroup;
    std::set<QString> m_listsBeingMoved;
    std::optional<Reminder> m_newestReminder;
    platform::foundation::ObserverToken m_storeChangedObserver;
    std::atomic<int> m_failedWriteCount{0};
};

} // namespace quillory
