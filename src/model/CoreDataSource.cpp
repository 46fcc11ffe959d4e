/*
 * Answers the table view's row count from the manager's sorted list.
 */
#include "model/CoreDataSource.h"

#include "model/CoreDataManager.h"

namespace quillory {

int CoreDataSource::numberOfRowsInTableView(platform::ui::TableView&)
{
    return m_coreDataManager->count();
}

} // namespace quillory
