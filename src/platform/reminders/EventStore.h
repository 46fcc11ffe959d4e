#pragma once

#include "platform/foundation/Error.h"
#include "platform/reminders/AccessAuthority.h"
#include "platform/reminders/Reminder.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::reminders {

// Posted on the main thread, with the store as sender, after our commits and outside edits.
inline constexpr const char* EventStoreChangedNotification = "EventStoreChangedNotification";

struct ReminderPredicate {
    std::vector<QString> calendarIdentifiers;
    std::optional<QDateTime> dueStarting; // inclusive
    std::optional<QDateTime> dueEnding;   // exclusive
};

// Reminders over vdir collections: each folder under the root is a list, each .ics in it
// one VTODO. Completions run on the store's worker, never inside the call.
class EventStore {
public:
    // One account: a folder of lists. A synced one is a folder a sync tool keeps.
    struct SourceFolder {
        Source source;
        QString path;
    };
    struct Options {
        std::vector<SourceFolder> sources; // empty: one local source at defaultRoot()
        // For new reminders; empty: the first list of the first synced account that has
        // one, else the first local list.
        QString defaultCalendarIdentifier;
        std::unique_ptr<AccessAuthority> authority; // null: granting
    };
    // Creation touches nothing on disk.
    explicit EventStore(Options options);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // The local account's folder: the root= line of configPath(), else
    // $XDG_DATA_HOME/calendars (where todoman and vdirsyncer keep lists by default).
    static QString defaultRoot();
    // $XDG_CONFIG_HOME/io.tessaly.Quillory/reminders.conf
    static QString configPath();

    using AccessCompletion = std::function<void(bool granted, std::optional<Error> error)>;
    void requestAccess(AccessCompletion completion);
    bool hasAccess() const;

    std::vector<Source> sources() const;
    std::vector<Calendar> calendars() const;
    std::optional<Calendar> calendarWithIdentifier(const QString& identifier) const;
    std::optional<Calendar> defaultCalendarForNewReminders() const;
    Result<Calendar> createCalendar(const QString& title, const QString& sourceIdentifier);
    Status saveCalendar(const Calendar& calendar, bool commit);
    Status removeCalendar(const Calendar& calendar, bool commit);

    // Incomplete reminders of the lists, due in the range when one is given. Absent
    // without access, without lists, or when the root cannot be read.
    using FetchCompletion = std::function<void(std::optional<std::vector<Reminder>> reminders)>;
    void fetchIncompleteReminders(ReminderPredicate predicate, FetchCompletion completion);
    // The current saved copy of a reminder, for a caller holding a stale one.
    std::optional<Reminder> reminderWithIdentifier(const QString& uid) const;

    // `reminder` gets its UID on first save. Without commit the change waits for commit().
    Status saveReminder(Reminder& reminder, bool commit);
    Status removeReminder(const Reminder& reminder, bool commit);
    Status commit();
    void reset(); // drops pending changes

    // Runs `fn` on the worker after everything queued before it (tests, shutdown).
    void barrier(std::function<void()> fn);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace platform::reminders
