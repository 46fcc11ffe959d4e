/*
 * Tests how due reminders become desktop notifications, with a scripted service in place of the
 * real one and the manual clock for time. A test hands the announcer a list of reminders, moves
 * the clock or runs posted work, then checks what the service was asked to show and to close. The
 * announcer keeps its state in a file, so one built later on the same path knows what was already
 * shown. The last test feeds a single announcer from two real reminder stores.
 */
#include "model/RemindersAlarmAnnouncer.h"

#include "model/ReminderDates.h"
#include "model/RemindersDataModel.h"
#include "platform/foundation/MainQueue.h"
#include "platform/usernotifications/NotificationServer.h"
#include "platform/usernotifications/WallClockAlarm.h"
#include "support/ManualClockFixture.h"
#include "toolkit/TimeFormatter.h"

#include <QTemporaryDir>

#include <future>

#include <gtest/gtest.h>

using namespace quillory;
using platform::reminders::Reminder;
namespace un = platform::usernotifications;

namespace {

// The notification service in the process: answers on a later turn.
struct ScriptedServer final : un::NotificationServer {
    // Kept so that a test can play the service's part and raise ready or actionInvoked itself.
    Events events;
    bool available = true;
    std::vector<un::ServerNotification> shown;
    std::vector<quint32> closed;
    // Notifications are numbered in the order shown, so the first gets 7 and the second 8; the
    // tests use these numbers to click and to check withdrawals.
    quint32 nextId = 7;

    void setEvents(Events e) override { events = std::move(e); }
    bool isAvailable() const override { return available; }
    QString instance() const override { return QStringLiteral("bus-1"); }
    std::optional<QStringList> capabilities() const override
    {
        return available ? std::optional(QStringList{"actions", "body"}) : std::nullopt;
    }
    void notify(const un::ServerNotification& n, NotifyReply reply) override
    {
        // The request is recorded at once but the reply waits on the main queue, so the announcer
        // learns the number after runPosted. The lambda copies reply and id because both locals
        // are gone by then.
        shown.push_back(n);
        const quint32 id = nextId++;
        platform::foundation::MainQueue::async([reply, id] { reply(id); });
    }
    void closeNotification(quint32 id) override { closed.push_back(id); }
};

class AnnouncerTest : public testsupport::ManualClockTest {
protected:
    std::unique_ptr<RemindersAlarmAnnouncer> make()
    {
        RemindersAlarmAnnouncer::Options o;
        o.server = &server;
        o.alarm = std::make_unique<un::ClockAlarm>();
        // The path stays the same within a test, so a second make() acts as a restart that reads
        // the state of the first.
        o.statePath = m_dir.filePath("state/reminder-alarms.json");
        return std::make_unique<RemindersAlarmAnnouncer>(std::move(o));
    }
    // dueIn is in seconds from the manual clock, and a negative value makes the reminder overdue
    // already.
    Reminder reminder(const QString& uid, const QString& title, double dueIn)
    {
        Reminder r;
        r.uid = uid;
        r.title = title;
        setReminderStartDate(r, clock.now().addSecs(-60));
        setReminderDueDate(r, clock.now().addMSecs(qint64(dueIn * 1000)));
        return r;
    }

    ScriptedServer server;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(AnnouncerTest, AnAlarmIsShownOnceAtItsTimeAlsoAcrossARestart)
{
    auto announcer = make();
    const Reminder tea = reminder("tea@host", "Tea", 60);
    const Reminder blank = reminder("b", "", 90);
    announcer->update({tea, blank});
    clock.runPosted();
    EXPECT_TRUE(server.shown.empty());
    clock.advance(60);
    clock.runPosted();
    ASSERT_EQ(server.shown.size(), 1u);
    EXPECT_EQ(server.shown[0].summary, "Tea");
    EXPECT_EQ(server.shown[0].body, TimeFormatter::atAbsoluteTimeString(TimeFormatter::absoluteTimeString(*reminderDueDate(tea))));
    EXPECT_EQ(server.shown[0].actions, (QStringList{"default", "Show"})) << "the default action only";
    // Passing the same list again after Tea was shown must not show it twice; the next
    // notification is the one due at 90 s.
    announcer->update({tea, blank});
    clock.advance(30);
    clock.runPosted();
    ASSERT_EQ(server.shown.size(), 2u);
    // With no title the summary is built from the dates: start 60 s before and due 90 s after the
    // first moment, a span of 150 s.
    EXPECT_EQ(server.shown[1].summary, TimeFormatter::defaultTimerTitle(*reminderStartDate(blank), *reminderDueDate(blank)));

    // Restarted: nothing shown again; one missed meanwhile is shown at start.
    announcer.reset();
    // Ten minutes pass with no announcer running. The missed reminder is then dated 300 s back,
    // inside that gap, while Tea and the blank one are already in the state file, so the count
    // rises by one.
    clock.advance(600);
    announcer = make();
    const Reminder missed = reminder("m", "Missed", -300);
    announcer->update({missed, tea, blank});
    clock.runPosted();
    ASSERT_EQ(server.shown.size(), 3u);
    EXPECT_EQ(server.shown[2].summary, "Missed");
}

TEST_F(AnnouncerTest, AnAlarmWaitsForAServiceAndGoesWhenItsReminderIsDone)
{
    server.available = false;
    auto announcer = make();
    // Both are overdue when the list arrives, so nothing but the absent service holds them back.
    const Reminder tea = reminder("tea", "Tea", -1);
    const Reminder walk = reminder("walk", "Walk", -2);
    announcer->update({tea, walk});
    clock.runPosted();
    EXPECT_TRUE(server.shown.empty());
    server.available = true;
    // The ready event alone must release the waiting alarms, without another update.
    server.events.ready();
    clock.runPosted();
    ASSERT_EQ(server.shown.size(), 2u);

    int clickedRow = -1;
    RemindersAlarmAnnouncer::setActivationHandler([&](int row) { clickedRow = row; });
    server.events.actionInvoked(8, "default"); // walk's
    // The handler gets the reminder's row in the list last passed to update: Walk is second, so
    // row 1.
    EXPECT_EQ(clickedRow, 1);
    server.events.actionInvoked(99, "default"); // not ours
    EXPECT_EQ(clickedRow, 1);
    // The handler is static and refers to a local variable, so it must be cleared before the test
    // ends.
    RemindersAlarmAnnouncer::setActivationHandler({});

    // Completed elsewhere: the next fetch lacks it, and its notification is withdrawn.
    announcer->update({walk});
    EXPECT_EQ(server.closed, std::vector<quint32>{7});
    announcer->update({});
    // An empty list withdraws what is left: Walk's 8 follows Tea's 7.
    EXPECT_EQ(server.closed, (std::vector<quint32>{7, 8}));
}

namespace {
// Having a delegate is what marks a store as active here; what the delegate does is of no
// interest.
struct Quiet final : DataModelDelegate {
    void dataModelDidChange(DataModelProtocol&) override {}
};
} // namespace

// While a switch empties the reminders store it left, two stores feed the one announcer:
// only the active one's list is announced, and the left one only withdraws what it
// completes.
TEST_F(AnnouncerTest, OnlyTheActiveStoresListIsAnnouncedWhileTheLeftOneIsEmptied)
{
    // Shared ownership, because both models hold the same announcer.
    std::shared_ptr<RemindersAlarmAnnouncer> announcer = make();
    auto makeModel = [&](const QString& folder) {
        platform::reminders::EventStore::Options o;
        o.sources.push_back({platform::reminders::Source{"local", "Local", platform::reminders::Source::Type::Local},
                             m_dir.filePath(folder)});
        return std::make_unique<RemindersDataModel>(std::make_unique<platform::reminders::EventStore>(std::move(o)),
                                                    announcer);
    };
    auto left = makeModel("left");
    auto next = makeModel("next");
    // Brings both stores to rest. The barrier waits for a store's own queued work, and runPosted
    // then handles what that work sent to the main queue. This can start more store work, hence
    // the repeated rounds.
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            for (RemindersDataModel* model : {left.get(), next.get()}) {
                std::promise<void> done;
                model->remindersManager().eventStore().barrier([&] { done.set_value(); });
                // Blocks the thread that would run the posted work, so the barrier must not depend
                // on it. Waiting here also keeps done alive until the callback has used it.
                done.get_future().wait();
            }
            clock.runPosted();
        }
    };
    Quiet active;
    // Lets the first loads finish while neither store is active, so they cannot mix with the steps
    // below.
    settle();
    left->setDelegate(&active);
    // Already 60 s overdue, so it is announced as soon as things settle, without moving the clock.
    left->addTimer("Tea", clock.now().addSecs(-120), clock.now().addSecs(-60));
    settle();
    ASSERT_EQ(server.shown.size(), 1u);
    EXPECT_EQ(server.shown[0].summary, "Tea");

    // The switch: the next store is active, and its list is the one announced.
    left->setDelegate(nullptr);
    next->setDelegate(&active);
    next->addTimer("Walk", clock.now().addSecs(-120), clock.now().addSecs(-60));
    settle();
    ASSERT_EQ(server.shown.size(), 2u);
    EXPECT_EQ(server.shown[1].summary, "Walk");
    // Tea is missing from the new active list, so its notification was withdrawn when Walk's was
    // shown.
    EXPECT_EQ(server.closed, std::vector<quint32>{7});

    // The left store reads its list again before it is emptied, then is emptied: Tea is
    // not shown again, and Walk stays.
    left->sortTimers();
    settle();
    left->removeAllTimers();
    settle();
    // Neither the fresh read nor the emptying of the left store may add a notification, and Walk's
    // 8 must not appear among the closed ones.
    EXPECT_EQ(server.shown.size(), 2u);
    EXPECT_EQ(server.closed, std::vector<quint32>{7});

    // No reminders store active any more: the one left withdraws what it completes.
    next->setDelegate(nullptr);
    // Walk is completed in a store that is no longer active, and its notification must still be
    // withdrawn.
    next->removeAllTimers();
    settle();
    EXPECT_EQ(server.shown.size(), 2u);
    EXPECT_EQ(server.closed, (std::vector<quint32>{7, 8}));
}
