/*
 * Runs a DataModelManager against fake stores and checks which store is active, what reaches it
 * and which notifications go out. The fixture hands the manager factories that keep a raw pointer
 * to each store they make, so a test can inspect a store the manager owns. Change reports wait in
 * the manual clock's queue until runPosted, while the news of a storage switch is posted inside
 * the call that causes it. Many tests therefore drain the queue and clear the recorded names
 * before the step they check. A switch to reminders is finished by hand, by posting the access
 * answer with the asked store as object.
 */
#include "model/DataModelManager.h"
#include "model/DataModelManagerDelegate.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/SystemLog.h"
#include "toolkit/TimeFormatter.h"

#include "FakeDataModel.h"
#include "platform/data/ArrayController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"
#include "support/ManualClockFixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace quillory;
using platform::foundation::NotificationCenter;
using testsupport::FakeDataModel;

namespace {

// A reminders store whose access answer the test gives, and whose writes can fail.
struct FakeRemindersStore : FakeDataModel {
    // A failing write is counted and then dropped: it adds no timer and leaves no entry in calls.
    // failedWriteCount is the trace it leaves.
    bool failWrites = false;
    int failures = 0;
    void addTimer(const QString& description, bool sorted, const QDateTime& startDate, const QDateTime& dueDate) override
    {
        if (failWrites) {
            ++failures;
            return;
        }
        FakeDataModel::addTimer(description, sorted, startDate, dueDate);
    }
    int failedWriteCount() const override { return failures; }
};

struct RecordingManagerDelegate : DataModelManagerDelegate {
    int told = 0;
    void dataModelManagerDidChangeModelStorage(DataModelManager&) override { ++told; }
};

class DataModelManagerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // The sink captures this fixture, so TearDown must put the previous one back, or later
        // output would call into a destroyed object.
        m_prevOut = platform::foundation::StandardOutput::setSink([this](const QString& l) { out << l; });
    }
    void TearDown() override { platform::foundation::StandardOutput::setSink(m_prevOut); }

    NotificationCenter center;
    // The own store made last. The manager owns it, so the pointer is good only while the manager
    // keeps that store; a test that causes a second one to be made must save the first pointer
    // beforehand.
    FakeDataModel* store = nullptr;
    FakeRemindersStore* reminders = nullptr; // the one made last
    int storesMade = 0;
    int remindersMade = 0;
    bool failReminderWrites = false;
    QStringList posted;
    QStringList out;
    RecordingManagerDelegate managerDelegate;
    // Declared after center, so the tokens are destroyed before it.
    std::vector<platform::foundation::ObserverToken> tokens;

    // Without reminders the second factory stays empty, which the manager treats like a refusal.
    // Each call registers the observers again, so after a second call in one test a single post is
    // recorded twice; tests that loop over managers check posted for emptiness, not for counts.
    std::unique_ptr<DataModelManager> makeManager(bool withReminders = false)
    {
        for (const QString& name : {StoreNotifications::dataModelDidFetchReminders,
                                    StoreNotifications::remindersSuccessfulLoading,
                                    StoreNotifications::remindersUnsuccessful})
            tokens.push_back(center.addObserver(name, nullptr, [this](auto& n) { posted << n.name; }));
        DataModelManager::StoreFactory makeReminders;
        if (withReminders)
            makeReminders = [this] {
                auto made = std::make_unique<FakeRemindersStore>();
                // The flag is read when the store is made, so a test must set it before it chooses
                // reminders.
                made->failWrites = failReminderWrites;
                reminders = made.get();
                ++remindersMade;
                return made;
            };
        auto manager = std::make_unique<DataModelManager>(
            [this] {
                auto made = std::make_unique<FakeDataModel>();
                store = made.get();
                ++storesMade;
                return made;
            },
            makeReminders, center);
        // Set after construction, so told counts nothing from the manager's own set-up.
        manager->setDataModelManagerDelegate(&managerDelegate);
        return manager;
    }
    // The access answer as the reminders store posts it, with itself as object.
    void answer(const void* from, bool granted)
    {
        // The sender is passed as a bare address that identifies the request and is not
        // dereferenced here, so a test can also answer for a store that has since been replaced.
        center.post(granted ? StoreNotifications::remindersPermissionUserDidAuthorize
                            : StoreNotifications::remindersPermissionNotAuthorized,
                    from);
    }
    // Drops the change reports, whose number depends on how many store calls were made, and keeps
    // the switch outcomes in the order they were posted.
    QStringList switchNews() const
    {
        QStringList news = posted;
        news.removeAll(StoreNotifications::dataModelDidFetchReminders);
        return news;
    }

private:
    platform::foundation::StandardOutput::Sink m_prevOut;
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
    // Removes the sortTimers entry that construction leaves, so the list compared below starts
    // with the first forwarded call.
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
    // The fake records its inner calls too: with two timers held, editNewestTimer runs updateTimer
    // 1 and deleteNewestTimer runs removeTimer 1. numberOfTimers is not recorded, so it has no
    // entry here.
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
    // The calls field is what the store should have recorded; it is empty for queries that the
    // fake answers without recording.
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
    // Both objects live outside the loop so that they outlast each store pointing at them. They
    // are compared by address, which shows that the manager passes on the store's own objects.
    Source source;
    platform::data::ArrayController controller;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = makeManager();
        // The store is new in each pass, so it must be filled after makeManager. The lambdas above
        // read the store member when called and so see the current one.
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
    // The join comes before the check, so posted is not read while the worker runs, and its being
    // empty shows that the worker did not post by itself.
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
    // Two reports are waiting by now, one from the sort at creation and one from the line above.
    // Running the queue afterwards must neither post them nor touch the destroyed manager.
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
    // The sort has queued a change report as well, but the queue has not run, so the success news
    // stands alone.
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
    // The order matters: first the failure of the request, then the successful return to the own
    // store. Both arrive within the call, with no answer to wait for.
    EXPECT_EQ(posted, (QStringList{StoreNotifications::remindersUnsuccessful,
                                   StoreNotifications::remindersSuccessfulLoading}));
    EXPECT_EQ(manager->modelStorage(), ModelStorage::LocalCoreData);
    EXPECT_EQ(&manager->dataModel(), store);
    EXPECT_EQ(manager->numberOfTimers(), 1);
}

TEST_F(DataModelManagerTest, AGrantCarriesTheTimersIntoRemindersAndBackAgain)
{
    auto manager = makeManager(true);
    const QDateTime now = clock.now();
    // One plain timer, one whose description is only white space and one already overdue, so that
    // the copy is tried on each kind.
    manager->addTimer("tea", now, now.addSecs(60));
    manager->addTimer(" \t", now, now.addSecs(3600));
    manager->addTimer("late", now.addSecs(-600), now.addSecs(-60));
    // Saved because the way back makes another own store and overwrites the member.
    FakeDataModel* own = store;
    clock.runPosted();
    posted.clear();

    manager->setModelStorage(ModelStorage::Reminders);
    ASSERT_EQ(remindersMade, 1);
    EXPECT_EQ(&manager->dataModel(), own) << "the own store stays active until the answer";
    EXPECT_TRUE(switchNews().isEmpty());
    answer(reminders, true);
    EXPECT_EQ(&manager->dataModel(), reminders);
    EXPECT_EQ(reminders->delegate(), manager.get());
    ASSERT_EQ(reminders->timers.size(), 3u);
    // The blank description is replaced by the default title for a timer running from now to 3600
    // seconds later.
    EXPECT_EQ(reminders->timers[1].description, TimeFormatter::defaultTimerTitle(now, now.addSecs(3600)));
    EXPECT_EQ(reminders->timers[2].startDate, now.addSecs(-600));
    // Must be read before the queue runs, since that releases the store.
    EXPECT_TRUE(own->timers.empty());
    EXPECT_EQ(managerDelegate.told, 1);
    EXPECT_EQ(switchNews(), QStringList{StoreNotifications::remindersSuccessfulLoading});
    answer(reminders, true); // a second answer ends nothing more
    EXPECT_EQ(managerDelegate.told, 1);
    clock.runPosted(); // the emptied own store is released

    posted.clear();
    FakeRemindersStore* left = reminders;
    manager->setModelStorage(ModelStorage::LocalCoreData);
    // The way back needs no access answer: a second own store is made, filled and made active
    // within the call.
    EXPECT_EQ(storesMade, 2);
    EXPECT_EQ(&manager->dataModel(), store);
    EXPECT_EQ(store->timers.size(), 3u);
    EXPECT_TRUE(left->timers.empty());
    EXPECT_EQ(switchNews(), QStringList{StoreNotifications::remindersSuccessfulLoading});
    clock.runPosted();
    // Chosen again, the own store copies nothing more.
    manager->setModelStorage(ModelStorage::LocalCoreData);
    EXPECT_EQ(store->timers.size(), 3u);
}

TEST_F(DataModelManagerTest, ARefusalFallsBackOnceWithTheTimersKept)
{
    auto manager = makeManager(true);
    manager->addTimer("kept", clock.now(), clock.now().addSecs(60));
    clock.runPosted();
    posted.clear();
    manager->setModelStorage(ModelStorage::Reminders);
    answer(reminders, false);
    // The same pair as without a reminders store. The delegate is not told, because the active
    // store never changed.
    EXPECT_EQ(switchNews(), (QStringList{StoreNotifications::remindersUnsuccessful,
                                         StoreNotifications::remindersSuccessfulLoading}));
    EXPECT_TRUE(out.contains("No permission"));
    EXPECT_EQ(manager->modelStorage(), ModelStorage::LocalCoreData);
    EXPECT_EQ(&manager->dataModel(), store);
    EXPECT_EQ(manager->numberOfTimers(), 1);
    EXPECT_EQ(manager->pendingRemindersStore(), nullptr);
    EXPECT_EQ(managerDelegate.told, 0);
}

TEST_F(DataModelManagerTest, AnAnswerThatComesAfterTheOwnStoreWasChosenChangesNothing)
{
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "late grant" : "late refusal");
        posted.clear();
        managerDelegate.told = 0;
        auto manager = makeManager(true);
        manager->addTimer("kept", clock.now(), clock.now().addSecs(60));
        manager->setModelStorage(ModelStorage::Reminders);
        // Kept as a plain address, because choosing the own store next makes the manager give up
        // the pending one.
        const void* asked = reminders;
        manager->setModelStorage(ModelStorage::LocalCoreData);
        EXPECT_EQ(manager->pendingRemindersStore(), nullptr);
        // Delivers the reports left from both choices, so whatever is recorded after the clear
        // comes from the late answer.
        clock.runPosted();
        posted.clear();
        answer(asked, granted);
        clock.runPosted();
        EXPECT_EQ(&manager->dataModel(), store);
        EXPECT_EQ(store->timers.size(), 1u);
        EXPECT_EQ(manager->modelStorage(), ModelStorage::LocalCoreData);
        EXPECT_TRUE(switchNews().isEmpty());
        EXPECT_EQ(managerDelegate.told, 0);
    }
}

TEST_F(DataModelManagerTest, OnlyTheLatestOfTwoRequestsIsAnswered)
{
    auto manager = makeManager(true);
    manager->addTimer("kept", clock.now(), clock.now().addSecs(60));
    manager->setModelStorage(ModelStorage::Reminders);
    const void* first = reminders;
    manager->setModelStorage(ModelStorage::Reminders);
    ASSERT_EQ(remindersMade, 2);
    clock.runPosted();
    posted.clear();
    // The second request replaced the first, so this grant matches nothing pending and the own
    // store stays active.
    answer(first, true);
    EXPECT_EQ(&manager->dataModel(), store);
    answer(reminders, true);
    answer(reminders, true);
    EXPECT_EQ(&manager->dataModel(), reminders);
    EXPECT_EQ(reminders->timers.size(), 1u);
    EXPECT_EQ(managerDelegate.told, 1);
    EXPECT_EQ(switchNews(), QStringList{StoreNotifications::remindersSuccessfulLoading});

    // Chosen again while active: the new store replaces it, with nothing copied.
    FakeRemindersStore* active = reminders;
    manager->setModelStorage(ModelStorage::Reminders);
    answer(reminders, true);
    // The new store was made while the old one was still active, so their addresses must differ.
    // The old pointer is compared, not dereferenced.
    EXPECT_NE(reminders, active);
    EXPECT_EQ(&manager->dataModel(), reminders);
    EXPECT_TRUE(reminders->timers.empty());
    clock.runPosted();
}

TEST_F(DataModelManagerTest, ACopyThatCouldNotWriteKeepsTheSource)
{
    failReminderWrites = true;
    auto manager = makeManager(true);
    manager->addTimer("a", clock.now(), clock.now().addSecs(60));
    manager->addTimer("b", clock.now(), clock.now().addSecs(120));
    FakeDataModel* own = store;
    manager->setModelStorage(ModelStorage::Reminders);
    answer(reminders, true);
    // Both writes fail, so the source keeps its two timers and is never told to remove them. One
    // line is written for the whole copy, not one per timer.
    EXPECT_EQ(own->timers.size(), 2u);
    EXPECT_FALSE(own->calls.contains("removeAllTimers"));
    EXPECT_EQ(out.filter("Not every timer could be copied").size(), 1);
    clock.runPosted();
}

TEST_F(DataModelManagerTest, TheRelayWritesItsDiagnosticLineBeforePosting)
{
    auto manager = makeManager();
    clock.runPosted();
    out.clear();
    manager->dataModelDidChange(*store);
    // The line is written when the queued report runs, not when the store reports the change.
    EXPECT_TRUE(out.isEmpty());
    clock.runPosted();
    ASSERT_EQ(out.size(), 1);
    // The pattern accepts any line number, so moving code within the manager's source does not
    // break the test.
    EXPECT_TRUE(out[0].contains(QRegularExpression("DataModelManager\\.cpp \\d+ If you see this often then something is wrong\\.$")))
        << out[0].toStdString();
}
