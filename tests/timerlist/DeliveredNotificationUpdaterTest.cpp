/*
 * Checks how the updater rewrites the subtitles of delivered notifications and when its timer
 * runs. The tests add notifications dated back from the manual clock, advance that clock, and read
 * the list back. No real time passes, so ages fall exactly on the second.
 */
#include "platform/usernotifications/UserNotification.h"
#include "support/ManualClockFixture.h"
#include "timerlist/DeliveredNotificationUpdater.h"
#include "toolkit/TimeFormatter.h"

using namespace quillory;
using platform::usernotifications::UserNotification;

namespace {

UserNotification withId(const QString& id)
{
    UserNotification n;
    n.identifier = id;
    n.title = QStringLiteral("t");
    return n;
}

class Updater : public testsupport::ManualClockTest {
protected:
    UserNotification deliveredAgo(const QString& id, double seconds)
    {
        // Sixty seconds ago becomes -60000 ms from the clock's present time. The age keeps growing
        // as a test advances the clock.
        UserNotification n = withId(id);
        n.deliveryDate = clock.now().addMSecs(-qint64(seconds * 1000));
        return n;
    }
    DeliveredNotificationUpdater updater;
};

TEST_F(Updater, SubtitlesTellMinutesForAMinuteThenTheTimeOfDelivery)
{
    const UserNotification atSixty = deliveredAgo(QStringLiteral("60"), 60);
    const UserNotification atSixtyOne = deliveredAgo(QStringLiteral("61"), 61);
    // Without a delivery date there is no age to tell, so an update must leave this subtitle as it
    // is.
    UserNotification undated = withId(QStringLiteral("none"));
    undated.subtitle = QStringLiteral("untouched");
    updater.add(atSixty);
    updater.add(atSixtyOne);
    updater.add(undated);

    clock.advance(1.0); // the first update, a second after the last change
    const auto& list = updater.notificationsArray();
    ASSERT_EQ(list.size(), 3u);
    // Delivered 61 s ago by now, so past the minute: only the first still counts minutes.
    EXPECT_EQ(list[1].subtitle, TimeFormatter::atAbsoluteTimeString(TimeFormatter::absoluteTimeString(atSixtyOne.deliveryDate)));
    EXPECT_EQ(list[1].subtitle, QStringLiteral("at ") + TimeFormatter::absoluteTimeString(atSixtyOne.deliveryDate));
    EXPECT_EQ(list[2].subtitle, QStringLiteral("untouched"));

    // Added at 59 s of age, this one meets its first update at exactly 60 s and its second at 61
    // s, which puts one check on each side of the limit.
    DeliveredNotificationUpdater exact;
    exact.add(deliveredAgo(QStringLiteral("exact"), 59));
    clock.advance(1.0); // now exactly 60 s
    EXPECT_TRUE(exact.notificationsArray()[0].subtitle.endsWith(QStringLiteral("minutes")))
        << exact.notificationsArray()[0].subtitle.toStdString();
    clock.advance(1.0); // 61 s
    EXPECT_TRUE(exact.notificationsArray()[0].subtitle.startsWith(QStringLiteral("at ")));
}

TEST_F(Updater, DuplicatesStayRemovalTakesTheFirstAndAnEmptyListStopsTheTimer)
{
    // No timer exists before the first add, and the same null must come back once the list is
    // empty.
    EXPECT_EQ(updater.updateTimer(), nullptr);
    const UserNotification n = deliveredAgo(QStringLiteral("a"), 5);
    updater.add(n);
    updater.add(n);
    ASSERT_NE(updater.updateTimer(), nullptr);
    EXPECT_TRUE(updater.updateTimer()->isValid());
    EXPECT_EQ(updater.notificationsArray().size(), 2u);

    updater.remove(deliveredAgo(QStringLiteral("other"), 5)); // not in the list: nothing
    EXPECT_EQ(updater.notificationsArray().size(), 2u);
    // Two equal entries are in the list; one call takes out one of them.
    updater.remove(n);
    EXPECT_EQ(updater.notificationsArray().size(), 1u);
    updater.remove(n);
    EXPECT_TRUE(updater.notificationsArray().empty());
    EXPECT_EQ(updater.updateTimer(), nullptr);
    EXPECT_EQ(clock.pendingTaskCount(), 0u); // no update runs any more
}

TEST_F(Updater, EachChangeRestartsTheSecond)
{
    updater.add(deliveredAgo(QStringLiteral("a"), 5));
    clock.advance(0.6);
    updater.add(deliveredAgo(QStringLiteral("b"), 5)); // the next update now comes at 1.6 s
    clock.advance(0.6);
    // 1.2 s have passed since the first add but only 0.6 s since the second, so no update has run.
    // The next 0.4 s reach 1.6 s.
    EXPECT_TRUE(updater.notificationsArray()[0].subtitle.isEmpty());
    clock.advance(0.4);
    EXPECT_FALSE(updater.notificationsArray()[0].subtitle.isEmpty());
}

} // namespace
