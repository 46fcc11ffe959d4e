#include "model/RemindersDataSource.h"

#include "model/RemindersManager.h"

namespace quillory {

RemindersDataSource::RemindersDataSource(RemindersManager& remindersManager)
    : m_remindersManager(&remindersManager)
{
    m_remindersManager->reloadReminders();
}

int RemindersDataSource::numberOfRowsInTableView(platform::ui::TableView&)
{
    return m_remindersManager->remindersCount();
}

} // namespace quillory
