/*
 * Keeps the timers as reminders in one named list of an event store and holds a sorted copy of
 * that list in memory. A reload finds or creates the list, reads it on the store's worker, then
 * replaces the copy on the main queue and tells the completion block and the delegate. Writes go
 * straight to the store and leave the copy alone, so the copy catches up through a later reload,
 * which a store change notification can start. A mutex guards the copy, the list name, the newest
 * reminder, the completion block and the set of lists being moved. Callbacks are wrapped in weak
 * handles that the destructor revokes before it drains the worker.
 */
#include "model/RemindersManager.h"

#include "model/ReminderDates.h"
#include "model/RemindersManagerDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "toolkit/StringExtensions.h"
#include "toolkit/TimeFormatter.h"

#include <QTimeZone>

#include <chrono>
#include <future>

namespace quillory {

using platform::foundation::StandardOutput::writeLine;
using platform::reminders::EventStoreChangedNotification;
using platform::reminders::ReminderPredicate;

namespace {

QDateTime now() { return platform::foundation::Clock::current().now(); }

// Compares in composed Unicode form, so an "é" stored as one character equals an "e" followed by a
// combining accent. Case still matters.
bool sameTitle(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

RemindersManager::RemindersManager(std::unique_ptr<platform::reminders::EventStore> eventStore)
    : m_eventStore(std::move(eventStore))
{
}

RemindersManager::~RemindersManager()
{
    revokeWeakHandles(); // completions check it before touching us
    // A completion already past that check may still be using the store: the worker is
    // drained while the store is there, since a reset clears the pointer before it joins.
    if (m_eventStore) {
        // The promise lives on this stack frame, and the wait keeps the frame alive until the
        // barrier's closure has run.
        std::promise<void> drained;
        m_eventStore->barrier([&drained] { drained.set_value(); });
        drained.get_future().wait();
    }
    m_eventStore.reset();
    // The observer can go last: its handler is guarded too, and the handles were revoked above.
    m_storeChangedObserver.remove();
}

RemindersManagerDelegate* RemindersManager::delegate() const { return m_delegate.load(); }
void RemindersManager::setDelegate(RemindersManagerDelegate* delegate) { m_delegate = delegate; }

// The atomic exchange lets only the first caller send the request; later calls return at once.
// That is why it can stand before each store operation at little cost. It does not wait for the
// user's answer, so returning from it does not mean that access was granted.
void RemindersManager::requestEventStorePermission()
{
    if (m_didAlreadyAskUserForPermission.exchange(true))
        return;
    // Entered only by the request below, so this finds nothing outstanding.
    m_askPermissionDispatchGroup.wait();
    requestAccessToReminders();
}

// The group is entered here and left at the end of handleAccessAnswer, so it stays occupied until
// the delegate has been told. Both hops are guarded, as the manager may be gone by the time either
// one runs.
void RemindersManager::requestAccessToReminders()
{
    m_askPermissionDispatchGroup.enter();
    m_eventStore->requestAccess(
        platform::foundation::guarded(this, [this](bool granted, std::optional<platform::Error> error) {
            // The answer is handled on main, where the delegate and its observers live.
            platform::foundation::MainQueue::async(platform::foundation::guarded(
                this, [this, granted, error] { handleAccessAnswer(granted, error); }));
        }));
}

void RemindersManager::handleAccessAnswer(bool granted, const std::optional<platform::Error>& error)
{
    // An answer that carries an error counts as a refusal, even when granted is true.
    if (granted && !error) {
        m_reloadDataImmediatelyUponChangeAtGrant = m_reloadDataImmediatelyUponChange.load();
        // Store changes are observed only from the grant on, according to the flag's value at this
        // moment. The setter changes just the flag and does not add or remove the observer.
        updateStoreChangeObserver();
        if (auto* d = delegate())
            d->remindersManagerDidGetPermission(*this);
    } else {
        if (error)
            writeLine(error->localizedDescription);
        if (auto* d = delegate())
            d->remindersManagerDidNotGetPermission(*this);
    }
    m_askPermissionDispatchGroup.leave();
}

// The observer is tied to this manager's own store as sender, so changes announced by another
// store object do not cause a reload here.
void RemindersManager::updateStoreChangeObserver()
{
    if (m_reloadDataImmediatelyUponChange) {
        m_storeChangedObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(EventStoreChangedNotification), m_eventStore.get(),
            platform::foundation::guarded(this, [this](const platform::foundation::Notification&) { reloadReminders(); }));
    } else {
        m_storeChangedObserver.remove();
    }
}

QString RemindersManager::reminderListName() const
{
    std::lock_guard lock(m_mutex);
    return m_reminderListName;
}

void RemindersManager::setReminderListName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_reminderListName = name;
}

// Returns a copy taken under the lock, so callers can loop over it while a fetch replaces the
// list.
std::vector<RemindersManager::Reminder> RemindersManager::remindersArray() const
{
    std::lock_guard lock(m_mutex);
    return m_remindersArray;
}

int RemindersManager::remindersCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_remindersArray.size());
}

std::optional<RemindersManager::Reminder> RemindersManager::reminderAtIndex(int index) const
{
    std::lock_guard lock(m_mutex);
    // The negative test comes first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || size_t(index) >= m_remindersArray.size())
        return std::nullopt;
    return m_remindersArray[size_t(index)];
}

void RemindersManager::setRemindersArray(std::vector<Reminder> reminders)
{
    std::lock_guard lock(m_mutex);
    m_remindersArray = std::move(reminders);
}

std::vector<RemindersManager::Calendar> RemindersManager::reminderListsArray()
{
    requestEventStorePermission();
    return m_eventStore->calendars();
}

bool RemindersManager::reloadDataImmediatelyUponChange() const { return m_reloadDataImmediatelyUponChange; }
void RemindersManager::setReloadDataImmediatelyUponChange(bool reload) { m_reloadDataImmediatelyUponChange = reload; }

// Returns the default list and writes its source to the out parameter, which must not be null. The
// source is cleared first and stays empty if there is no default list or if no source has its
// identifier.
std::optional<RemindersManager::Calendar> RemindersManager::sourceOfDefaultCalendar(std::optional<Source>* source)
{
    requestEventStorePermission();
    std::optional<Calendar> calendar = m_eventStore->defaultCalendarForNewReminders();
    source->reset();
    if (calendar) {
        for (const Source& s : m_eventStore->sources())
            if (s.identifier == calendar->sourceIdentifier)
                *source = s;
    }
    return calendar;
}

// Finds the list by title and creates it when there is none, so even a lookup can write to the
// store. A match in a synced source is used as it is; a local match may be replaced by a list in
// the default list's source. An empty result means there is no list to work with.
std::optional<RemindersManager::Calendar> RemindersManager::reminderList()
{
    const QString name = reminderListName();
    const std::vector<Calendar> lists = reminderListsArray();
    const Calendar* found = nullptr;
    for (const Calendar& c : lists) {
        // With several lists of the same title, the first one the store returns wins.
        if (sameTitle(c.title, name)) {
            found = &c;
            break;
        }
    }
    // An identifier that matches no source counts as local.
    auto sourceType = [this](const QString& id) {
        for (const Source& s : m_eventStore->sources())
            if (s.identifier == id)
                return s.type;
        return Source::Type::Local;
    };

    if (found && sourceType(found->sourceIdentifier) != Source::Type::Local)
        return *found;

    if (found) {
        requestEventStorePermission();
        bool anySynced = false;
        for (const Source& s : m_eventStore->sources())
            anySynced = anySynced || s.type != Source::Type::Local;
        // Without a synced source there is nowhere to move the list, so the local one is final.
        if (!anySynced)
            return *found;
        std::optional<Source> target;
        sourceOfDefaultCalendar(&target);
        if (!target || target->type == Source::Type::Local) {
            platform::foundation::SystemLog::write(
                QStringLiteral("Reminders are not synchronised over iCloud but stored locally."));
            return *found;
        }
        // If the list is local and the default list is in synced source S, a list with the same
        // title is looked for in S and created there if missing. The reminders are then moved over
        // and the list in S is returned.
        std::optional<Calendar> destination;
        for (const Calendar& c : lists) {
            if (c.sourceIdentifier == target->identifier && sameTitle(c.title, name)) {
                destination = c;
                break;
            }
        }
        if (!destination)
            destination = createReminderList(*target);
        // The move finishes in a callback, so the destination is returned while its reminders may
        // still be on their way. The identifier test keeps a list from being moved into itself and
        // then removed.
        if (destination && destination->identifier != found->identifier)
            moveReminders(*found, *destination);
        return destination;
    }

    // No list has the title yet. A new one goes to the source of the user's default list, else to
    // the first local source, else to the first source there is.
    std::optional<Source> defaultSource;
    sourceOfDefaultCalendar(&defaultSource);
    requestEventStorePermission();
    if (defaultSource)
        return createReminderList(*defaultSource);
    const std::vector<Source> sources = m_eventStore->sources();
    for (const Source& s : sources)
        if (s.type == Source::Type::Local)
            return createReminderList(s);
    // A root the sync tool keeps, with no list in it yet: there is no default list to
    // follow, and the root is ours to write.
    if (!sources.empty())
        return createReminderList(sources.front());
    return std::nullopt;
}

std::optional<RemindersManager::Calendar> RemindersManager::createReminderList(const Source& source)
{
    requestEventStorePermission();
    const QString name = reminderListName();
    auto created = m_eventStore->createCalendar(name, source.identifier);
    requestEventStorePermission();
    // An error from creating the list is carried over as a status, so both steps share the failure
    // branch below.
    platform::Status saved = created.ok() ? m_eventStore->saveCalendar(created.value(), true)
                                          : platform::Status(created.error());
    if (saved.ok()) {
        // Found by its title from now on; should it not be, the new list itself serves.
        for (const Calendar& c : reminderListsArray())
            if (c.identifier == created->identifier)
                return c;
        return created.value();
    }
    writeLine(saved.error().localizedDescription);
    writeLine(QStringLiteral("Couldn't create Reminder list \"%1\". Storing reminders in default list (which may not exist.")
                  .arg(name));
    // Not the user's default list: removing all or the overdue timers would complete the
    // user's own reminders there. Without a list of ours, nothing is added or removed.
    return std::nullopt;
}

// Moves the reminders by saving each under the target's identifier without a commit, then commits
// once and removes the old list only if everything succeeded. If the second of three saves fails,
// the loop stops, the commit still runs for the first, and the old list stays.
void RemindersManager::moveReminders(const Calendar& local, const Calendar& target)
{
    {
        std::lock_guard lock(m_mutex);
        // One move per list at a time: lookups during a move would start their own.
        if (!m_listsBeingMoved.insert(local.identifier).second)
            return;
    }
    requestEventStorePermission();
    m_eventStore->fetchIncompleteReminders(
        ReminderPredicate{{local.identifier}, std::nullopt, std::nullopt},
        platform::foundation::guarded(this, [this, local, target](std::optional<std::vector<Reminder>> reminders) {
            // A fetch that returned nothing counts as a failure, so an unreadable list is not
            // removed. An empty list counts as moved and is removed.
            bool allSaved = reminders.has_value();
            if (reminders) {
                for (Reminder& r : *reminders) {
                    r.calendarIdentifier = target.identifier;
                    requestEventStorePermission();
                    if (platform::Status s = m_eventStore->saveReminder(r, false); !s) {
                        reportFailure(s);
                        allSaved = false;
                        break;
                    }
                }
            }
            requestEventStorePermission();
            if (platform::Status s = m_eventStore->commit(); !s) {
                reportFailure(s);
                allSaved = false;
            }
            // A list not fully moved is kept for a later lookup: nothing of it is lost.
            if (allSaved) {
                requestEventStorePermission();
                if (platform::Status s = m_eventStore->removeCalendar(local, true); !s)
                    reportFailure(s);
            }
            // The mark is cleared after failures as well; otherwise a later lookup could not try
            // the move again.
            std::lock_guard lock(m_mutex);
            m_listsBeingMoved.erase(local.identifier);
        }));
}

// Without a list no fetch starts, so the delegate hears nothing and the previous reminders stay in
// memory.
void RemindersManager::reloadReminders()
{
    if (auto list = reminderList())
        fetchRemindersInList(*list);
}

void RemindersManager::fetchRemindersInList(const Calendar& calendar)
{
    requestEventStorePermission();
    ReminderPredicate predicate{{calendar.identifier}, std::nullopt, std::nullopt};
    // Left again in handleFetch on both of its paths, so the group covers the read on the worker
    // and the update on main.
    m_fetchGroup.enter();
    requestEventStorePermission();
    m_eventStore->fetchIncompleteReminders(
        std::move(predicate), platform::foundation::guarded(this, [this](std::optional<std::vector<Reminder>> reminders) {
            // The files are read and filtered here on the worker; the list is replaced on main.
            std::optional<std::vector<Reminder>> timers;
            // Reminders without a due date are dropped, as a timer needs one. A failed read stays
            // an empty optional, which keeps it distinct from a list with no timers.
            if (reminders) {
                timers.emplace();
                timers->reserve(reminders->size());
                for (Reminder& r : *reminders)
                    if (r.dueDateComponents)
                        timers->push_back(std::move(r));
            }
            // The shared pointer lets the closure be copied without copying the reminders
            // themselves.
            auto shared = std::make_shared<std::optional<std::vector<Reminder>>>(std::move(timers));
            platform::foundation::MainQueue::async(
                platform::foundation::guarded(this, [this, shared] { handleFetch(std::move(*shared)); }));
        }));
}

void RemindersManager::handleFetch(std::optional<std::vector<Reminder>> reminders)
{
    // After a failed read the old list is kept, and neither the block nor the delegate is called.
    if (!reminders) {
        m_fetchGroup.leave();
        return;
    }
    std::vector<Reminder> timers = std::move(*reminders);
    // Sorted before the lock is taken, so readers wait only for the swap.
    sortReminders(timers, platform::foundation::Clock::current().now());
    std::function<void()> block;
    {
        std::lock_guard lock(m_mutex);
        m_remindersArray = std::move(timers);
        block = m_reloadCompletionBlock;
    }
    // The block and the delegate run outside the lock because they may call getters that take it,
    // as the data model's handler does with remindersArray(). The block is copied and not cleared,
    // so it runs after each successful fetch until it is replaced.
    if (block)
        block();
    if (auto* d = delegate())
        d->remindersManagerDidFetchReminders(*this);
    m_fetchGroup.leave();
}

void RemindersManager::setReloadCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_reloadCompletionBlock = std::move(block);
}

void RemindersManager::reportFailure(const platform::Status& status)
{
    ++m_failedWriteCount;
    writeLine(status.error().localizedDescription);
}

// With commit false the change waits for a later commit(), which lets callers write a batch at
// once. A failure is counted and logged but not returned, so callers learn of it only through the
// failure count.
void RemindersManager::save(Reminder& reminder, bool commit)
{
    requestEventStorePermission();
    if (platform::Status s = m_eventStore->saveReminder(reminder, commit); !s)
        reportFailure(s);
}

int RemindersManager::countOldReminders() const
{
    const QDateTime current = now();
    int count = 0;
    // The comparison is strict: a timer due exactly now is not overdue yet. Reminders without a
    // readable due date are skipped.
    for (const Reminder& r : remindersArray())
        if (auto due = reminderDueDate(r); due && *due < current)
            ++count;
    return count;
}

void RemindersManager::addReminder(const QString& title, const std::optional<QDateTime>& startDate,
                                   const QDateTime& dueDate, bool commit)
{
    requestEventStorePermission();
    Reminder r;
    r.title = title;
    const std::optional<Calendar> list = reminderList();
    if (list)
        r.calendarIdentifier = list->identifier;
    setReminderStartDate(r, startDate);
    setReminderDueDate(r, dueDate);
    // A blank title is replaced by a default made from the start and due times. Without a start
    // the title stays blank.
    if (auto start = reminderStartDate(r); start && isBlank(title))
        r.title = TimeFormatter::defaultTimerTitle(*start, dueDate);
    if (list)
        save(r, commit);
    else
        ++m_failedWriteCount; // a copy into this store must not count it as stored
    std::lock_guard lock(m_mutex);
    m_newestReminder = r; // also when the save failed
}

void RemindersManager::editReminder(Reminder reminder, const std::optional<QString>& title,
                                    const std::optional<QDateTime>& dueDate)
{
    const QString previousTitle = reminder.title;
    const auto previousAlarms = reminder.alarms;
    // Captured before the edits below, so the closure holds the reminder as it was, and undoing
    // saves that earlier state. It is mutable because it changes its own copy.
    m_undoManager.registerUndo([this, reminder, previousTitle, previousAlarms]() mutable {
        restoring(reminder);
        reminder.title = previousTitle;
        reminder.alarms = previousAlarms;
        save(reminder, true);
    });
    if (title) {
        const auto start = reminderStartDate(reminder);
        const auto due = reminderDueDate(reminder);
        reminder.title = (start && due && isBlank(*title)) ? TimeFormatter::defaultTimerTitle(*start, *due) : *title;
    }
    if (dueDate)
        setReminderDueDate(reminder, *dueDate);
    save(reminder, true);
}

void RemindersManager::completeReminder(Reminder reminder)
{
    // Registered while the copy is still incomplete, since the lines below change it.
    m_undoManager.registerUndo([this, reminder] { undoCompleteReminder(reminder); });
    reminder.completed = true;
    reminder.completionDate = now();
    save(reminder, true);
}

void RemindersManager::undoCompleteReminder(Reminder reminder)
{
    restoring(reminder);
    reminder.completed = false;
    // The completion date is cleared along with the flag, so the restored item does not keep a
    // date for something that is open again.
    reminder.completionDate.reset();
    save(reminder, true);
}

// Takes the item out of the store instead of completing it, and registers no undo.
void RemindersManager::deleteReminder(const Reminder& reminder)
{
    requestEventStorePermission();
    if (platform::Status s = m_eventStore->removeReminder(reminder, true); !s)
        reportFailure(s);
}

void RemindersManager::undoDeleteReminder(Reminder reminder)
{
    restoring(reminder);
    save(reminder, true);
}

void RemindersManager::restoring(Reminder& reminder)
{
    // A save writes what differs from the text it was read from. An undo puts back what
    // the item held before, whatever the file says now: it is compared with the file.
    if (reminder.origin)
        reminder.origin->text.clear();
}

// Works on the reminders of the last fetch, so items added to the store since then are not
// touched. Each is saved without a commit and a single commit follows. No undo is registered.
void RemindersManager::removeAllReminders()
{
    for (Reminder r : remindersArray()) {
        r.completed = true;
        r.completionDate = now();
        save(r, false);
    }
    commit();
}

// The block is not called here; handleFetch calls it once a later fetch has been handled.
void RemindersManager::removeAllReminders(std::function<void()> reloadCompletion)
{
    removeAllReminders();
    setReloadCompletionBlock(std::move(reloadCompletion));
}

void RemindersManager::removeOverdueReminders(double olderThanTimeInterval)
{
    // The age is in seconds and is subtracted from now: 1.5 gives a limit 1500 ms in the past, and
    // 0 gives now itself, which is the limit countOldReminders uses.
    const QDateTime threshold = now().addMSecs(qint64(-olderThanTimeInterval * 1000.0));
    for (Reminder r : remindersArray()) {
        // Judged by the due date, as the count is; an undated one is passed over.
        const auto due = reminderDueDate(r);
        if (due && *due < threshold) {
            r.completed = true;
            r.completionDate = now();
            save(r, false);
        }
    }
    commit();
}

void RemindersManager::undo() { m_undoManager.undo(); }
void RemindersManager::redo() { m_undoManager.redo(); }

void RemindersManager::commit()
{
    requestEventStorePermission();
    if (platform::Status s = m_eventStore->commit(); !s)
        reportFailure(s);
}

// Gives values that can be shown in every case: an index out of range yields an empty title and
// the current time twice, and a reminder without a due date keeps its title but also gets the
// current time twice.
RemindersManager::ReminderDetails RemindersManager::reminderDetails(int index) const
{
    const std::optional<Reminder> found = reminderAtIndex(index);
    if (!found) {
        // A stale index from a list that changed meanwhile: nothing to show rather than a crash.
        writeLine(QStringLiteral("reminder: no reminder at %1").arg(index));
        return {QString(), now(), now()};
    }
    const Reminder& r = *found;
    const auto due = reminderDueDate(r);
    auto start = reminderStartDate(r);
    if (!due || !start)
        writeLine(QStringLiteral("reminder: %1 \"%2\"").arg(r.uid, r.title));
    if (!due)
        return {r.title, now(), now()};
    // Other programs often write no start: the item's creation stands in, else its due time.
    if (!start)
        start = r.creationDate ? r.creationDate : due;
    // A title equal to the generated default is returned as empty, so callers can tell it from one
    // the user typed.
    const bool defaultTitle = r.title == TimeFormatter::defaultTimerTitle(*start, *due);
    return {defaultTitle ? QString() : r.title, *start, *due};
}

// Edits the reminder of the last addReminder call and does nothing before the first one. The title
// is stored as given, even when blank, and no undo is registered.
void RemindersManager::editNewestReminder(const QString& title, const std::optional<QDateTime>& dueDate)
{
    std::optional<Reminder> newest = newestReminder();
    if (!newest)
        return;
    newest->title = title;
    if (dueDate)
        setReminderDueDate(*newest, *dueDate);
    save(*newest, true);
    // The edited copy is kept so that a second edit or a cancel starts from the current values.
    std::lock_guard lock(m_mutex);
    m_newestReminder = newest;
}

// The newest reminder is deleted, not completed, so unlike a removed timer it leaves no finished
// item behind.
void RemindersManager::cancelNewestReminder()
{
    if (auto newest = newestReminder())
        deleteReminder(*newest);
}

std::optional<RemindersManager::Reminder> RemindersManager::newestReminder() const
{
    std::lock_guard lock(m_mutex);
    return m_newestReminder;
}

} // namespace quillory
