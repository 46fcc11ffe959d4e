#include "model/DataModelManager.h"
#include "model/StoreNotifications.h"

#include "FakeDataModel.h"
#include "platform/data/ArrayController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "support/ManualClockFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace quillory;
using platform::foundation::NotificationCenter;
using testsupport::FakeDataModel;

namespace {

class DataModelManagerTest : public testsupport::ManualClockTest {
protected:
    NotificationCenter center;
    FakeDataModel* store = nullptr;
    int storesMade = 0;
    QStringList posted;
    std::vector<platform::foundation::ObserverToken> tokens;

    std::unique_ptr<DataModelManager> makeManager()
    {
        for (const QString& name : {StoreNotifications::dataModelDidFetchReminders,
                                    StoreNotifications::remindersSuccessfulLoading,
                                    StoreNotifications::remindersUnsuccessful})
            tokens.push_back(center.addObserver(name, nullptr, [this](auto& n) { posted << n.name; }));
        return std::make_unique<DataModelManager>(
            [this] {
                auto made = std::make_unique<FakeDataModel>();
                store = made.get();
                ++storesMade;
                return made;
            },
            center);
    }
};

} // namespace

TEST_F(DataModelManagerTest, StartsOnTheProgramsOwnStoreAsItsDelegate)
{
    auto manager = makeManager();
    EXPECT_EQ(storesMade, 1);
    EXPECT_EQ(&manager->dataModel(), store);
    EXPECT_EQ(store->delegate(), manager.get());
    EXPECT_EQ(store->calls, QStringList{"sortTimers"});
    EXPECT_EQ(manager->modelStorage(), ModelStorage::LocalCoreData);
}

TEST_F(DataModelManagerTest, ForwardsEveryCallToTheActiveStore)
{
    auto manager = makeManager();
    const QDateTime start = clock.now(), due = start.addSecs(600);
    store->calls.clear();
    manager->addTimer("a", start, due);
    manager->addTimer("b", false, start.addSecs(1), due.addSecs(60));
    manager->updateTimer(1, QString("c"), std::nullopt);
    EXPECT_EQ(manager->numberOfTimers(), 2);
    EXPECT_EQ(manager->timer(1).description, "c");
    manager->editNewestTimer("d", std::nullopt);
    manager->deleteNewestTimer();
    manager->removeOverdueTimers(57600);
    manager->removeTimer(0);
    manager->undo();
    manager->redo();
    manager->save();
    bool completed = false;
    manager->removeAllTimers([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(manager->numberOfTimers(), 0);
    EXPECT_EQ(store->calls,
              (QStringList{"addTimer", "addTimer", "updateTimer 1", "timer 1", "editNewestTimer d", "updateTimer 1",
                           "deleteNewestTimer", "removeTimer 1", "removeOverdueTimers 57600", "removeTimer 0", "undo",
                           "redo", "save", "removeAllTimers"}));
}

// The calls the sequence above leaves out, each on a store holding one upcoming and two overdue timers.
TEST_F(DataModelManagerTest, ForwardsTheRemainingCallsAndAnswersWithTheStoresOwnObjects)
{
    struct Source : platform::ui::TableViewDataSource {
        int numberOfRowsInTableView(platform::ui::TableView&) override { return 0; }
    };
    struct Case {
        const char* what;
        std::function<void(DataModelManager&)> call;
        QStringList calls;
        int timersLeft;
    };
    const Case cases[] = {
        {"removeAllTimers without completion", [](auto& m) { m.removeAllTimers(); }, {"removeAllTimers"}, 0},
        {"removeOverdueTimers without age", [](auto& m) { m.removeOverdueTimers(); }, {"removeOverdueTimers 0"}, 1},
        {"sortTimers", [](auto& m) { m.sortTimers(); }, {"sortTimers"}, 3},
        {"numberOfOverdueTimers", [](auto& m) { EXPECT_EQ(m.numberOfOverdueTimers(), 2); }, {}, 3},
        {"tableViewDataSource and arrayController",
         [this](auto& m) {
             EXPECT_EQ(&m.tableViewDataSource(), store->dataSource);
             EXPECT_EQ(m.arrayController(), store->controller);
         },
         {}, 3},
    };
    Source source;
    platform::data::ArrayController controller;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = makeManager();
        store->dataSource = &source;
        store->controller = &controller;
        store->timers = {{"later", clock.now(), clock.now().addSecs(60)},
                         {"late", clock.now().addSecs(-120), clock.now().addSecs(-60)},
                         {"later still", clock.now().addSecs(-300), clock.now().addSecs(-200)}};
        store->calls.clear();
        c.call(*manager);
        EXPECT_EQ(store->calls, c.calls);
        EXPECT_EQ(int(store->timers.size()), c.timersLeft);
    }
}

TEST_F(DataModelManagerTest, ChangeReportsArePostedOnTheMainQueueWithTheManagerAsObject)
{
    auto manager = makeManager();
    clock.runPosted(); // the creation's sort
    posted.clear();
    const void* sender = nullptr;
    auto token = center.addObserver(StoreNotifications::dataModelDidFetchReminders, nullptr,
                                    [&](auto& n) { sender = n.object; });

    manager->addTimer("a", clock.now(), clock.now().addSecs(60));
    EXPECT_TRUE(posted.isEmpty()) << "posted inside the store's call";
    clock.runPosted();
    EXPECT_EQ(posted, QStringList{StoreNotifications::dataModelDidFetchReminders});
    EXPECT_EQ(sender, manager.get());

    // A report from another thread also arrives on the main queue.
    posted.clear();
    std::thread worker([&] { manager->dataModelDidChange(*store); });
    worker.join();
    EXPECT_TRUE(posted.isEmpty());
    clock.runPosted();
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(DataModelManagerTest, AReportQueuedBeforeTheManagerWentIsDropped)
{
    auto manager = makeManager();
    manager->dataModelDidChange(*store);
    manager.reset();
    posted.clear();
    clock.runPosted();
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(DataModelManagerTest, ChoosingTheOwnStoreAgainSortsAndReportsSuccessWithoutANewStore)
{
    auto manager = makeManager();
    clock.runPosted();
    posted.clear();
    store->calls.clear();
    manager->setModelStorage(ModelStorage::LocalCoreData);
    EXPECT_EQ(storesMade, 1);
    EXPECT_EQ(store->calls, QStringList{"sortTimers"});
    EXPECT_EQ(posted, QStringList{StoreNotifications::remindersSuccessfulLoading});
    EXPECT_EQ(manager->switchesInProgress(), 0);
}

TEST_F(DataModelManagerTest, WithoutARemindersStoreTheChoiceFallsBackLikeARefusal)
{
    auto manager = makeManager();
    manager->addTimer("kept", clock.now(), clock.now().addSecs(60));
    clock.runPosted();
    posted.clear();
    manager->setModelStorage(ModelStorage::Reminders);
    EXPECT_EQ(posted, (QStringList{StoreNotifications::remindersUnsuccessful,
                                   StoreNotifications::remindersSuccessfulLoading}));
    EXPECT_EQ(manager->modelStorage(), ModelStorage::LocalCoreData);
    EXPECT_EQ(&manager->dataModel(), store);
    EXPECT_EQ(manager->numberOfTimers(), 1);
}
