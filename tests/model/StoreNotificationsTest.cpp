// The store and the notification centre together, on a private session bus with a fake
// notification service: what the store schedules is shown at its time, and what the
// user presses on it comes back.
#include "ModelFixture.h"

#include "platform/usernotifications/FakeNotificationServer.h"
#include "toolkit/TimeFormatter.h"

using namespace quillory;
using namespace modeltest;
using namespace notificationtest;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationCenter;
using platform::usernotifications::UserNotificationCenterDelegate;

namespace {

struct Activations : UserNotificationCenterDelegate {
    std::vector<UserNotification> activated;
    void userNotificationCenterDidActivateNotification(UserNotificationCenter&, const UserNotification& n) override
    {
        activated.push_back(n);
    }
};

class StoreOnTheDesktop : public ModelTest {
protected:
    void SetUp() override
    {
        fake = std::make_unique<FakeNotificationServer>(QStringLiteral("fake"));
        ASSERT_TRUE(fake->claim());
        withService = true;
        centerDelegate = &activations;
        ModelTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return fake->capabilityCalls > 0; }));
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        fake.reset();
    }

    std::optional<UserNotification> stored(int index)
    {
        auto timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(index));
        return timer ? timer->timer_notification() : std::nullopt;
    }

    // Presses a button on the notification the service shows with `id`.
    const UserNotification& press(uint id, const QString& key)
    {
        activations.activated.clear();
        fake->invokeAction(id, key);
        EXPECT_TRUE(waitFor([&] { return !activations.activated.empty(); }));
        static const UserNotification none;
        return activations.activated.empty() ? none : activations.activated.front();
    }

    std::unique_ptr<FakeNotificationServer> fake;
    Activations activations;
};

TEST_F(StoreOnTheDesktop, ATimerIsShownAtItsTimeAfterARestartAndItsButtonsComeBack)
{
    open().addTimer(QStringLiteral("Tea <b>& cake</b>"), in(0), in(60));
    const QString id = *stored(0)->identifier;
    clock.advance(59);
    waitFor([] { return false; }, 50);
    EXPECT_TRUE(fake->notifies.empty());

    restart(); // the program quits and starts again before the timer is due
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return fake->notifies.size() == 1; }));
    const NotifyCall& shown = fake->notifies.front();
    EXPECT_EQ(shown.summary, QStringLiteral("Tea <b>& cake</b>")); // plain text to the service
    EXPECT_EQ(shown.body, TimeFormatter::defaultTimerTitle(in(-60), in(0)));
    EXPECT_EQ(shown.actions.mid(2, 2), (QStringList{UserNotificationCenter::actionButtonKey, QStringLiteral("Later")}));
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("RemindMeTomorrow")));
    EXPECT_EQ(shown.timeout, 0);
    waitFor([] { return false; }, 50); // the reply with the service's id

    const UserNotification& later = press(shown.id, UserNotificationCenter::actionButtonKey);
    EXPECT_EQ(later.identifier, id);
    EXPECT_EQ(later.activationType, UserNotification::ActivationType::ActionButtonClicked);

    restart(); // the notification is still on the screen: its buttons keep working
    const UserNotification& tomorrow = press(shown.id, QStringLiteral("RemindMeTomorrow"));
    EXPECT_EQ(tomorrow.identifier, id);
    EXPECT_EQ(tomorrow.activationType, UserNotification::ActivationType::AdditionalActionClicked);
    ASSERT_TRUE(tomorrow.additionalActivationAction);
    EXPECT_EQ(tomorrow.additionalActivationAction->identifier, QStringLiteral("RemindMeTomorrow"));

    // Postponing, as the handler does, takes the shown copy away and shows it anew later.
    model->updateTimer(0, std::nullopt, in(300));
    ASSERT_TRUE(waitFor([&] { return !fake->closes.empty(); }));
    EXPECT_EQ(fake->closes.front(), shown.id);
    EXPECT_TRUE(center->deliveredNotifications().empty());
    clock.advance(300);
    ASSERT_TRUE(waitFor([&] { return fake->notifies.size() == 2; }));
    EXPECT_EQ(fake->notifies.back().replacesId, 0u);
    restart();
    EXPECT_EQ(stored(0)->deliveryDate, in(0));
}

TEST_F(StoreOnTheDesktop, RemovingATimerTakesItsNotificationOffTheScreen)
{
    open().addTimer(QStringLiteral("a"), in(0), in(5));
    model->addTimer(QStringLiteral("b"), in(0), in(5));
    clock.advance(5);
    ASSERT_TRUE(waitFor([&] { return fake->notifies.size() == 2; }));
    waitFor([] { return false; }, 50);
    const uint shownA = fake->notifies[0].summary == QStringLiteral("a") ? fake->notifies[0].id : fake->notifies[1].id;

    const int indexOfA = model->timer(0).description == QStringLiteral("a") ? 0 : 1;
    model->removeTimer(indexOfA);
    ASSERT_TRUE(waitFor([&] { return !fake->closes.empty(); }));
    EXPECT_EQ(fake->closes, std::vector<uint>{shownA});
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications().front().title, QStringLiteral("b"));

    model->removeAllTimers();
    ASSERT_TRUE(waitFor([&] { return fake->closes.size() == 2; }));
}

} // namespace
