#include "model/DataModelManager.h"

#include "model/StoreNotifications.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace quillory {

using platform::foundation::MainQueue::async;
using platform::foundation::NotificationCenter;

DataModelManager::DataModelManager(StoreFactory makeCoreDataStore)
    : DataModelManager(std::move(makeCoreDataStore), NotificationCenter::defaultCenter())
{
}

DataModelManager::DataModelManager(StoreFactory makeCoreDataStore, NotificationCenter& center)
    : m_makeCoreDataStore(std::move(makeCoreDataStore))
    , m_center(center)
    , m_alive(std::make_shared<DataModelManager*>(this))
{
    m_coreDataDataModel = m_makeCoreDataStore();
    m_active = m_coreDataDataModel.get();
    m_active->setDelegate(this);
    m_active->sortTimers();
}

DataModelManager::~DataModelManager()
{
    if (m_active)
        m_active->setDelegate(nullptr);
}

void DataModelManager::setModelStorage(ModelStorage storage)
{
    m_modelStorage = storage;
    if (storage == ModelStorage::Reminders) {
        switchToReminders();
        return;
    }
    switchToCoreData();
    m_center.post(StoreNotifications::remindersSuccessfulLoading, this);
}

void DataModelManager::switchToCoreData()
{
    beginSwitch();
    if (!m_coreDataDataModel)
        m_coreDataDataModel = m_makeCoreDataStore();
    m_active = m_coreDataDataModel.get();
    m_active->setDelegate(this);
    m_active->sortTimers();
    endSwitch();
}

void DataModelManager::switchToReminders()
{
    platform::foundation::StandardOutput::writeLine(QStringLiteral("No permission"));
    m_center.post(StoreNotifications::remindersUnsuccessful, this);
    setModelStorage(ModelStorage::LocalCoreData);
}

DataModelRequiredAndOptionalProtocol& DataModelManager::dataModel()
{
    return *m_active;
}

void DataModelManager::dataModelDidChange(DataModelProtocol&)
{
    // Stores report on their own thread; observers hear it on the main queue, and only
    // while the manager still exists.
    std::weak_ptr<DataModelManager*> weak = m_alive;
    async([weak] {
        auto alive = weak.lock();
        if (!alive)
            return;
        DataModelManager& self = **alive;
        self.m_center.post(StoreNotifications::dataModelDidFetchReminders, &self);
    });
}

platform::ui::TableViewDataSource& DataModelManager::tableViewDataSource() { return dataModel().tableViewDataSource(); }
platform::data::ArrayController* DataModelManager::arrayController() { return dataModel().arrayController(); }
int DataModelManager::numberOfTimers() { return dataModel().numberOfTimers(); }
int DataModelManager::numberOfOverdueTimers() { return dataModel().numberOfOverdueTimers(); }

void DataModelManager::addTimer(const QString& description, const QDateTime& startDate, const QDateTime& dueDate)
{
    dataModel().addTimer(description, startDate, dueDate);
}

void DataModelManager::addTimer(const QString& description, bool sorted, const QDateTime& startDate,
                                const QDateTime& dueDate)
{
    dataModel().addTimer(description, sorted, startDate, dueDate);
}

void DataModelManager::updateTimer(int index, const std::optional<QString>& description,
                                   const std::optional<QDateTime>& dueDate)
{
    dataModel().updateTimer(index, description, dueDate);
}

void DataModelManager::removeTimer(int index) { dataModel().removeTimer(index); }
void DataModelManager::removeAllTimers() { dataModel().removeAllTimers(); }
void DataModelManager::removeAllTimers(std::function<void()> completion) { dataModel().removeAllTimers(std::move(completion)); }
void DataModelManager::removeOverdueTimers() { dataModel().removeOverdueTimers(); }
void DataModelManager::removeOverdueTimers(double olderThan) { dataModel().removeOverdueTimers(olderThan); }
void DataModelManager::undo() { dataModel().undo(); }
void DataModelManager::redo() { dataModel().redo(); }
TimerValues DataModelManager::timer(int index) { return dataModel().timer(index); }
void DataModelManager::sortTimers() { dataModel().sortTimers(); }

void DataModelManager::editNewestTimer(const QString& description, const std::optional<QDateTime>& dueDate)
{
    dataModel().editNewestTimer(description, dueDate);
}

void DataModelManager::deleteNewestTimer() { dataModel().deleteNewestTimer(); }
void DataModelManager::save() { dataModel().save(); }

} // namespace quillory
