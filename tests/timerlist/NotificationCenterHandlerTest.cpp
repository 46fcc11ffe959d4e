/*
 * Hands activated notifications to the handler and checks which timer is postponed, whether a row
 * flashes and whether the application hides. add() puts a timer into the fake store and a record
 * into the array controller at the same index; the handler turns a notification into a row of the
 * records and uses that row to address the store, so the two must stay in step. Postponements
 * count from the clock's time at the click. The default centre and the application's hidden state
 * are shared between tests, so TearDown() puts both back.
 */
#include "ListFixture.h"

#include "model/Timer.h"
#include "platform/data/ArrayController.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/ui/Application.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "timerlist/NotificationCenterHandler.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace timerlisttest;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationAction;
using platform::usernotifications::UserNotificationCenter;
using quillory::NotificationCenterHandler;
using ActivationType = UserNotification::ActivationType;

namespace {

// The list is bound to an array controller of timer records, in the order they were
// added, each carrying its notification as the local store makes it.
class Handler : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        UserNotificationCenter::Options options;
        // Reads the member at each call, so a test can switch between active and inactive after
        // the centre has been built.
        options.applicationIsActive = [this] { return active; };
        center = std::make_unique<UserNotificationCenter>(std::move(options));
        // Has to come before the handler is made: its constructor is given no centre, so it can
        // only register with the default one. The centre replaced here is kept for TearDown().
        previous = UserNotificationCenter::setDefaultCenter(center.get());
        coordinator = std::make_unique<platform::data::PersistentStoreCoordinator>(quillory::quilloryObjectModel());
        // A fatal failure here ends SetUp() and skips the test body, but TearDown() still runs.
        ASSERT_TRUE(coordinator->addXmlStore(dir.filePath(QStringLiteral("Quillory.storedata"))).ok());
        context.setPersistentStoreCoordinator(coordinator.get());
        records.setEntityName(quillory::Timer::entityName());
        records.setManagedObjectContext(&context);
        records.setAutomaticallyPreparesContent(true);
        ASSERT_TRUE(records.fetch().ok());
        list.setArrayController(&records);
        handler = std::make_unique<NotificationCenterHandler>(list, *manager);
    }
    void TearDown() override
    {
        // The handler goes first, while the centre that it has to leave as delegate still exists.
        handler.reset();
        records.setManagedObjectContext(nullptr);
        // Done while the fixture's centre is still alive, so the default never points at a
        // destroyed one.
        UserNotificationCenter::setDefaultCenter(previous);
        platform::ui::Application::shared().unhide();
        ListTest::TearDown();
    }

    // A timer in the fake store and its record, at the same index.
    UserNotification add(double dueIn, const QString& id)
    {
        addTimer(dueIn);
        UserNotification n;
        n.identifier = id;
        n.deliveryDate = in(dueIn);
        auto timer = quillory::Timer::insertNewObjectInManagedObjectContext(context);
        timer->setTimer_creation_date(in(-60));
        timer->setTimer_notification(n);
        // The context reports its changes at the end of the turn.
        clock.runPosted();
        return n;
    }
    // Works on its own copy, so the caller's notification stays as add() returned it.
    UserNotification activated(UserNotification n, ActivationType type, const QString& action = {})
    {
        n.activationType = type;
        // Tests for null and not for empty: an omitted argument is null and leaves the action
        // unset, while an empty text is still passed on as an action.
        if (!action.isNull())
            n.additionalActivationAction = UserNotificationAction{action, action};
        return n;
    }
    // Calls the delegate method directly, so nothing needs to have been scheduled or delivered
    // first.
    void activate(const UserNotification& n) { handler->userNotificationCenterDidActivateNotification(*center, n); }
    bool hidden() const { return platform::ui::Application::shared().isHidden(); }

    bool active = false;
    QTemporaryDir dir;
    std::unique_ptr<UserNotificationCenter> center;
    UserNotificationCenter* previous = nullptr;
    std::unique_ptr<platform::data::PersistentStoreCoordinator> coordinator;
    // Declared between the coordinator it uses and the array controller that uses it, so
    // destruction in reverse order removes each user before what it depends on.
    platform::data::ManagedObjectContext context;
    platform::data::ArrayController records;
    std::unique_ptr<NotificationCenterHandler> handler;
};

TEST_F(Handler, IsTheCentresDelegateForItsLife)
{
    EXPECT_EQ(center->delegate(), handler.get());
    handler.reset();
    EXPECT_EQ(center->delegate(), nullptr);
}

TEST_F(Handler, PresentsWhileActiveOnlyWhatWasDeliveredInTheLastTenSeconds)
{
    struct Case {
        std::optional<double> deliveredAgo;
        bool presented;
    };
    // The limit includes ten seconds exactly: 10.0 is presented and 10.5 is not. A missing
    // delivery date and one five seconds ahead both count as recent.
    for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{10.0, true}, Case{10.5, false},
                          Case{3600, false}, Case{-5, true}}) {
        UserNotification n;
        if (c.deliveredAgo)
            n.deliveryDate = in(-*c.deliveredAgo);
        EXPECT_EQ(handler->userNotificationCenterShouldPresentNotification(*center, n), c.presented)
            << (c.deliveredAgo ? *c.deliveredAgo : -1);
    }
}

TEST_F(Handler, NotificationsDeliveredLateAreShownWhileNoWindowIsActive)
{
    // Due an hour ago, delivered now (at start, or after a suspend).
    UserNotification late;
    late.identifier = QStringLiteral("late");
    late.deliveryDate = in(-3600);
    // With no active window the centre presents the notification even though its date is far
    // beyond the handler's ten seconds.
    active = false;
    center->scheduleNotification(late);
    clock.advance(0.1);
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_TRUE(center->deliveredNotifications()[0].presented);

    // With one of our windows active, the handler's rule applies.
    UserNotification other = late;
    other.identifier = QStringLiteral("other");
    active = true;
    center->scheduleNotification(other);
    clock.advance(0.1);
    ASSERT_EQ(center->deliveredNotifications().size(), 2u);
    // It is still listed as delivered; only its presentation was refused, as its date is an hour
    // old.
    EXPECT_FALSE(center->deliveredNotifications()[1].presented);
}

TEST_F(Handler, LaterPostponesFiveMinutesFromTheClickAndHides)
{
    // Occupies row 0, so that the activated timer is in row 1 and a lookup that falls back to the
    // first row would show.
    add(600, QStringLiteral("a"));
    const UserNotification b = add(-120, QStringLiteral("b"));
    // Separates the click from the due date. The expected date is 330 seconds after the start,
    // whereas five minutes after the old due date would be only 180.
    clock.advance(30);
    const QDateTime click = clock.now();
    activate(activated(b, ActivationType::ActionButtonClicked));
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("updateTimer 1")));
    // The fake store re-sorts: the postponed timer is found by its new date.
    const auto found = std::find_if(fake->timers.begin(), fake->timers.end(),
                                    [&](auto& t) { return t.dueDate == click.addSecs(300); });
    EXPECT_NE(found, fake->timers.end());
    EXPECT_TRUE(hidden());
}

TEST_F(Handler, LaterForADeletedTimerOnlyHides)
{
    add(600, QStringLiteral("a"));
    // Never passed to add(), so no record carries it. No timer may be touched, but the application
    // hides all the same.
    UserNotification gone;
    gone.identifier = QStringLiteral("gone");
    activate(activated(gone, ActivationType::ActionButtonClicked));
    EXPECT_FALSE(fake->calls.join(u',').contains(QStringLiteral("updateTimer")));
    EXPECT_TRUE(hidden());
}

TEST_F(Handler, ExtraActionsPostponeFromTheClickOrLeaveTheTimer)
{
    struct Case {
        const char* action;
        std::optional<qint64> postponedBy;
        bool hides;
    };
    // Names must match exactly: a small first letter or a trailing space makes the action unknown,
    // and then not even hiding happens. "Ignore" is known, so it hides but keeps the due date.
    for (const Case& c : {Case{"RemindMeIn5Minutes", 300, true}, Case{"RemindMeIn1Hour", 3600, true},
                          Case{"RemindMeTomorrow", 86400, true}, Case{"Ignore", std::nullopt, true},
                          Case{"remindMeIn5Minutes", std::nullopt, false}, Case{"RemindMeIn5Minutes ", std::nullopt, false},
                          Case{"", std::nullopt, false}}) {
        fake->timers.clear();
        // Goes through a copy, because deleting objects changes the arranged list. Both the store
        // and the records are emptied, so that the next timer has index 0 in each.
        for (auto& object : std::vector(records.arrangedObjects()))
            context.deleteObject(object);
        // Hiding outlasts a case, so without this an action that does nothing would seem to hide.
        platform::ui::Application::shared().unhide();
        const UserNotification n = add(-60, QStringLiteral("t"));
        const QDateTime before = fake->timers[0].dueDate;
        fake->calls.clear();
        activate(activated(n, ActivationType::AdditionalActionClicked, QString::fromLatin1(c.action)));
        // The clock stands still during the activation, so now is still the moment of the click.
        const QDateTime expected = c.postponedBy ? clock.now().addSecs(*c.postponedBy) : before;
        EXPECT_EQ(fake->timers[0].dueDate, expected) << c.action;
        EXPECT_EQ(fake->timers[0].description, QString()) << c.action;
        EXPECT_EQ(hidden(), c.hides) << c.action;
    }
}

TEST_F(Handler, TomorrowIsTwentyFourHoursWhateverTheCalendarDay)
{
    // 23:00 in Berlin on the evening before the clocks go forward.
    clock.setNow(QDateTime(QDate(2026, 3, 28), QTime(22, 0), Qt::UTC));
    const UserNotification n = add(-60, QStringLiteral("t"));
    activate(activated(n, ActivationType::AdditionalActionClicked, QStringLiteral("RemindMeTomorrow")));
    // That night is an hour short in Berlin, so the same wall clock time on the next day would be
    // only 82800 seconds away.
    EXPECT_EQ(fake->timers[0].dueDate.toSecsSinceEpoch() - clock.now().toSecsSinceEpoch(), 86400);
}

TEST_F(Handler, AClickOpensTheListAtTheTimersRowAndFlashesIt)
{
    std::vector<UserNotification> all;
    // Due dates rise with the index, so the sorted list and the records, kept in the order of
    // adding, agree on the rows.
    for (int i = 0; i < 6; ++i)
        all.push_back(add(600 + i * 60, QStringLiteral("t%1").arg(i)));
    int opened = 0;
    // Nothing else in this test shows the list, so the handler has to run the closure before it
    // looks for the row to flash.
    handler->setNotificationClickedActionClosure([&] {
        ++opened;
        show();
    });
    activate(activated(all[5], ActivationType::ContentsClicked));
    EXPECT_EQ(opened, 1);
    ASSERT_NE(cell(5), nullptr);
    EXPECT_NE(cell(5)->layer().animation(quillory::TableViewController::flashAnimationKey), nullptr);
    EXPECT_FALSE(hidden());
}

TEST_F(Handler, AClickWithoutClosureStillFlashesTheRow)
{
    const UserNotification n = add(600, QStringLiteral("t"));
    // No closure opens the list here, so the test loads the view and fills its rows itself.
    list.view();
    list.reloadTableViewData();
    activate(activated(n, ActivationType::ContentsClicked));
    ASSERT_NE(cell(0), nullptr);
    EXPECT_NE(cell(0)->layer().animation(quillory::TableViewController::flashAnimationKey), nullptr);
}

TEST_F(Handler, ARecordWithoutAUsableNotificationDoesNotHideTheTimersAfterIt)
{
    // A damaged record first: its notification cannot be read.
    addTimer(300);
    // The timer added just before gives this record a partner at index 0 and keeps the later
    // indices in step.
    auto damaged = quillory::Timer::insertNewObjectInManagedObjectContext(context);
    damaged->setValue(quillory::TimerKeys::notification, QVariant(QStringLiteral("not a notification")));
    clock.runPosted();
    const UserNotification n = add(-60, QStringLiteral("after"));
    ASSERT_EQ(records.count(), 2);
    // The unreadable record still counts as a row. Leaving it out of the count would give 0 and
    // postpone the wrong timer.
    EXPECT_EQ(handler->indexOf(n), 1);
    activate(activated(n, ActivationType::ActionButtonClicked));
    EXPECT_TRUE(fake->calls.contains(QStringLiteral("updateTimer 1")));
}

TEST_F(Handler, RepliesOnlyHideAndNoneDoesNothing)
{
    const UserNotification n = add(600, QStringLiteral("t"));
    // Comes before the reply, because once hidden the application stays so and the check for "not
    // hidden" would fail.
    activate(activated(n, ActivationType::None));
    EXPECT_FALSE(hidden());
    activate(activated(n, ActivationType::Replied));
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(fake->calls.join(u',').contains(QStringLiteral("updateTimer")));
}

TEST_F(Handler, WithoutArrayControllerNoRowIsFound)
{
    const UserNotification n = add(600, QStringLiteral("t"));
    list.setArrayController(nullptr);
    EXPECT_EQ(handler->indexOf(n), std::nullopt);
}

} // namespace
