#pragma once

namespace quillory {

class RemindersManager;

// The reminders manager's reports, all told on the main thread, on a later turn than the
// call that led to them.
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
