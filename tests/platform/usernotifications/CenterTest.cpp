/*
 * Runs a real UserNotificationCenter against a clock moved by hand and checks what comes out at
 * each end: the calls a fake service receives over the session bus, the delegate's records, the
 * state file and the log. The fixture's start() claims the service name first, then builds the
 * centre on a state file in a temporary directory and waits for the capabilities. A test
 * schedules, moves the clock and then waits for the bus, whose messages need the event loop to
 * run. Destroying the centre and calling makeCenter() again stands for a restart, as the directory
 * and the clock outlive the centre.
 */
#include "FakeNotificationServer.h"

#include "platform/foundation/SystemLog.h"
#include "platform/usernotifications/DBusNotificationServer.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "support/FailingDevice.h"
#include "support/ManualClockFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform::usernotifications;
using namespace notificationtest;
namespace SystemLog = platform::foundation::SystemLog;

namespace {

// Keeps copies of the notifications, so a test can look at them after the centre has dropped its
// own. `present` is the answer given when asked, and `asked` counts the questions, which tells a
// refusal from not being asked at all.
struct RecordingDelegate : UserNotificationCenterDelegate {
    std::vector<UserNotification> activated;
    std::vector<UserNotification> delivered;
    bool present = false;
    int asked = 0;
    bool userNotificationCenterShouldPresentNotification(UserNotificationCenter&, const UserNotification&) override
    {
        ++asked;
        return present;
    }
    void userNotificationCenterDidActivateNotification(UserNotificationCenter&, const UserNotification& n) override
    {
        activated.push_back(n);
    }
    void userNotificationCenterDidDeliverNotification(UserNotificationCenter&, const UserNotification& n) override
    {
        delivered.push_back(n);
    }
};

// Has an action button and four additional actions, so a service with buttons gets six pairs of
// key and label, counting the one for a click on the contents. The removal test passes an empty
// date, since the identifier alone decides what is removed.
UserNotification timerNotification(const QString& id, const QDateTime& due, const QString& title = QStringLiteral("Tea"))
{
    UserNotification n;
    n.identifier = id;
    n.title = title;
    n.informativeText = QStringLiteral("5 minutes timer");
    n.deliveryDate = due;
    n.soundName = UserNotification::defaultSoundName;
    n.hasActionButton = true;
    n.actionButtonTitle = QStringLiteral("Later");
    n.additionalActions = {{QStringLiteral("RemindMeIn5Minutes"), QStringLiteral("Remind Me in 5 Minutes")},
                           {QStringLiteral("RemindMeIn1Hour"), QStringLiteral("Remind Me in an Hour")},
                           {QStringLiteral("RemindMeTomorrow"), QStringLiteral("Remind Me Tomorrow")},
                           {QStringLiteral("Ignore"), QStringLiteral("Ignore")}};
    return n;
}

// The bus's server, telling the test what reached the centre: the capabilities and the
// replies to Notify with the service's ids.
class ObservedServer final : public NotificationServer {
public:
    void setEvents(Events events) override { m_server.setEvents(std::move(events)); }
    bool isAvailable() const override { return m_server.isAvailable(); }
    QString instance() const override { return m_server.instance(); }
    std::optional<QStringList> capabilities() const override { return m_server.capabilities(); }
    void notify(const ServerNotification& notification, NotifyReply reply) override
    {
        // The count goes up whether or not the reply carries an id, and the centre's own callback
        // runs in the same call. Once a waiting test sees the new count, the centre has been
        // handed the id as well.
        m_server.notify(notification, [this, reply = std::move(reply)](std::optional<quint32> id) {
            ++replies;
            if (reply)
                reply(id);
        });
    }
    void closeNotification(quint32 id) override { m_server.closeNotification(id); }

    int replies = 0;

private:
    DBusNotificationServer m_server{QDBusConnection::sessionBus()};
};

// `server` and `alarm` point to objects handed over to the current centre. They are set anew by
// makeCenter() and must not be used between center.reset() and the next makeCenter().
class Center : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // The sink captures the fixture, so it has to be taken out again in TearDown, before the
        // fixture is gone.
        m_previousSink = SystemLog::setSink([this](const QString& line) { logLines << line; });
    }
    void TearDown() override
    {
        // The centre goes first, while the sink still collects what it logs. Left to the member
        // order, `delegate` and `logLines` would be destroyed before the centre, which holds a
        // pointer to the one and logs to the other.
        center.reset();
        SystemLog::setSink(m_previousSink);
    }

    // A centre on the session bus, with the fake service when `withServer`.
    void start(bool withServer = true, QStringList caps = {})
    {
        if (withServer) {
            // An empty list means the fake's own default capabilities, so a service that offers
            // nothing at all can't be asked for this way.
            fake = caps.isEmpty() ? std::make_unique<FakeNotificationServer>(QStringLiteral("fake"))
                                  : std::make_unique<FakeNotificationServer>(QStringLiteral("fake"), caps);
            // Claimed before the centre exists, so that the centre finds an owner of the name from
            // its start. A failed ASSERT in this helper leaves the helper only; the test that
            // called it goes on.
            ASSERT_TRUE(fake->claim());
        }
        makeCenter();
        if (withServer) {
            // The answer comes over the bus and decides on escaping and buttons. Waiting here
            // keeps the tests that use start() from depending on whether it arrives before their
            // first delivery.
            ASSERT_TRUE(waitFor([&] { return server->capabilities().has_value(); })) << "the capabilities never arrived";
        }
    }

    void makeCenter()
    {
        UserNotificationCenter::Options options;
        options.statePath = statePath();
        auto observed = std::make_unique<ObservedServer>();
        // The plain pointer is taken before the move, since `observed` is null after it.
        server = observed.get();
        options.server = std::move(observed);
        auto alarm = std::make_unique<ClockAlarm>();
        this->alarm = alarm.get();
        options.alarm = std::move(alarm);
        // Read at each call, so a test can change `applicationActive` while the centre is running.
        options.applicationIsActive = [this] { return applicationActive; };
        // The new centre is built before the assignment destroys an old one. Tests that restart
        // therefore call center.reset() first, so that the old centre has finished with the state
        // file when the new one reads it.
        center = std::make_unique<UserNotificationCenter>(std::move(options));
        center->setDelegate(&delegate);
    }

    QString statePath() const { return dir.filePath(QStringLiteral("state/notifications.json")); }

    // Moves the clock on by 60 seconds as a side effect, so anything else due in that time is
    // delivered too. Returns the service's id of the latest notification, or 0 when there was
    // none.
    uint deliverOne(const QString& id = QStringLiteral("A"), const QString& title = QStringLiteral("Tea"))
    {
        // Both counts are taken before scheduling, so a second call waits for its own Notify and
        // reply and is not satisfied by those of the first.
        const std::size_t before = fake->notifies.size();
        const int replies = server->replies;
        center->scheduleNotification(timerNotification(id, clock.now().addSecs(60), title));
        clock.advance(60);
        EXPECT_TRUE(waitFor([&] { return fake->notifies.size() > before; }));
        // The fake records the call before the centre knows the id. An action or a close sent in
        // between would name an id the centre can't match yet.
        EXPECT_TRUE(waitFor([&] { return server->replies > replies; })) << "no reply with the id";
        // The checks above are EXPECTs because ASSERT can't be used in a function that returns a
        // value. The code therefore gets here after a failure too, and back() must not be called
        // on an empty list.
        return fake->notifies.empty() ? 0 : fake->notifies.back().id;
    }

    QTemporaryDir dir;
    std::unique_ptr<FakeNotificationServer> fake;
    std::unique_ptr<UserNotificationCenter> center;
    ClockAlarm* alarm = nullptr;
    ObservedServer* server = nullptr; // the centre's
    RecordingDelegate delegate;
    QStringList logLines;
    bool applicationActive = false;

private:
    SystemLog::Sink m_previousSink;
};

// The summary is plain text to the service; the body is markup to one that says so,
// so the text in it is escaped.
TEST_F(Center, DeliversAtTheDueTimeToTheServiceWithEscapedBodyAndLaterFirst)
{
    start();
    UserNotification n = timerNotification(QStringLiteral("A"), clock.now().addSecs(60),
                                           QStringLiteral("<b>tea</b> & <img src=\"/etc/passwd\"/>"));
    // Both texts hold tags, an ampersand and quotes, so the expected values below show that the
    // same characters go unchanged in the summary and as entities in the body.
    n.informativeText = QStringLiteral("<i>5</i> & <a href=\"x\">minutes</a>");
    center->scheduleNotification(n);
    clock.advance(59);
    // A condition that never holds uses up the whole waiting time. This lets a Notify sent too
    // early arrive; without it the list would be empty simply because the bus had not been served.
    waitFor([] { return false; }, 30);
    EXPECT_TRUE(fake->notifies.empty());
    EXPECT_EQ(center->scheduledCount(), 1u);

    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return !fake->notifies.empty(); }));

    const NotifyCall& call = fake->notifies.front();
    EXPECT_EQ(call.appName, QStringLiteral("Quillory"));
    EXPECT_EQ(call.summary, QStringLiteral("<b>tea</b> & <img src=\"/etc/passwd\"/>"));
    EXPECT_EQ(call.body, QStringLiteral("&lt;i&gt;5&lt;/i&gt; &amp; &lt;a href=&quot;x&quot;&gt;minutes&lt;/a&gt;"));
    // A flat list of key and label in turn. "default" is the key for a click on the notification
    // itself and has no label to show; the action button follows, then the additional actions in
    // their given order.
    EXPECT_EQ(call.actions, (QStringList{"default", "", UserNotificationCenter::actionButtonKey, "Later",
                                         "RemindMeIn5Minutes", "Remind Me in 5 Minutes", "RemindMeIn1Hour",
                                         "Remind Me in an Hour", "RemindMeTomorrow", "Remind Me Tomorrow", "Ignore",
                                         "Ignore"}));
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("alarm-clock-elapsed"));
    // In the desktop notification protocol 0 means that the notification does not expire by
    // itself.
    EXPECT_EQ(call.timeout, 0);
    EXPECT_EQ(center->scheduledCount(), 0u);
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    // Exact equality is possible because the time comes from the manual clock, which stands still
    // while the test waits for the bus.
    EXPECT_EQ(center->deliveredNotifications().front().actualDeliveryDate, clock.now());
    ASSERT_EQ(delegate.delivered.size(), 1u);
}

TEST_F(Center, TextGoesPlainAndWithoutButtonsWhereTheServiceSaysSo)
{
    // The list lacks both "body-markup" and "actions": the first keeps the body from being
    // escaped, the second leaves out the buttons, though the notification has them.
    start(true, {QStringLiteral("body")});
    center->scheduleNotification([&] {
        UserNotification n = timerNotification(QStringLiteral("A"), clock.now().addSecs(60), QStringLiteral("a < b"));
        n.informativeText = QStringLiteral("c & d");
        return n;
    }());
    clock.advance(60);
    ASSERT_TRUE(waitFor([&] { return fake->notifies.size() == 1; }));
    EXPECT_EQ(fake->notifies.front().summary, QStringLiteral("a < b"));
    EXPECT_EQ(fake->notifies.front().body, QStringLiteral("c & d"));
    EXPECT_TRUE(fake->notifies.front().actions.isEmpty());
}

TEST_F(Center, ActionsFromTheServiceReachTheDelegateWithTheirKind)
{
    start();
    const uint id = deliverOne();
    ASSERT_NE(id, 0u);
    struct Case {
        QString key;
        UserNotification::ActivationType type;
        QString action;
    };
    const std::vector<Case> cases{
        {UserNotificationCenter::actionButtonKey, UserNotification::ActivationType::ActionButtonClicked, {}},
        {QStringLiteral("RemindMeIn1Hour"), UserNotification::ActivationType::AdditionalActionClicked,
         QStringLiteral("RemindMeIn1Hour")},
        {QStringLiteral("default"), UserNotification::ActivationType::ContentsClicked, {}},
    };
    // The same id serves for all three cases, so an activation must not make the centre forget the
    // notification.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Without this the wait below would end at once on the record of the case before, and
        // front() would be that old one.
        delegate.activated.clear();
        fake->invokeAction(id, c.key);
        ASSERT_TRUE(waitFor([&] { return !delegate.activated.empty(); }));
        const UserNotification& n = delegate.activated.front();
        EXPECT_EQ(n.identifier, QStringLiteral("A"));
        EXPECT_EQ(n.activationType, c.type);
        EXPECT_EQ(n.additionalActivationAction ? n.additionalActivationAction->identifier : QString(), c.action);
    }
}

TEST_F(Center, SignalsFromOthersOrForOtherIdsAreIgnored)
{
    start();
    const uint id = deliverOne();
    RogueSender rogue;
    // Id and key are both right here, so the sender is the one thing that can make the centre
    // refuse the signal.
    rogue.invokeAction(id, UserNotificationCenter::actionButtonKey);
    fake->invokeAction(id + 1000, UserNotificationCenter::actionButtonKey); // not one of ours
    fake->invokeAction(id, QStringLiteral("NoSuchAction"));
    // One wait covers the three signals above. That nothing happened can be claimed only after
    // they had time to arrive.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(delegate.activated.empty());

    // A new owner of the name: the old ids mean nothing to it.
    fake.reset();
    FakeNotificationServer other(QStringLiteral("other"));
    ASSERT_TRUE(other.claim());
    // The question for the capabilities shows that the centre has noticed the new owner. From here
    // on `other` is the rightful sender, so the signal below can be refused only for its id, which
    // was given out by the service before.
    ASSERT_TRUE(waitFor([&] { return other.capabilityCalls > 0; }));
    other.invokeAction(id, UserNotificationCenter::actionButtonKey);
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(delegate.activated.empty());
}

TEST_F(Center, ReschedulingReplacesTheScheduledTheDeliveredAndTheServersCopy)
{
    start();
    const uint id = deliverOne();
    // Three calls leave two entries: B at +600, and A, first at +300 and then moved to +120. A
    // comes to the front because the list is in order of the due times, not of the calls.
    center->scheduleNotification(timerNotification(QStringLiteral("B"), clock.now().addSecs(600)));
    center->scheduleNotification(timerNotification(QStringLiteral("A"), clock.now().addSecs(300)));
    center->scheduleNotification(timerNotification(QStringLiteral("A"), clock.now().addSecs(120)));

    ASSERT_EQ(center->scheduledCount(), 2u);
    EXPECT_EQ(center->scheduledNotifications().front().deliveryDate, clock.now().addSecs(120));
    // Scheduling A again took back the copy delivered earlier. The same change must reach the
    // service, which is told to close the id it gave that copy.
    EXPECT_TRUE(center->deliveredNotifications().empty());
    ASSERT_TRUE(waitFor([&] { return !fake->closes.empty(); }));
    EXPECT_EQ(fake->closes.front(), id);
}

TEST_F(Center, TheDelegateIsAskedToPresentOnlyWhileTheProgramIsActive)
{
    start();
    // `asked` and `shown` are the expected results, `active` and `answer` the settings that lead
    // to them.
    struct Case {
        const char* name;
        bool active;
        bool answer;
        int asked;
        bool shown;
    };
    const std::vector<Case> cases{
        {"inactive: shown without asking", false, false, 0, true},
        {"active, the delegate declines", true, false, 1, false},
        {"active, the delegate agrees", true, true, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applicationActive = c.active;
        delegate.present = c.answer;
        delegate.asked = 0;
        const std::size_t before = fake->notifies.size();
        // A fresh identifier for each case; with the same one, scheduling would replace the
        // delivered copy of the case before.
        const QString id = QString::number(++n);
        center->scheduleNotification(timerNotification(id, clock.now().addSecs(5)));
        clock.advance(5);
        // Where a notification is expected the wait ends as soon as it comes, so its limit can be
        // long. Where none is expected the whole time is spent, so it is short.
        waitFor([&] { return fake->notifies.size() > before; }, c.shown ? 5000 : 200);
        EXPECT_EQ(delegate.asked, c.asked);
        EXPECT_EQ(fake->notifies.size() > before, c.shown);
        ASSERT_FALSE(center->deliveredNotifications().empty());
        EXPECT_EQ(center->deliveredNotifications().back().identifier, id); // delivered either way
        EXPECT_EQ(center->deliveredNotifications().back().presented, c.shown);
    }
}

TEST_F(Center, ClosingByTheUserOrByACallDropsTheDeliveredCopyExpiryKeepsIt)
{
    start();
    struct Case {
        uint reason;
        bool kept;
    };
    // The numbers are the close reasons of the desktop notification protocol: 1 expired, 2
    // dismissed by the user, 3 closed by a call, 4 undefined. The last is treated like an expiry,
    // and the copy stays.
    for (const Case& c : std::vector<Case>{{1, true}, {2, false}, {3, false}, {4, true}}) {
        SCOPED_TRACE(c.reason);
        // Reasons 1 and 4 leave their copy in the list. Removing it here makes the size of 1
        // checked below hold for each round on its own.
        center->removeAllDeliveredNotifications();
        const uint id = deliverOne(QStringLiteral("R%1").arg(c.reason));
        ASSERT_EQ(center->deliveredNotifications().size(), 1u);
        fake->close(id, c.reason);
        waitFor([&] { return center->deliveredNotifications().empty(); }, c.kept ? 200 : 5000);
        EXPECT_EQ(center->deliveredNotifications().size(), c.kept ? 1u : 0u);
    }
}

TEST_F(Center, AfterARestartTheButtonsOfANotificationStillShownKeepWorking)
{
    start();
    // deliverOne() returns after the reply, so the id is known to the centre before it is
    // destroyed and can be stored for the next one.
    const uint id = deliverOne();
    ASSERT_NE(id, 0u);
    center.reset(); // the program quits; the service keeps showing the notification

    // This centre never sent a Notify. It can match the id only from what the state file kept,
    // together with the fact that the same service still owns the name.
    makeCenter();
    fake->invokeAction(id, UserNotificationCenter::actionButtonKey);
    ASSERT_TRUE(waitFor([&] { return !delegate.activated.empty(); })) << logLines.join('\n').toStdString();
    EXPECT_EQ(delegate.activated.front().identifier, QStringLiteral("A"));
    EXPECT_EQ(delegate.activated.front().activationType, UserNotification::ActivationType::ActionButtonClicked);

    // Another service by the next start: the kept id means nothing to it.
    center->flush();
    center.reset();
    delegate.activated.clear();
    fake.reset();
    FakeNotificationServer other(QStringLiteral("other"));
    ASSERT_TRUE(other.claim());
    makeCenter();
    // The delivered copy outlives the change of service; what is lost is the link from the old id
    // to it.
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    other.invokeAction(id, UserNotificationCenter::actionButtonKey);
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(delegate.activated.empty());
}

TEST_F(Center, RemovalsTakeOneOrAllAndANotificationWithoutIdentifierMatchesNothing)
{
    start();
    deliverOne(QStringLiteral("A"));
    deliverOne(QStringLiteral("B"));
    center->scheduleNotification(timerNotification(QStringLiteral("C"), clock.now().addSecs(60)));
    UserNotification anonymous = timerNotification(QString(), clock.now().addSecs(60));
    // Takes the identifier away altogether, which differs from having an empty one.
    anonymous.identifier.reset();
    center->scheduleNotification(anonymous);
    center->scheduleNotification(anonymous); // two of them: nothing to replace by

    // C and the two anonymous ones. A and B are delivered by now and no longer count as scheduled.
    EXPECT_EQ(center->scheduledCount(), 3u);
    // Removal goes by identifier, and a missing one is not equal to another missing one, so even
    // the very object that was scheduled removes nothing.
    center->removeScheduledNotification(anonymous);
    EXPECT_EQ(center->scheduledCount(), 3u);
    center->removeScheduledNotification(timerNotification(QStringLiteral("C"), {}));
    EXPECT_EQ(center->scheduledCount(), 2u);
    center->removeDeliveredNotification(timerNotification(QStringLiteral("A"), {}));
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications().front().identifier, QStringLiteral("B"));
    center->removeAllDeliveredNotifications();
    EXPECT_TRUE(center->deliveredNotifications().empty());
    // One close for A, removed by itself, and one for B from the removal of all.
    EXPECT_TRUE(waitFor([&] { return fake->closes.size() == 2; }));
}

TEST_F(Center, WithoutAServiceADeliveryIsLoggedAndStaysDelivered)
{
    start(false);
    center->scheduleNotification(timerNotification(QStringLiteral("A"), clock.now().addSecs(5)));
    clock.advance(5);
    // No wait is needed: the delivery is entered within the clock's turn and does not depend on an
    // answer from the bus.
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_TRUE(logLines.filter(QStringLiteral("no notification service")).size() == 1) << logLines.join('\n').toStdString();
}

TEST_F(Center, TheScheduleSurvivesARestartAndWhatFellDueMeanwhileIsDelivered)
{
    start(false);
    center->scheduleNotification(timerNotification(QStringLiteral("soon"), clock.now().addSecs(60)));
    // The title holds characters that JSON has to escape, a control character, and text beyond
    // ASCII. The comparison at the end of the test shows that they come back unchanged.
    center->scheduleNotification(timerNotification(QStringLiteral("later"), clock.now().addSecs(7200),
                                                   QString::fromUtf8("tab\t \"q\" \\ \n ✓ 🍵 \x01")));
    clock.runPosted(); // the end of the turn writes the file
    EXPECT_TRUE(QFile::exists(statePath()));
    const auto before = center->scheduledNotifications();
    center.reset();

    // "soon" was due after 60 seconds and is now 59 minutes late; "later" still has 3600 of its
    // 7200 seconds left.
    clock.setNow(clock.now().addSecs(3600)); // the program was not running for an hour
    makeCenter();
    // Loading delivers nothing by itself: both are still scheduled until the first turn of the
    // clock, which advance(0) runs without moving the time. The delegate is set by then.
    EXPECT_EQ(center->scheduledNotifications().size(), 2u);
    clock.advance(0);
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications().front().identifier, QStringLiteral("soon"));
    ASSERT_EQ(center->scheduledNotifications().size(), 1u);
    // `before` is in due order, so its back is "later". The whole notification is compared, not
    // the identifier alone.
    EXPECT_EQ(center->scheduledNotifications().front(), before.back());
}

TEST_F(Center, AChangeInTheTurnThatQuitsIsWrittenBeforeTheLoopEnds)
{
    start(false);
    center->scheduleNotification(timerNotification(QStringLiteral("last"), clock.now().addSecs(60)));
    EXPECT_FALSE(QFile::exists(statePath())); // written at the end of the turn, which never comes
    // Posted as a timer because quit() has no effect before exec() has started the loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    // The centre is still alive and runPosted() was not called, so what is read here was written
    // neither by its destruction nor by the usual save at the end of a turn.
    QFile state(statePath());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains("\"last\""));
}

TEST_F(Center, AJumpOfTheWallClockDeliversAtOnce)
{
    start(false);
    center->scheduleNotification(timerNotification(QStringLiteral("A"), clock.now().addSecs(3600)));
    // setNow() changes the time without running what has fallen due, unlike advance(). The next
    // line relies on that: the alarm has not noticed anything yet.
    clock.setNow(clock.now().addSecs(4000)); // resumed from sleep, or the clock was set
    EXPECT_TRUE(center->deliveredNotifications().empty());
    alarm->simulateClockChange();
    EXPECT_EQ(center->deliveredNotifications().size(), 1u);
    // The list of scheduled notifications is empty now, so there is nothing left to wait for.
    EXPECT_FALSE(center->isAlarmArmed());
}

TEST_F(Center, TenThousandPendingNotificationsKeepOneAlarm)
{
    start(false);
    std::vector<UserNotification> many;
    // 7919 and 100000 share no factor, so the due times all differ and come out of order: i = 0
    // gives +60, i = 1 gives +7979, i = 13 gives +3007, since 102947 leaves 2947.
    for (int i = 0; i < 10000; ++i)
        many.push_back(timerNotification(QString::number(i), clock.now().addSecs(60 + (i * 7919) % 100000)));
    center->setScheduledNotifications(many);
    center->scheduleNotification(timerNotification(QStringLiteral("x"), clock.now().addSecs(30)));

    EXPECT_EQ(clock.pendingTaskCount(), 1u);
    // +30 lies before the earliest of the others at +60, so the alarm already set has to be moved
    // forward and not joined by a second one.
    EXPECT_EQ(center->nextAlarmDate(), clock.now().addSecs(30));
    clock.advance(61);
    // By +61 two have fallen due: "x" at +30 and i = 0 at +60. No other i gives +61, and the alarm
    // is set once more for the rest.
    EXPECT_EQ(center->deliveredNotifications().size(), 2u);
    EXPECT_EQ(clock.pendingTaskCount(), 1u);
}

TEST_F(Center, ADamagedScheduleIsReportedAndKeptAside)
{
    // Each text is valid JSON, so the parser accepts it; the damage lies in a date that can't be
    // read or in a value of the wrong type.
    const QByteArray cases[] = {
        "{\"format\":1,\"scheduled\":[{\"identifier\":\"A\",\"deliveryDate\":\"soon\"}]}",
        // Lists of another type are not an empty schedule.
        "{\"format\":1,\"scheduled\":\"x\",\"delivered\":5}",
        "{\"format\":1,\"scheduled\":[],\"delivered\":{}}",
        "{\"format\":1,\"scheduled\":[],\"delivered\":[],\"deliveredDates\":[1]}",
        "{\"format\":1,\"deliveredDates\":{\"A\":\"yesterday\"}}",
    };
    const QString folder = QFileInfo(statePath()).absolutePath();
    // The folder is made by hand because the file must be there before the first centre is. It is
    // not emptied between the rounds, so the files set aside add up.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    int kept = 0;
    for (const QByteArray& damaged : cases) {
        SCOPED_TRACE(damaged.constData());
        {
            // The inner block closes the file, and so writes it out, before the new centre reads
            // it.
            QFile f(statePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        center.reset();
        start(false);
        ASSERT_TRUE(center->stateFileError().has_value());
        EXPECT_EQ(center->scheduledCount(), 0u);
        // Each kept apart, also within the same second.
        const QStringList aside = QDir(folder).entryList({QStringLiteral("notifications.json.unreadable-*")}, QDir::Files, QDir::Time);
        // One more in each round: a second file set aside must not take the name of the first,
        // even when both fall in the same second.
        ASSERT_EQ(aside.size(), ++kept);
        QByteArrayList contents;
        for (const QString& name : aside) {
            QFile file(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents << file.readAll();
        }
        // The bytes must be unchanged, so that the user's schedule can still be recovered by hand.
        // The search goes through all files and does not depend on their order.
        EXPECT_TRUE(contents.contains(damaged));
        center->scheduleNotification(timerNotification(QStringLiteral("new"), clock.now().addSecs(60)));
        // Leaves nothing unsaved in this centre. Otherwise its destruction in the next round could
        // write the schedule over the damaged file just put there.
        center->flush();
    }
}

// No service when it fell due (the program started before the desktop's notification
// daemon): shown once, oldest first, as soon as one appears, also after a restart.
TEST_F(Center, ADeliveryWithoutAServiceIsShownOnceWhenOneAppears)
{
    for (const bool restartBefore : {false, true}) {
        SCOPED_TRACE(restartBefore ? "restarted before the service appeared" : "one run");
        // Destroyed before the file is removed, as a centre with unsaved changes would write the
        // file again on its way out.
        center.reset();
        QFile::remove(statePath());
        start(false);
        center->scheduleNotification(timerNotification(QStringLiteral("first"), clock.now().addSecs(1)));
        center->scheduleNotification(timerNotification(QStringLiteral("second"), clock.now().addSecs(2)));
        clock.advance(2);
        ASSERT_EQ(center->deliveredNotifications().size(), 2u);
        // Pending are those delivered but not yet taken by a service. They are in the delivered
        // list at the same time, so the two counts overlap.
        EXPECT_EQ(center->pendingCount(), 2u);
        clock.advance(5);
        if (restartBefore) {
            center.reset();
            makeCenter();
            EXPECT_EQ(center->pendingCount(), 2u);
        }

        fake = std::make_unique<FakeNotificationServer>(QStringLiteral("late"));
        ASSERT_TRUE(fake->claim());
        ASSERT_TRUE(waitFor([&] { return fake->notifies.size() >= 2; })) << logLines.join('\n').toStdString();
        // The wait above ends with the second call. This one gives a repeated call the time to
        // arrive, which the exact count then rules out.
        waitFor([] { return false; }, 200);
        ASSERT_EQ(fake->notifies.size(), 2u);
        EXPECT_EQ(fake->notifies[0].body, QStringLiteral("5 minutes timer"));
        EXPECT_EQ(center->deliveredNotifications().front().identifier, QStringLiteral("first"));
        EXPECT_EQ(center->pendingCount(), 0u);
        // Its buttons work like those of any other.
        fake->invokeAction(fake->notifies[0].id, UserNotificationCenter::actionButtonKey);
        ASSERT_TRUE(waitFor([&] { return !delegate.activated.empty(); }));
        // The id came from the first Notify, so this also shows that the older notification was
        // sent first.
        EXPECT_EQ(delegate.activated.back().identifier, QStringLiteral("first"));
        delegate.activated.clear();

        // Shown is shown: a restart does not show them again.
        center.reset();
        makeCenter();
        waitFor([] { return false; }, 200);
        EXPECT_EQ(fake->notifies.size(), 2u);
        // The centre goes before the service, and both before the next round, which has to start
        // with no service on the bus.
        center.reset();
        fake.reset();
    }
}

// Whether the body is markup depends on the service's answer, which the first turn
// (what fell due while the program was not running) does not have yet.
TEST_F(Center, ABodyGoesAsWrittenToAServiceWithoutMarkupAlsoOnTheFirstTurn)
{
    for (const bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "body-markup" : "plain");
        center.reset();
        QFile::remove(statePath());
        start(false);
        UserNotification n = timerNotification(QStringLiteral("A"), clock.now().addSecs(1));
        n.informativeText = QStringLiteral("Tea & <biscuits>");
        center->scheduleNotification(n);
        center.reset(); // written, then due while the program is not running
        clock.setNow(clock.now().addSecs(60));

        QStringList caps{QStringLiteral("actions"), QStringLiteral("body")};
        if (markup)
            caps << QStringLiteral("body-markup");
        fake = std::make_unique<FakeNotificationServer>(QStringLiteral("fake"), caps);
        ASSERT_TRUE(fake->claim());
        // start() is not used here, because it would wait for the capabilities, and the case to
        // test is a delivery that comes before them.
        makeCenter();
        clock.advance(0); // the first turn, before the service's answer has arrived
        // The delivery is entered at once, while the Notify is held back until the service has
        // told whether its body is markup.
        ASSERT_EQ(center->deliveredNotifications().size(), 1u);
        ASSERT_TRUE(waitFor([&] { return fake->notifies.size() == 1; }));
        EXPECT_EQ(fake->notifies.front().body, markup ? QStringLiteral("Tea &amp; &lt;biscuits&gt;") : QStringLiteral("Tea & <biscuits>"));
        center.reset();
        fake.reset();
    }
}

// The store and the list keep the whole text; the summary on the screen is cut.
TEST_F(Center, ALongTitleIsCutAtAWordNearTwoHundredCharacters)
{
    start();
    // 25,000 times four characters, less the last space: 99,999 in all. The 200th character is the
    // space after the 50th "tea", so the cut falls there and leaves 49 times "tea ", one "tea" and
    // the ellipsis.
    const QString words = QStringLiteral("tea ").repeated(25000).trimmed();
    // With no space to cut at, the word is broken after 200 characters; a title of exactly 200
    // stays as it is. The cup is two UTF-16 units, the 200th and the 201st here, so a cut at 200
    // would leave half of it, and it is dropped whole.
    struct Case {
        const char* name;
        QString title;
        QString summary;
    } cases[] = {
        {"100,000 characters of words", words, QStringLiteral("tea ").repeated(49) + QStringLiteral("tea…")},
        {"one word too long", QString(100000, QLatin1Char('x')), QString(200, QLatin1Char('x')) + QStringLiteral("…")},
        {"just short enough", QString(200, QLatin1Char('y')), QString(200, QLatin1Char('y'))},
        {"a character of two halves at the cut",
         QString(199, QLatin1Char('z')) + QString::fromUtf8("🍵") + QStringLiteral(" end"),
         QString(199, QLatin1Char('z')) + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = fake->notifies.size();
        center->scheduleNotification(timerNotification(QString::fromLatin1(c.name), clock.now().addSecs(1), c.title));
        clock.advance(1);
        ASSERT_TRUE(waitFor([&] { return fake->notifies.size() > before; }));
        EXPECT_EQ(fake->notifies.back().summary, c.summary);
        EXPECT_EQ(center->deliveredNotifications().back().title, c.title);
    }
}

TEST_F(Center, AScheduleSavedOnADiskThatFailsPartWayKeepsTheOldFileWhole)
{
    start(false);
    // The due times lie far enough ahead that nothing is delivered during the test: the clock is
    // not advanced, and each change comes from a call to schedule.
    for (int i = 0; i < 5; ++i)
        center->scheduleNotification(timerNotification(QString::number(i), clock.now().addSecs(600 + i)));
    clock.runPosted();
    QFile file(statePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    const std::size_t size = std::size_t(old.size());
    // From a failure on the first byte to one near the end. Even `size` is too small, because each
    // new schedule holds at least one notification more than the old file.
    for (const std::size_t limit : {std::size_t(0), std::size_t(1), size / 2, size - 1, size}) {
        SCOPED_TRACE(limit);
        logLines.clear();
        // Lives until the end of the round, so the save after the loop meets a working disk again.
        testsupport::FailingDevice device(limit);
        center->scheduleNotification(timerNotification(QStringLiteral("new %1").arg(limit), clock.now().addSecs(900)));
        clock.runPosted();
        EXPECT_EQ(logLines.filter(QStringLiteral("could not save the schedule")).size(), 1) << logLines.join('\n').toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        file.close();
        // No half-written temporary file may stay behind next to the old one.
        EXPECT_EQ(QDir(QFileInfo(statePath()).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("notifications.json")});
    }
    center->scheduleNotification(timerNotification(QStringLiteral("last"), clock.now().addSecs(900)));
    clock.runPosted();
    center.reset();
    makeCenter();
    // Five at first, one for each of the five failed saves, and "last". A failed save loses
    // nothing in memory, and the next one that works writes it all.
    EXPECT_EQ(center->scheduledCount(), 11u);
}

TEST(UserNotificationFields, RoundTripAndRefuseWrongTypes)
{
    UserNotification n = timerNotification(QStringLiteral("id"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    n.activationType = UserNotification::ActivationType::AdditionalActionClicked;
    // The chosen action is stored besides the list it was taken from, so both have to come back
    // from the fields.
    n.additionalActivationAction = n.additionalActions[2];
    EXPECT_EQ(UserNotification::fromFields(n.toFields()), n);

    QVariantMap bad = n.toFields();
    // A number is refused and not turned into the text "5".
    bad.insert(QStringLiteral("title"), 5);
    EXPECT_FALSE(UserNotification::fromFields(bad).has_value());
    // Starts again from the good fields, so that the list of actions is the one thing wrong.
    bad = n.toFields();
    bad.insert(QStringLiteral("additionalActions"), QVariantList{QStringLiteral("x")});
    EXPECT_FALSE(UserNotification::fromFields(bad).has_value());
}

} // namespace
