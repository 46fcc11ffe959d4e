/*
 * Runs a whole AppController on a headless status bar and checks what reaches the popover, the
 * timer store, the defaults and the text beside the icon. environment() hands the controller
 * factories for the drag panel, the quick description and, where a test asks, the stores; each
 * factory notes a raw pointer to what it made, through which the test steers and inspects it. Time
 * is moved by hand: advance() lets seconds pass and runPosted() delivers posted work, so a check
 * placed before such a call sees the state without that work. The fakeStore and fakeReminders
 * flags are read while the environment is built, so they must be set before the launch.
 */
#include "app/AppController.h"
#include "app/AppDelegate.h"

#include "core/DefaultsManager.h"
#include "core/QuillorySettings.h"
#include "model/CoreDataDataModel.h"
#include "model/CoreDataStack.h"
#include "model/FakeDataModel.h"
#include "model/StoreNotifications.h"
#include "platform/data/ArrayController.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "statusitem/QuickDescriptionFakes.h"
#include "statusitem/StatusItemViewManager.h"
#include "support/ManualClockFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace quillory;
using namespace testsupport;
using platform::foundation::Defaults;
using platform::foundation::NotificationCenter;
using platform::ui::MouseEvent;
using platform::usernotifications::UserNotificationCenter;

namespace {

struct RowCount final : platform::ui::TableViewDataSource {
    FakeDataModel* model = nullptr;
    // A null model counts as no rows; once makeStore has run, the table has one row for each timer
    // of the local fake.
    int numberOfRowsInTableView(platform::ui::TableView&) override { return model ? model->numberOfTimers() : 0; }
};

// The program's controller on a headless status bar, with a drag panel that maps a
// drag to a date the test gives, and a quick-description content the test types into.
class AppTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        // The fixture's settings member is built before SetUp runs, so the same removal in
        // TearDown is what leaves the next test's settings an empty domain. The store file goes
        // too, or timers of an earlier test would be counted.
        Defaults::standard().removePersistentDomain();
        QFile::remove(storePath());
        screens.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")}};
        UserNotificationCenter::Options options;
        options.applicationIsActive = [] { return false; };
        notifications = std::make_unique<UserNotificationCenter>(std::move(options));
        // The default center is one for the whole process, so the old one is kept and put back
        // before this fixture's center is destroyed.
        previousCenter = UserNotificationCenter::setDefaultCenter(notifications.get());
        bar = std::make_unique<platform::ui::StatusBar>(std::make_unique<platform::x11::FakeSystemTray>());
    }
    void TearDown() override
    {
        // The controller goes first, while the status bar, settings and notification center it
        // works with still exist. Whatever is still posted then runs before the default center is
        // swapped back.
        app.reset();
        clock.runPosted();
        UserNotificationCenter::setDefaultCenter(previousCenter);
        Defaults::standard().removePersistentDomain();
    }

    static QString storePath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/io.tessaly.Quillory/") + CoreDataStack::storeFileName;
    }

    AppController::Environment environment()
    {
        AppController::Environment e;
        e.statusBar = bar.get();
        e.settings = &settings;
        // With the flag off makeStore stays unset and the controller works on its own store, the
        // file at storePath().
        if (fakeStore) {
            e.makeStore = [this] {
                auto store = std::make_unique<FakeDataModel>();
                store->dataSource = &rows;
                rows.model = store.get();
                fake = store.get();
                return store;
            };
        }
        if (fakeReminders) {
            e.makeRemindersStore = [this] {
                auto store = std::make_unique<FakeDataModel>();
                store->dataSource = &rows;
                remindersStore = store.get();
                // Counts runs of the factory, which lets a test tell that no switch of store was
                // started.
                ++remindersStoresMade;
                return store;
            };
        }
        e.makeGestureCoordinator = [this](QuilloryStatusItemView&) {
            auto made = std::make_unique<FakePanel>();
            // The pointer is taken before std::move gives the panel away. It stays good only as
            // long as the controller that now owns the panel, and the next launch overwrites it.
            panel = made.get();
            return std::make_unique<QuilloryController>(std::move(made), [this] {
                auto content = std::make_unique<FakeContent>();
                // Appended for each window content made and not cleared by a relaunch, so
                // contents[0] is the first one of the test.
                contents.push_back(content.get());
                return std::make_unique<QuickDescriptionWindowController>(std::move(content));
            });
        };
        return e;
    }
    // The new controller is built before the assignment destroys an old one. A test that launches
    // twice therefore resets app first, so that two never share the status bar.
    void launch() { app = std::make_unique<AppController>(environment()); }

    void press() { app->didMouseDown(MouseEvent()); }
    void drag() { app->didMouseDragged(MouseEvent()); }
    void release() { app->didMouseUp(MouseEvent()); }
    // A drag far enough below the icon to give `due`, released, and the oval home.
    void gesture(const QDateTime& due)
    {
        press();
        drag();
        panel->dragTo(200, due);
        release();
        clock.advance(0.3);
    }
    // tableViewPopover() is reached only where hasPopover() has said there is one.
    bool popoverShown() const { return app->hasPopover() && app->tableViewPopover().isShown(); }

    // screenScope refers to screens, so screens must be declared before it and outlive it.
    platform::ui::FakeScreenSource screens;
    platform::ui::ScopedScreenSource screenScope{screens};
    std::unique_ptr<UserNotificationCenter> notifications;
    UserNotificationCenter* previousCenter = nullptr;
    std::unique_ptr<platform::ui::StatusBar> bar;
    QuillorySettings settings{Defaults::standard(), NotificationCenter::defaultCenter()};
    bool fakeStore = false;
    // Points into the running controller's store; it dangles once app is reset, until the next
    // launch sets it again.
    FakeDataModel* fake = nullptr;
    bool fakeReminders = false;
    FakeDataModel* remindersStore = nullptr; // made last; answers as the test says
    int remindersStoresMade = 0;
    RowCount rows;
    FakePanel* panel = nullptr;
    std::vector<FakeContent*> contents;
    // Declared last and so destroyed first: its environment holds plain pointers to the bar and
    // the settings, and its factories write to the members above.
    std::unique_ptr<AppController> app;
};

} // namespace

TEST_F(AppTest, AClickTogglesThePopoverAndNeverReachesTheGesture)
{
    launch();
    EXPECT_EQ(panel->calls, QStringList{"down"}) << "primed with one blank press";
    press();
    // A tenth of a second is shorter than the 0.3 s hold that starts a gesture, so the release
    // still counts as a click.
    clock.advance(0.1);
    release();
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(panel->calls, (QStringList{"down", "down"})) << "the press, not the release";
    // Goes well past the hold time: a hold timer left running after the release would show the
    // panel now.
    clock.advance(1);
    EXPECT_FALSE(panel->calls.contains("show"));

    press();
    release();
    EXPECT_FALSE(popoverShown());
}

// There are two ways into the gesture, holding still and moving. Both must end with the panel
// shown once, however many drag events follow.
TEST_F(AppTest, HoldingOrDraggingStartsTheGestureOnceAndTheReleaseEndsIt)
{
    struct Case {
        const char* what;
        bool dragFirst;
    } cases[] = {{"held 0.3 s", false}, {"dragged at once", true}};
    for (const Case& c : cases) {
        launch();
        app->openPopover();
        ASSERT_TRUE(popoverShown());
        press();
        if (c.dragFirst)
            drag();
        // Without an earlier drag this passes the 0.3 s hold and starts the gesture. After one the
        // gesture is already running, and the hold timer must not start it a second time.
        clock.advance(0.35);
        drag();
        drag();
        EXPECT_EQ(panel->calls.count("show"), 1) << c.what;
        EXPECT_FALSE(popoverShown()) << c.what << ": a drag closes the popover";
        release();
        EXPECT_TRUE(panel->calls.contains("up")) << c.what;
        EXPECT_FALSE(popoverShown()) << c.what << ": the release is no click";
        clock.advance(1); // the oval home and the quick-description window in
        app.reset();
    }
}

// From a drag to a timer in the store file, with the description typed under the icon.
TEST_F(AppTest, ADraggedTimerIsStoredAndGetsItsDescription)
{
    launch();
    const QDateTime due = clock.now().addSecs(3600);
    // Read before the gesture, which moves the clock by 0.3 s only after the release. The start
    // date must be the moment of the release, not the moment the oval is home.
    const QDateTime released = clock.now();
    gesture(due);
    ASSERT_EQ(app->dataModel().numberOfTimers(), 1);
    TimerValues timer = app->dataModel().timer(0);
    EXPECT_EQ(timer.startDate, released);
    // The stored due date is expected 7 s past the one given to the panel: 3600 s ahead becomes
    // 3607 s.
    EXPECT_EQ(timer.dueDate, due.addSecs(7));
    ASSERT_EQ(contents.size(), 1u);

    clock.advance(1);
    contents[0]->type("pick up the bread");
    // Called directly in place of closing the window. The text typed above reaches the timer
    // through this call.
    app->quilloryController().quickDescriptionWindowController()->quickDescriptionDidDismiss();
    timer = app->dataModel().timer(0);
    EXPECT_EQ(timer.description, "pick up the bread");
    EXPECT_EQ(timer.dueDate, due.addSecs(7)) << "the description leaves the due date";

    // Read while the controller is still running, so the bytes can't come from the save made when
    // the program ends.
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("pick up the bread")) << "saved at once";
}

TEST_F(AppTest, ACancelledDescriptionDeletesTheNewTimerOnly)
{
    launch();
    const QDateTime first = clock.now().addSecs(600);
    gesture(first);
    clock.advance(5);
    gesture(clock.now().addSecs(1200));
    ASSERT_EQ(app->dataModel().numberOfTimers(), 2);
    // The call names no timer, so the controller has to know which one it made last.
    app->quilloryController().quickDescriptionWindowController()->quickDescriptionDidCancelReminder();
    ASSERT_EQ(app->dataModel().numberOfTimers(), 1);
    // The first timer is due 607 s after the start and the second about 1212 s after it, so the
    // date tells which of them was deleted.
    EXPECT_EQ(app->dataModel().timer(0).dueDate, first.addSecs(7)) << "the first timer stays";
}

TEST_F(AppTest, TheStoreChoiceAlreadyInForceStartsNoSwitch)
{
    fakeStore = true;
    fakeReminders = true;
    launch();
    // Taken after the launch, whose own sorting must not be counted as a switch.
    const int sorts = fake->calls.count("sortTimers");
    settings.setModelStorage(ModelStorage::LocalCoreData);
    EXPECT_EQ(fake->calls.count("sortTimers"), sorts);
    EXPECT_EQ(remindersStoresMade, 0);

    // A new choice does reach the store manager, and starts one switch.
    settings.setModelStorage(ModelStorage::Reminders);
    // Checked without running posted work: the new store is made within the setter.
    EXPECT_EQ(remindersStoresMade, 1);
}

// The refusal comes first on purpose. It puts the setting back to LocalCoreData, so choosing
// Reminders in the second pass is a change again; after a grant the same choice would already be
// in force and start nothing.
TEST_F(AppTest, EachStoreChoiceEndsWithOneAnswerAndTheChoiceStoredAsItEnded)
{
    fakeStore = true;
    fakeReminders = true;
    launch();
    auto& center = NotificationCenter::defaultCenter();
    QStringList news;
    auto t1 = center.addObserver(StoreNotifications::remindersSuccessfulLoading, nullptr,
                                 [&](const auto& n) { news << n.name; });
    auto t2 = center.addObserver(StoreNotifications::remindersUnsuccessful, nullptr,
                                 [&](const auto& n) { news << n.name; });
    const QString key = DefaultsManager::ModelStorageType();
    for (bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        news.clear();
        settings.setModelStorage(ModelStorage::Reminders);
        ASSERT_NE(remindersStore, nullptr);
        // The switch stays undecided until the permission answer is posted, so no news may go out
        // yet.
        EXPECT_TRUE(news.isEmpty());
        center.post(granted ? StoreNotifications::remindersPermissionUserDidAuthorize
                            : StoreNotifications::remindersPermissionNotAuthorized,
                    remindersStore);
        clock.runPosted();
        if (granted) {
            EXPECT_EQ(news, QStringList{StoreNotifications::remindersSuccessfulLoading});
            EXPECT_EQ(&app->dataModelManager().dataModel(), remindersStore);
            EXPECT_EQ(Defaults::standard().stringForKey(key), "Reminders");
        } else {
            // A refusal gives two notifications in this order: the failure, then a successful
            // loading for the local store that is in use again.
            EXPECT_EQ(news, (QStringList{StoreNotifications::remindersUnsuccessful,
                                         StoreNotifications::remindersSuccessfulLoading}));
            EXPECT_EQ(&app->dataModelManager().dataModel(), fake);
            EXPECT_EQ(settings.modelStorage(), ModelStorage::LocalCoreData);
            EXPECT_EQ(Defaults::standard().stringForKey(key), "LocalCoreData");
        }
        // Cleared so that the check at the top of the next pass proves a new store was made and
        // doesn't pass on the old pointer.
        remindersStore = nullptr;
    }
}

// The shared settings are made once a process, so the first launch runs in a child of
// its own with a fresh HOME and nothing registered by the test.
TEST_F(AppTest, AFirstLaunchReadsTheRegisteredStoreChoice)
{
    // In this style the child starts the test program anew and runs just this test up to the
    // statement, instead of forking with the parent's already built statics.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int posted = 0;
            auto token = NotificationCenter::defaultCenter().addObserver(
                QuillorySettings::updatedModelStorageNotification(), nullptr, [&](const auto&) { ++posted; });
            auto e = environment();
            e.settings = nullptr;
            app = std::make_unique<AppController>(std::move(e));
            const QuillorySettings& shared = QuillorySettings::shared();
            const bool read = shared.previousModelStorage() == ModelStorage::LocalCoreData
                              && shared.modelStorage() == ModelStorage::LocalCoreData && posted >= 1;
            std::fputs(read ? "registered choice read\n" : "choice read before registration\n", stderr);
            std::_Exit(read ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "registered choice read");
}

TEST_F(AppTest, TheFirstLaunchOpensThePopoverOnceAndTheEndSavesTheStore)
{
    fakeStore = true;
    // The delegate builds and owns the controller here, so the fixture's app stays null and the
    // checks go through the delegate.
    AppDelegate first([this] { return std::make_unique<AppController>(environment()); });
    first.applicationDidFinishLaunching();
    ASSERT_NE(first.appController(), nullptr);
    EXPECT_TRUE(first.appController()->tableViewPopover().isShown());
    EXPECT_FALSE(Defaults::standard().boolForKey(DefaultsManager::FirstLaunch()));
    // Drops the calls made during the launch, so that the list compared below holds only what
    // termination does.
    fake->calls.clear();
    first.applicationWillTerminate();
    EXPECT_EQ(fake->calls, QStringList{"save"});
}

TEST_F(AppTest, ALaterLaunchLeavesThePopoverClosed)
{
    // Written before the launch, as a completed first launch would have left it.
    Defaults::standard().setBool(DefaultsManager::FirstLaunch(), false);
    fakeStore = true;
    AppDelegate later([this] { return std::make_unique<AppController>(environment()); });
    later.applicationDidFinishLaunching();
    EXPECT_FALSE(later.appController()->presentPopover());
    EXPECT_FALSE(later.appController()->hasPopover() && later.appController()->tableViewPopover().isShown());
}

// After each store change the list is given the active store's array controller again,
// so a store that replaced its controller is what the list shows.
TEST_F(AppTest, AStoreChangeHandsTheListTheStoresArrayControllerAgain)
{
    fakeStore = true;
    launch();
    EXPECT_EQ(app->tableViewController().arrayController(), nullptr);
    platform::data::ArrayController replaced;
    fake->controller = &replaced;
    // Reports a change as the store would. The list is updated by posted work, so right after this
    // call it still has the old controller.
    fake->storeDelegate->dataModelDidChange(*fake);
    EXPECT_EQ(app->tableViewController().arrayController(), nullptr) << "not within the report";
    clock.runPosted();
    clock.runPosted();
    EXPECT_EQ(app->tableViewController().arrayController(), &replaced);
    // Null must reach the list as well. It also makes the list let go of `replaced`, a local that
    // dies before the fixture's controller does.
    fake->controller = nullptr;
    fake->storeDelegate->dataModelDidChange(*fake);
    clock.runPosted();
    clock.runPosted();
    EXPECT_EQ(app->tableViewController().arrayController(), nullptr);
}

// However the program ends, will-terminate runs once and the store is saved, and the
// loop ends with status 0.
TEST_F(AppTest, EveryWayOfEndingSavesTheStore)
{
    // Each case gets its own delegate and one run of the event loop. A signal that was not turned
    // into an ordinary end would kill the test process instead of letting run() return 0.
    struct Case {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"terminate", [] { platform::ui::Application::shared().terminate(); }},
        {"quit", [] { QCoreApplication::quit(); }},
        {"SIGTERM", [] { ::raise(SIGTERM); }},
        {"SIGINT", [] { ::raise(SIGINT); }},
    };
    auto& application = platform::ui::Application::shared();
    for (const Case& c : cases) {
        fakeStore = true;
        AppDelegate delegate([this] { return std::make_unique<AppController>(environment()); });
        application.setDelegate(&delegate);
        // Fires only once the loop is running, when the launch has already made the store that
        // `fake` points to. Clearing the calls at that point leaves only those of the ending.
        QTimer::singleShot(0, [&] {
            fake->calls.clear();
            c.end();
        });
        const int status = application.run();
        // The delegate is a local of this pass, so the application must let go of it before the
        // pass ends.
        application.setDelegate(nullptr);
        EXPECT_EQ(status, 0) << c.what;
        ASSERT_NE(delegate.appController(), nullptr) << c.what;
        // Comparing the whole list catches a second save as well as a missing one.
        EXPECT_EQ(fake->calls, QStringList{"save"}) << c.what;
    }
}

// The countdown beside the icon, from the switch through the store to the title.
TEST_F(AppTest, TheCountdownShowsTheTimeToTheFirstTimerUntilNoneIsAhead)
{
    launch();
    StatusItemViewManager& item = app->statusItemViewManager();
    settings.setShowCountdownInMenubar(true);
    ASSERT_NE(app->menubarCountdownController(), nullptr);
    clock.runPosted();
    EXPECT_EQ(item.title(), "") << "an empty store shows no text";

    // Due in 90 s and in 7200 s; the title counts to the nearer one. 90 s shows as "1m" because
    // the seconds left over are dropped, and 31 s later the remaining 59 s show as seconds.
    app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(90));
    app->dataModel().addTimer(QStringLiteral("later"), clock.now(), clock.now().addSecs(7200));
    clock.runPosted();
    EXPECT_TRUE(item.showTitle());
    EXPECT_EQ(item.title(), "1m") << "the first text comes at once";
    clock.advance(31);
    EXPECT_EQ(item.title(), "59s");

    // The first timer falls due: the store re-sorts and the next one is counted to.
    clock.advance(61);
    clock.runPosted();
    // 92 s have passed since the timers were added. The later one has 7200 - 92 = 7108 s left,
    // which is 1 h 58 min 28 s.
    EXPECT_EQ(item.title(), "1h 58m");

    app->dataModel().removeAllTimers();
    clock.advance(1);
    clock.advance(1);
    clock.runPosted();
    EXPECT_FALSE(item.showTitle());
    EXPECT_EQ(item.title(), "");
    // With no date left the countdown stops its timer, but the controller stays, ready for the
    // next timer. Switching the countdown off removes the controller itself.
    EXPECT_FALSE(app->menubarCountdownController()->countdownTimer());
}

TEST_F(AppTest, SwitchingTheCountdownOffDropsItAndHidesTheTitle)
{
    launch();
    app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(30));
    clock.runPosted();
    // Both baselines are taken with the timer already stored, so its own scheduled tasks don't
    // count as the countdown's.
    const double iconOnly = app->statusItem().wantedWidth();
    const std::size_t wakeUpsWhileOff = clock.pendingTaskCount();
    settings.setShowCountdownInMenubar(true);
    clock.runPosted();
    ASSERT_EQ(app->statusItemViewManager().title(), "30s");
    EXPECT_EQ(clock.pendingTaskCount(), wakeUpsWhileOff + 1) << "one more wake-up, the countdown's second";
    EXPECT_GT(app->statusItem().wantedWidth(), iconOnly + 10) << "the tray is asked for room for the text";

    settings.setShowCountdownInMenubar(false);
    // The width is back within the setter, before any posted work has run.
    EXPECT_EQ(app->statusItem().wantedWidth(), iconOnly);
    EXPECT_EQ(app->menubarCountdownController(), nullptr);
    EXPECT_FALSE(app->statusItemViewManager().showTitle());
    EXPECT_EQ(app->statusItemViewManager().title(), "");
    clock.advance(5);
    EXPECT_FALSE(app->statusItemViewManager().showTitle()) << "no tick is left to show it again";
}

// Switched on at start, the countdown asks before the store exists; it starts once it does.
TEST_F(AppTest, ACountdownSwitchedOnAtStartCountsToTheStoredTimer)
{
    // This first run only puts a timer into the store file. The switch is set while no controller
    // exists, so the second launch has to find it in the settings and the timer in the file.
    launch();
    app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(45));
    app.reset();
    clock.runPosted();
    settings.setShowCountdownInMenubar(true);
    ASSERT_TRUE(Defaults::standard().boolForKey(DefaultsManager::ShowCountdownInMenuBar()));

    launch();
    clock.runPosted();
    ASSERT_NE(app->menubarCountdownController(), nullptr);
    EXPECT_TRUE(app->statusItemViewManager().showTitle());
    EXPECT_EQ(app->statusItemViewManager().title(), "45s");
}

// While a timer is being made the countdown keeps its date; the store's report resumes it.
TEST_F(AppTest, TheCountdownPausesWhileATimerIsBeingMade)
{
    launch();
    settings.setShowCountdownInMenubar(true);
    app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(3600));
    clock.runPosted();
    ASSERT_EQ(app->statusItemViewManager().title(), "1h");

    // The delegate call alone, without a gesture: it stops the countdown from asking for a new
    // date, while its ticks go on with the date it has.
    app->quilloryControllerWillCreateReminder(app->quilloryController());
    EXPECT_FALSE(app->menubarCountdownController()->fetchDataFromDataSource());
    clock.advance(60);
    // 3600 - 60 = 3540 s, which is 59 minutes, so the text keeps moving during the pause.
    EXPECT_EQ(app->statusItemViewManager().title(), "59m");

    app->dataModel().addTimer(QStringLiteral("soon"), clock.now(), clock.now().addSecs(20));
    clock.runPosted();
    EXPECT_TRUE(app->menubarCountdownController()->fetchDataFromDataSource());
    clock.advance(1);
    EXPECT_EQ(app->statusItemViewManager().title(), "19s");
}

// A gesture that makes no timer lets the paused countdown go on at once.
TEST_F(AppTest, AGestureWithoutATimerResumesTheCountdown)
{
    struct Case {
        const char* what;
        double below;
        bool escape;
        bool fetchingRightAfter;
    } cases[] = {
        {"40 points below", 40, false, true},
        {"sideways", 0, false, true},
        {"after Escape", 200, true, true},
        {"200 below: a timer, fetching waits for the store", 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeStore = true;
        launch();
        settings.setShowCountdownInMenubar(true);
        app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(3600));
        clock.runPosted();
        // Refers into the controller, so it must not be used after the reset at the end of the
        // pass.
        MenubarCountdownController& countdown = *app->menubarCountdownController();
        press();
        drag();
        panel->dragTo(c.below, clock.now().addSecs(600));
        panel->escaped = c.escape;
        // The store does not report the new timer yet.
        fake->reportChanges = false;
        // Switched off after "tea" has been reported and before the release. Fetching that resumes
        // below then comes from the gesture and not from a store report.
        release();
        if (!c.escape)
            EXPECT_FALSE(countdown.fetchDataFromDataSource()) << "paused until the oval is home";
        clock.advance(0.3);
        EXPECT_EQ(countdown.fetchDataFromDataSource(), c.fetchingRightAfter);
        // The flag also tells whether a timer was made: with fetching resumed only "tea" is there,
        // otherwise the new timer makes two.
        EXPECT_EQ(fake->numberOfTimers(), c.fetchingRightAfter ? 1 : 2);
        fake->reportChanges = true;
        // Sends by hand the report held back above.
        fake->changed();
        clock.runPosted();
        EXPECT_TRUE(countdown.fetchDataFromDataSource()) << "the store's report";
        clock.advance(1);
        app.reset();
        clock.runPosted();
    }
}

TEST_F(AppTest, AfterACancelledDragThePassingDateMovesOnToTheNextTimer)
{
    fakeStore = true;
    launch();
    settings.setShowCountdownInMenubar(true);
    app->dataModel().addTimer(QStringLiteral("soon"), clock.now(), clock.now().addSecs(10));
    app->dataModel().addTimer(QStringLiteral("later"), clock.now(), clock.now().addSecs(7200));
    clock.runPosted();
    ASSERT_EQ(app->statusItemViewManager().title(), "10s");
    press();
    drag();
    // 20 points below the icon is too near to make a timer, so this drag ends as a cancelled one.
    panel->dragTo(20, clock.now().addSecs(600));
    release();
    clock.advance(0.3);
    // Cleared before the due date passes, so the one sort counted below is the one that passing it
    // causes.
    fake->calls.clear();
    clock.advance(11);
    clock.runPosted();
    clock.advance(1);
    EXPECT_EQ(fake->calls.count("sortTimers"), 1) << "one date-did-go-past";
    // 0.3 + 11 + 1 = 12.3 s have passed, leaving the later timer about 7187 s, or 1 h 59 min and
    // some seconds.
    EXPECT_EQ(app->statusItemViewManager().title(), "1h 59m");
}

TEST_F(AppTest, ReplacingOrDroppingTheCountdownLeavesNoTickBehind)
{
    launch();
    app->dataModel().addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(600));
    clock.runPosted();
    // The second call replaces a running countdown and the third drops the replacement. A tick of
    // either would still write to the title.
    app->setEnableCountdownInMenuBar(true);
    app->setEnableCountdownInMenuBar(true);
    app->setEnableCountdownInMenuBar(false);
    app->statusItemViewManager().setShowTitle(false);
    int written = 0;
    const QString before = app->statusItemViewManager().title();
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        clock.runPosted();
        // Adds one for each second in which the text changed or the title was shown again, so a
        // single late tick is enough to fail the test.
        written += app->statusItemViewManager().title() != before || app->statusItemViewManager().showTitle();
    }
    EXPECT_EQ(written, 0) << "no title written";
    EXPECT_EQ(app->menubarCountdownController(), nullptr);
}

TEST_F(AppTest, SwitchingTheCountdownOnShowsTheTitle)
{
    launch();
    // Hidden first, so that the title seen below can only have been shown by the switch. The clock
    // is not moved in between.
    app->statusItemViewManager().setShowTitle(false);
    app->setEnableCountdownInMenuBar(true);
    EXPECT_TRUE(app->statusItemViewManager().showTitle()) << "before any tick";
}
