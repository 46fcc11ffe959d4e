/*
 * Adapts the timer-list interface to a RemindersManager, turning index-based calls into operations
 * on the reminder at that place in the last fetched list. The manager is built on first use with
 * this object as its delegate, and fetch results and permission answers come back through that
 * delegate. A finished fetch goes first to the announcer, if there is one, and then to the data
 * model's own delegate. Whether that own delegate is set also decides if this store counts as the
 * active one. The writes leave the fetched list alone, so the list and its indexes stay as they
 * are until a later fetch is handled.
 */
#include "model/RemindersDataModel.h"

#include "model/RemindersDataSource.h"
#include "model/RemindersAccess.h"
#include "model/RemindersAlarmAnnouncer.h"
#include "model/StoreNotifications.h"
#include "platform/reminders/SyncConfig.h"

#include <QDir>
#include "platform/foundation/NotificationCenter.h"

namespace quillory {

// The root is a source in every case, and each synced folder with another path adds one more. With
// root /r and synced folders /r and /r2, the result is the "local" source at /r, typed Synced, and
// a second source for /r2.
std::unique_ptr<platform::reminders::EventStore> RemindersDataModel::makeUserEventStore()
{
    using platform::reminders::EventStore;
    using platform::reminders::Source;
    EventStore::Options options;
    const QString root = EventStore::defaultRoot();
    const auto synced = platform::reminders::SyncConfig::syncedFolders();
    // The root is a synced account itself when the sync tool keeps it.
    bool rootSynced = false;
    // cleanPath drops a trailing slash, so a root of /r/ still equals a folder path of /r.
    for (const auto& folder : synced)
        rootSynced = rootSynced || folder.path == QDir::cleanPath(root);
    options.sources.push_back({Source{QStringLiteral("local"), QStringLiteral("On this computer"),
                                      rootSynced ? Source::Type::Synced : Source::Type::Local},
                               root});
    // The folder that is the root was added above; a second entry would give one directory two
    // sources.
    for (const auto& folder : synced)
        if (folder.path != QDir::cleanPath(root))
            options.sources.push_back({Source{QStringLiteral("synced-") + folder.name, folder.name, Source::Type::Synced},
                                       folder.path});
    options.authority = std::make_unique<RemindersAccess>(root);
    return std::make_unique<EventStore>(std::move(options));
}

RemindersDataModel::RemindersDataModel(std::unique_ptr<platform::reminders::EventStore> eventStore,
                                       std::shared_ptr<RemindersAlarmAnnouncer> announcer)
    : m_pendingStore(std::move(eventStore))
    , m_announcer(std::move(announcer))
{
    // This call also builds the manager, so the delegate is in place before the request goes out.
    remindersManager().requestEventStorePermission();
}

RemindersDataModel::~RemindersDataModel()
{
    // The data source holds a plain pointer to the manager, so it has to go first.
    m_tableViewDataSource.reset();
    m_remindersManager.reset(); // joins the store's worker before our fields go
}

RemindersManager& RemindersDataModel::remindersManager()
{
    // The store given to the constructor is moved into the manager here. The reload flag and the
    // delegate are set before the manager is handed out, because the handling of the access answer
    // reads both.
    if (!m_remindersManager) {
        auto store = m_pendingStore ? std::move(m_pendingStore) : makeUserEventStore();
        m_remindersManager = std::make_unique<RemindersManager>(std::move(store));
        m_remindersManager->setReloadDataImmediatelyUponChange(true);
        m_remindersManager->setDelegate(this);
    }
    return *m_remindersManager;
}

platform::ui::TableViewDataSource& RemindersDataModel::tableViewDataSource()
{
    // Creating the data source starts a reload, so the first call here also triggers a fetch.
    if (!m_tableViewDataSource)
        m_tableViewDataSource = std::make_unique<RemindersDataSource>(remindersManager());
    return *m_tableViewDataSource;
}

// Gives a copy from the last fetch, or nothing for an index out of range; updateTimer and
// removeTimer then do nothing.
std::optional<platform::reminders::Reminder> RemindersDataModel::reminderAt(int index)
{
    return remindersManager().reminderAtIndex(index);
}

int RemindersDataModel::numberOfTimers() { return remindersManager().remindersCount(); }
int RemindersDataModel::numberOfOverdueTimers() { return remindersManager().countOldReminders(); }

void RemindersDataModel::addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate)
{
    remindersManager().addReminder(description, startDate, dueDate, true);
}

void RemindersDataModel::addTimer(const QString& description, bool sorted, const QDateTime& startDate,
                                  const QDateTime& dueDate)
{
    // Unsorted adds are a batch (the store copy) that save() commits at once: one wait
    // for the disk instead of one a timer.
    remindersManager().addReminder(description, startDate, dueDate, sorted);
}

void RemindersDataModel::updateTimer(int index, const std::optional<QString>& description,
                                     const std::optional<QDateTime>& dueDate)
{
    if (auto r = reminderAt(index))
        remindersManager().editReminder(*r, description, dueDate);
}

// Removing marks the reminder as completed instead of deleting it, which is what lets undo() bring
// it back.
void RemindersDataModel::removeTimer(int index)
{
    if (auto r = reminderAt(index))
        remindersManager().completeReminder(*r);
}

void RemindersDataModel::removeAllTimers() { remindersManager().removeAllReminders(); }
void RemindersDataModel::removeAllTimers(std::function<void()> completion)
{
    remindersManager().removeAllReminders(std::move(completion));
}
// An age of 0 puts the limit at the present moment, so all listed timers whose due time has passed
// are completed.
void RemindersDataModel::removeOverdueTimers() { remindersManager().removeOverdueReminders(0); }
void RemindersDataModel::removeOverdueTimers(double olderThan) { remindersManager().removeOverdueReminders(olderThan); }
void RemindersDataModel::undo() { remindersManager().undo(); }
void RemindersDataModel::redo() { remindersManager().redo(); }

TimerValues RemindersDataModel::timer(int index)
{
    // Out of range too: ("", now, now), as the other store answers.
    const auto details = remindersManager().reminderDetails(index);
    return {details.title, details.startDate, details.dueDate};
}

// Sorting happens when a fetch is handled, so this asks for a new fetch and the order changes only
// when that arrives.
void RemindersDataModel::sortTimers() { remindersManager().reloadReminders(); }

void RemindersDataModel::editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate)
{
    remindersManager().editNewestReminder(description, dueDate);
}

void RemindersDataModel::deleteNewestTimer() { remindersManager().cancelNewestReminder(); }
void RemindersDataModel::save() { remindersManager().commit(); }
// Reads the member directly because the getter that builds the manager is not const.
int RemindersDataModel::failedWriteCount() const
{
    return m_remindersManager ? m_remindersManager->failedWriteCount() : 0;
}

void RemindersDataModel::remindersManagerDidFetchReminders(RemindersManager& manager)
{
    // Loaded once, so the announcer branch and the final call agree even if setDelegate() runs
    // meanwhile.
    DataModelDelegate* d = delegate();
    if (m_announcer) {
        const std::vector<platform::reminders::Reminder> listed = manager.remindersArray();
        QSet<QString> uids;
        for (const platform::reminders::Reminder& r : listed)
            uids.insert(r.uid);
        if (d) {
            // The active store's list is the one announced.
            m_announcer->update(listed);
            m_announced = uids;
        } else {
            // Left after a switch and being emptied: what it completed goes, and it never
            // speaks over the store that is active now.
            std::vector<QString> gone;
            // With A, B and C announced and A and D now listed, B and C are withdrawn and
            // m_announced shrinks to A. D is not added, since it was never announced from here.
            for (const QString& uid : std::as_const(m_announced))
                if (!uids.contains(uid))
                    gone.push_back(uid);
            m_announced.intersect(uids);
            if (!gone.empty())
                m_announcer->withdraw(gone);
        }
    }
    if (d)
        d->dataModelDidChange(*this);
}

void RemindersDataModel::remindersManagerDidNotGetPermission(RemindersManager&)
{
    platform::foundation::NotificationCenter::defaultCenter().post(StoreNotifications::remindersPermissionNotAuthorized,
                                                                   this);
}

void RemindersDataModel::remindersManagerDidGetPermission(RemindersManager&)
{
    platform::foundation::NotificationCenter::defaultCenter().post(
        StoreNotifications::remindersPermissionUserDidAuthorize, this);
}

} // namespace quillory
