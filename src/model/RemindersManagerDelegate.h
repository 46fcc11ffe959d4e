#pragma once

namespace quillory {

class RemindersManager;

// The reminders manager's reports, all told on the event store's worker, never on the
// main thread.
class RemindersManagerDelegate {
public:
    virtual ~RemindersManagerDelegate();
    // A fetch finished and the manager's reminder list was replaced.
    virtual void remindersManagerDidFetchReminders(RemindersManager& manager) = 0;
    // Access was refused, or the request failed.
    virtual void remindersManagerDidNotGetPermission(RemindersManager& manager) = 0;
    virtual void remindersManagerDidGetPermission(RemindersManager& manager) = 0;
};

} // namespace quillory
