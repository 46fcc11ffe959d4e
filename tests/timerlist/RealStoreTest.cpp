// The list and the notification handler over the program's own store, behind the store
// manager, as the central controller wires them.
#include "core/DefaultsManager.h"
#include "model/CoreDataDataModel.h"
#include "platform/foundation/Defaults.h"
#include "model/DataModelManager.h"
#include "model/ModelFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "timerlist/NotificationCenterHandler.h"
#include "timerlist/TableViewController.h"

#include <gtest/gtest.h>

using platform::usernotifications::UserNotification;
using quillory::TableCellView;
using quillory::TableViewController;

namespace {

// Serves as the list's delegate as well: when the list reports a new size, the fixture notes the
// height and resizes the popover to match.
class RealStore : public modeltest::ModelTest, public quillory::TableViewControllerDelegate {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The manager takes a factory for its model, not a finished one; the restart test uses the
        // same factory to open the store again.
        manager = std::make_unique<quillory::DataModelManager>([] { return std::make_unique<quillory::CoreDataDataModel>(); });
        list = std::make_unique<TableViewController>();
        list->setDataModel(manager.get());
        list->setDelegate(this);
        list->setArrayController(manager->arrayController());
        // Has to exist before the list first reports a size, since the callback passes that size
        // on to the popover.
        popover = std::make_unique<platform::ui::Popover>(*list);
        popover->setAnimates(false);
        anchorWindow.setContentView(std::make_unique<platform::ui::View>(platform::graphics::Rect(0, 0, 21, 22)));
        clock.runPosted();
    }
    void TearDown() override
    {
        // Users go before what they use: the handler refers to the list and the manager, the
        // popover to the list, and the list to the manager.
        handler.reset();
        popover.reset();
        list.reset();
        manager.reset();
        platform::ui::Application::shared().unhide();
        ModelTest::TearDown();
    }
    void tableViewControllerViewDidChangeSize(TableViewController&, platform::graphics::Size size) override
    {
        height = size.height;
        popover->setContentSize(size);
    }
    void show()
    {
        popover->showRelativeToRect(anchorWindow.contentView()->bounds(), *anchorWindow.contentView(),
                                    platform::ui::PopoverEdge::Below);
        clock.runPosted();
    }
    // Gives null if the row has no view or one of another type, so an index beyond the rows must
    // not be dereferenced.
    TableCellView* cell(int row) { return dynamic_cast<TableCellView*>(list->tableView()->viewAtRow(row, false)); }

    std::unique_ptr<quillory::DataModelManager> manager;
    std::unique_ptr<TableViewController> list;
    std::unique_ptr<platform::ui::Popover> popover;
    std::unique_ptr<quillory::NotificationCenterHandler> handler;
    platform::ui::Window anchorWindow{platform::graphics::Rect(300, 700, 21, 22), platform::ui::WindowStyle::borderless};
    double height = 0;
};

TEST_F(RealStore, DeletingARowAndUndoingItFollowTheStore)
{
    for (int i = 1; i <= 3; ++i)
        manager->addTimer(QStringLiteral("t%1").arg(i), clock.now(), in(600 * i));
    show();
    ASSERT_EQ(list->tableView()->numberOfRows(), 3);
    // Three rows make 257 and two make 186, so each row accounts for 71.
    EXPECT_DOUBLE_EQ(height, 257);
    cell(1)->removeButton()->performClick();
    clock.runPosted();
    EXPECT_EQ(manager->numberOfTimers(), 2);
    EXPECT_EQ(list->tableView()->numberOfRows(), 2);
    EXPECT_DOUBLE_EQ(height, 186);
    // The third timer has moved up into the freed row, so the right one was deleted.
    EXPECT_EQ(cell(1)->descriptionTextField()->stringValue(), QStringLiteral("t3"));

    clock.advance(0.1); // the deletion's undo step closes with its turn
    manager->undo();
    clock.runPosted();
    EXPECT_EQ(list->tableView()->numberOfRows(), 3);
    EXPECT_DOUBLE_EQ(height, 257);
    EXPECT_EQ(cell(1)->descriptionTextField()->stringValue(), QStringLiteral("t2"));
}

TEST_F(RealStore, AnEditedDescriptionIsSavedOnTheTimer)
{
    manager->addTimer(QString(), clock.now(), in(600));
    manager->addTimer(QString(), clock.now(), in(1200));
    show();
    // Called directly, without typing into the cell; the list has to work out from the cell which
    // timer is meant.
    list->didSetDescription(*cell(1), QStringLiteral("laundry"));
    clock.runPosted();
    EXPECT_EQ(manager->timer(1).description, QStringLiteral("laundry"));
    // The edit must leave the due date alone, or the timer would move in the sorted list.
    EXPECT_EQ(manager->timer(1).dueDate, in(1200));
    EXPECT_TRUE(storeBytes().contains("laundry"));
}

TEST_F(RealStore, OpeningRemovesOnlyTimersPastTheInterval)
{
    // The interval set below is 57600 seconds, or 16 hours. This timer is one second beyond it,
    // while "recent", 15 hours past due, is an hour short of it.
    manager->addTimer(QStringLiteral("old"), in(-17 * 3600), in(-(16 * 3600 + 1)));
    manager->addTimer(QStringLiteral("recent"), in(-16 * 3600), in(-15 * 3600));
    clock.runPosted();
    // Starts from empty defaults, and the settings follow before show(), because opening the list
    // is what triggers the removal.
    platform::foundation::Defaults::standard().removePersistentDomain();
    platform::foundation::Defaults::standard().setBool(quillory::DefaultsManager::AutomaticallyRemoveOldTimers(), true);
    platform::foundation::Defaults::standard().setDouble(quillory::DefaultsManager::TimeIntervalForAutomaticRemoval(), 57600);
    show();
    clock.runPosted();
    ASSERT_EQ(manager->numberOfTimers(), 1);
    EXPECT_EQ(manager->timer(0).description, QStringLiteral("recent"));
    EXPECT_EQ(list->tableView()->numberOfRows(), 1);
    platform::foundation::Defaults::standard().removePersistentDomain();
}

// Whatever the stored interval, opening the list never removes a timer that is not past
// due: one that is no time interval counts as the registered one, with a line in the log.
TEST_F(RealStore, AnIntervalThatIsNoneCountsAsTheDefaultAndUpcomingTimersStay)
{
    using platform::foundation::Defaults;
    const QString& key = quillory::DefaultsManager::TimeIntervalForAutomaticRemoval();
    struct Case {
        const char* name;
        std::function<void()> store;
        // In the manager's order: upcoming timers first, the nearest leading, then past ones, the
        // latest leading. This is not the order in which they are added.
        QStringList kept;
        // Whether opening the list writes a log line that mentions the key.
        bool logged;
    };
    // Zero is a valid interval and removes whatever is past due; 1e300 is valid too and removes
    // nothing. A negative value and NaN fall back to 57600, so only "old" goes. Taken literally,
    // -100000 would put the limit 100000 seconds into the future and remove "soon" and "later" as
    // well.
    const Case cases[] = {
        {"the default", [&] { Defaults::standard().setDouble(key, 57600); }, {"soon", "later", "recent"}, false},
        {"negative", [&] { Defaults::standard().setDouble(key, -100000); }, {"soon", "later", "recent"}, true},
        {"zero", [&] { Defaults::standard().setDouble(key, 0); }, {"soon", "later"}, false},
        {"NaN written as a string", [&] { Defaults::standard().setString(key, QStringLiteral("NaN")); },
         {"soon", "later", "recent"}, true},
        {"huge", [&] { Defaults::standard().setDouble(key, 1e300); }, {"soon", "later", "recent", "old"}, false},
    };
    QStringList log;
    // The sink is global, so the former one is kept and put back after the loop. The checks in the
    // loop are all non-fatal, so a failed one does not skip that.
    const auto previousSink = platform::foundation::SystemLog::setSink([&](const QString& line) { log << line; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each begins by emptying it.
        manager->removeAllTimers();
        manager->addTimer(QStringLiteral("old"), in(-17 * 3600), in(-(16 * 3600 + 1)));
        manager->addTimer(QStringLiteral("recent"), in(-16 * 3600), in(-15 * 3600));
        manager->addTimer(QStringLiteral("soon"), clock.now(), in(12));
        manager->addTimer(QStringLiteral("later"), clock.now(), in(3600));
        clock.runPosted();
        Defaults::standard().removePersistentDomain();
        Defaults::standard().setBool(quillory::DefaultsManager::AutomaticallyRemoveOldTimers(), true);
        // Must follow the wipe of the defaults, which would otherwise delete the value under test.
        c.store();
        // Drops lines logged while the case was set up, so that only those from opening the list
        // count.
        log.clear();

        show();
        clock.runPosted();
        QStringList kept;
        for (int i = 0; i < manager->numberOfTimers(); ++i)
            kept << manager->timer(i).description;
        EXPECT_EQ(kept, c.kept);
        // A kept timer also needs its notification, so both upcoming ones must still be scheduled
        // after the removal.
        QStringList scheduled;
        for (const UserNotification& n : center->scheduledNotifications())
            scheduled << n.title;
        EXPECT_TRUE(scheduled.contains(QStringLiteral("soon")) && scheduled.contains(QStringLiteral("later")))
            << scheduled.join(' ').toStdString();
        EXPECT_EQ(log.filter(key).size(), c.logged ? 1 : 0) << log.join('\n').toStdString();
        // Closed so that show() in the next case is a real opening again and triggers the removal.
        popover->close();
        clock.runPosted();
    }
    platform::foundation::SystemLog::setSink(previousSink);
    Defaults::standard().removePersistentDomain();
}

TEST_F(RealStore, LaterOnADeliveredNotificationReschedulesItsTimer)
{
    handler = std::make_unique<quillory::NotificationCenterHandler>(*list, *manager);
    manager->addTimer(QStringLiteral("tea"), clock.now(), in(60));
    manager->addTimer(QStringLiteral("later one"), clock.now(), in(3600));
    // One second past the due date of "tea", so its notification is delivered while the other
    // stays scheduled.
    clock.advance(61);
    clock.runPosted();
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    UserNotification delivered = center->deliveredNotifications()[0];
    // Turns the copy of the delivered notification into what a click on its action button would
    // report.
    delivered.activationType = UserNotification::ActivationType::ActionButtonClicked;
    const QDateTime click = clock.now();
    handler->userNotificationCenterDidActivateNotification(*center, delivered);
    clock.runPosted();

    // Re-sorted: "tea" is due in five minutes, before the other one.
    EXPECT_EQ(manager->timer(0).description, QStringLiteral("tea"));
    // The click comes 61 seconds in, so "tea" is now due at 361 seconds, well before the other
    // timer at 3600.
    EXPECT_EQ(manager->timer(0).dueDate, click.addSecs(300));
    // One for each timer: "tea" has been scheduled again and the untouched one has not been
    // duplicated.
    ASSERT_EQ(center->scheduledNotifications().size(), 2u);
    EXPECT_EQ(center->scheduledNotifications()[0].deliveryDate, click.addSecs(300));
    EXPECT_TRUE(platform::ui::Application::shared().isHidden());

    // It survives a restart of the program.
    list->setArrayController(nullptr);
    // From here the objects go in the same order as in TearDown(), users before what they use.
    handler.reset();
    popover.reset();
    list.reset();
    manager.reset();
    // Runs tasks that the old objects may have posted before the new ones exist.
    clock.runPosted();
    // The centre is restarted as well, so nothing that it held in memory carries over.
    stopCenter();
    startCenter();
    manager = std::make_unique<quillory::DataModelManager>([] { return std::make_unique<quillory::CoreDataDataModel>(); });
    // Every object that knew the new date is gone, so it can only have come from the saved store.
    EXPECT_EQ(manager->timer(0).dueDate, click.addSecs(300));
}

} // namespace
