#pragma once

#include "platform/ui/TableViewDataSource.h"

namespace quillory {

class CoreDataManager;

// The row count of the timer list for the local store: the manager's number of timers,
// read afresh on every call. The manager is not owned and must outlive this object
// (the store that makes both keeps both).
class CoreDataSource final : public platform::ui::TableViewDataSource {
public:
    explicit CoreDataSource(CoreDataManager& coreDataManager)
        : m_coreDataManager(&coreDataManager)
    {
    }
    CoreDataSource() = delete;

    CoreDataManager& coreDataManager() const { return *m_coreDataManager; }
    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;

private:
    CoreDataManager* m_coreDataManager;
};

} // namespace quillory
