#include "FakeNotificationServer.h"

#include "platform/usernotifications/WallClockAlarm.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace platform::usernotifications;
using notificationtest::waitFor;

namespace {

// The system's alarm on the real wall clock: it fires at the instant, once, and arming
// again or disarming replaces what was armed.
TEST(WallClock, FiresOnceAtTheInstantAndArmingReplacesIt)
{
    SystemWallClockAlarm alarm;
    ASSERT_TRUE(alarm.isWallClockBacked());
    int fired = 0;
    alarm.setHandlers([&] { ++fired; }, [] {});

    alarm.arm(QDateTime::currentDateTimeUtc().addSecs(3600));
    alarm.arm(QDateTime::currentDateTimeUtc().addMSecs(100)); // replaces the one an hour away
    EXPECT_TRUE(alarm.isArmed());
    const QDateTime armedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(waitFor([&] { return fired > 0; }, 5000));
    EXPECT_GE(armedAt.msecsTo(QDateTime::currentDateTimeUtc()), 90);
    EXPECT_FALSE(alarm.isArmed());
    waitFor([] { return false; }, 150);
    EXPECT_EQ(fired, 1);

    alarm.arm(QDateTime::currentDateTimeUtc().addMSecs(50));
    alarm.disarm();
    waitFor([] { return false; }, 200);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(alarm.isArmed());

    // An instant already past fires at once rather than never.
    alarm.arm(QDateTime::currentDateTimeUtc().addSecs(-60));
    EXPECT_TRUE(waitFor([&] { return fired == 2; }, 5000));
}

} // namespace
