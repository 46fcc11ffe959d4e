#include "model/RemindersDataModel.h"
#include "model/StoreNotifications.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "support/ManualClockFixture.h"

#include <QTemporaryDir>

#include <future>

using namespace quillory;
using namespace platform::reminders;
namespace foundation = platform::foundation;

namespace {

class Refusing final : public AccessAuthority {
public:
    Answer decide() override { return {false, std::nullopt}; }
};

struct CountingDelegate : DataModelDelegate {
    std::atomic<int> changes{0};
    void dataModelDidChange(DataModelProtocol&) override { ++changes; }
};

class RemindersDataModelTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        m_prevOut = foundation::StandardOutput::setSink([](const QString&) {});
        auto& center = foundation::NotificationCenter::defaultCenter();
        m_granted = center.addObserver(StoreNotifications::remindersPermissionUserDidAuthorize, nullptr,
                                       [this](const foundation::Notification&) { ++granted; });
        m_refused = center.addObserver(StoreNotifications::remindersPermissionNotAuthorized, nullptr,
                                       [this](const foundation::Notification&) { ++refused; });
    }
    void TearDown() override
    {
        model.reset();
        foundation::StandardOutput::setSink(m_prevOut);
    }
    void make(bool refuse = false)
    {
        EventStore::Options o;
        o.sources.push_back({Source{"local", "Local", Source::Type::Local}, m_dir.path() + "/local"});
        if (refuse)
            o.authority = std::make_unique<Refusing>();
        model = std::make_unique<RemindersDataModel>(std::make_unique<EventStore>(std::move(o)));
        model->setDelegate(&delegate);
    }
    // Worker, then main (change reports), then the fetch they start.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            std::promise<void> done;
            model->remindersManager().eventStore().barrier([&] { done.set_value(); });
            done.get_future().wait();
            clock.runPosted();
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RemindersDataModel> model;
    CountingDelegate delegate;
    std::atomic<int> granted{0}, refused{0};

private:
    foundation::ObserverToken m_granted, m_refused;
    foundation::StandardOutput::Sink m_prevOut;
};

} // namespace

TEST_F(RemindersDataModelTest, CreationAsksAndTheAnswerBecomesANotification)
{
    for (bool refuse : {false, true}) {
        granted = refused = 0;
        make(refuse);
        EXPECT_EQ(model->numberOfTimers(), 0);
        EXPECT_EQ(model->timer(0), (TimerValues{QString(), clock.now(), clock.now()})); // no valid position yet
        EXPECT_EQ(model->arrayController(), nullptr);
        settle();
        EXPECT_EQ(granted, refuse ? 0 : 1);
        EXPECT_EQ(refused, refuse ? 1 : 0);
    }
}

TEST_F(RemindersDataModelTest, TimersGoThroughTheStoreAndComeBackByTheChangeRoad)
{
    make();
    settle();
    platform::ui::TableView table;
    EXPECT_EQ(model->tableViewDataSource().numberOfRowsInTableView(table), 0);
    const QDateTime now = clock.now();
    model->addTimer("later", false, now, now.addSecs(600)); // unsorted still commits
    model->addTimer("", now, now.addSecs(60));
    model->addTimer("late", now.addSecs(-600), now.addSecs(-60));
    settle();
    EXPECT_GE(delegate.changes, 1);
    ASSERT_EQ(model->numberOfTimers(), 3);
    EXPECT_EQ(model->tableViewDataSource().numberOfRowsInTableView(table), 3);
    EXPECT_EQ(model->numberOfOverdueTimers(), 1);
    EXPECT_EQ(model->timer(0).description, ""); // the default title shows as none
    EXPECT_EQ(model->timer(1).description, "later");
    EXPECT_EQ(model->timer(2).dueDate, now.addSecs(-60));

    model->updateTimer(1, QString("renamed"), std::nullopt);
    settle();
    EXPECT_EQ(model->timer(1).description, "renamed");

    model->removeTimer(0);
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2);
    model->remindersManager().undoManager().endGrouping();
    model->undo();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 3);

    model->removeOverdueTimers();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2);
    model->editNewestTimer("", std::nullopt);
    model->deleteNewestTimer();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2); // the newest was the overdue one, already completed

    model->removeTimer(99); // ignored
    model->removeAllTimers();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 0);
}

TEST_F(RemindersDataModelTest, WithoutADelegateAFetchIsNotPassedOn)
{
    make();
    model->setDelegate(nullptr);
    settle();
    model->addTimer("x", clock.now(), clock.now().addSecs(60));
    settle();
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(model->numberOfTimers(), 1);
}
