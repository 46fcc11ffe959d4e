#pragma once

#include "platform/ui/TableViewDataSource.h"

namespace quillory {

class RemindersManager;

// The row count of the timer list for the reminders store: the reminders of the last
// fetch. Creating it starts a fetch. The manager is not owned and must outlive this object.
class RemindersDataSource final : public platform::ui::TableViewDataSource {
public:
    explicit RemindersDataSource(RemindersManager& remindersManager);
    RemindersDataSource() = delete;

    RemindersManager& remindersManager() const { return *m_remindersManager; }
    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;

private:
    RemindersManager* m_remindersManager;
};

} // namespace quillory
