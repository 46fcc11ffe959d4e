/*
 * Checks a clock view whose hands spring to a given time: the choice among equivalent angles, the
 * resting rotations, retargeting during a spring, colours and drawn pixels. Rotations are in
 * radians and negative ones turn clockwise. The fixture sets the current local time and the shown
 * date on the same day, then advances a manual clock until the hands rest. Both times matter,
 * since the minute hand's whole turns come from the distance between them.
 */
#include "toolkit/ClockView.h"

#include "platform/layers/Animation.h"
#include "support/ManualClockFixture.h"

#include <cmath>
#include <numbers>

using platform::graphics::Color;
using platform::graphics::Rect;
using quillory::ClockView;
using quillory::closestEquivalentAngle;

namespace {

constexpr double pi = std::numbers::pi;

TEST(ClosestEquivalentAngleTest, StepsByWholeTurnsTowardsTheTarget)
{
    struct Case {
        double current, target, expected;
    };
    // The expected value differs from the current one by whole turns, so the hand looks the same
    // on the face. From 0 towards -4 it becomes -2π, about 2.28 from the target instead of 4; from
    // 0 towards -(6π + 1) it takes three turns and ends one radian away.
    const Case cases[] = {
        {0, -1, 0},
        {0, -4, -2 * pi},
        {0, 4, 2 * pi},
        {0, -(6 * pi + 1), -6 * pi},
        {-10 * pi, -1, -10 * pi},
        {-5, 0, 2 * pi - 5},
        {5, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(closestEquivalentAngle(c.current, c.target), c.expected, 1e-9)
            << "current " << c.current << " target " << c.target;
}

class ClockViewTest : public testsupport::ManualClockTest {
protected:
    // Berlin is UTC+2 in summer: local 13:20 is 11:20 UTC.
    void setLocalNow(int h, int m) { clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(h, m), Qt::LocalTime).toUTC()); }
    static QDateTime local(int h, int m) { return QDateTime(QDate(2026, 6, 1), QTime(h, m), Qt::LocalTime).toUTC(); }
    void settle() { clock.advance(10.0); }
    double minuteRotation(ClockView& v) { return v.minutesClockHandLayer()->rotation(); }
    double hourRotation(ClockView& v) { return v.hoursClockHandLayer()->rotation(); }
};

TEST_F(ClockViewTest, TurnsTheHandsToTheDateWithWholeTurnsForTheMinutes)
{
    struct Case {
        const char* what;
        int nowH, nowM, dateH, dateM;
        double minuteTarget, hourTarget;
    };
    // From 13:20 to 15:30 is 2 h 10 min: one whole turn plus the half turn for minute 30 gives -2π
    // - π = -3π. The hour hand stands at three and a half hours, -(π/2 + π/12) = -7π/12. For a
    // date just past, the minute hand goes the other way: minute 5 is -π/6 + 2π = 11π/6.
    const Case cases[] = {
        {"two hours ten ahead: one and a half turns", 13, 20, 15, 30, -3 * pi, -7 * pi / 12},
        {"half an hour ahead: half a turn", 15, 0, 15, 30, -pi, -7 * pi / 12},
        {"fifteen minutes past", 10, 20, 10, 5, 11 * pi / 6, -(10.0 / 12 * 2 * pi + (5.0 / 60 * 2 * pi) / 12)},
        {"midnight hour", 0, 0, 0, 30, -pi, -(pi / 12)},
        {"noon hour counts as twelve", 11, 0, 12, 0, -2 * pi, -2 * pi},
        {"one o'clock, half an hour ahead: no turn", 12, 30, 13, 0, 0, -pi / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockView view(Rect(0, 0, 40, 40));
        // The spring that starts at construction ends first, so the target set below starts from
        // resting hands.
        settle();
        setLocalNow(c.nowH, c.nowM);
        view.setAnalogClockTime(local(c.dateH, c.dateM));
        settle();
        // Raw angles are compared, not positions on the face: -π and -3π look alike, but here they
        // differ by the whole turn under test.
        EXPECT_NEAR(minuteRotation(view), c.minuteTarget, 1e-9);
        EXPECT_NEAR(hourRotation(view), c.hourTarget, 1e-9);
    }
}

TEST_F(ClockViewTest, NewClockSpringsFromTwelveToNowAndNoneKeepsTheHands)
{
    setLocalNow(15, 0);
    ClockView view(Rect(0, 0, 40, 40));
    EXPECT_TRUE(view.minutesClockHandLayer()->animation(ClockView::kRotationAnimation));
    EXPECT_TRUE(view.hoursClockHandLayer()->animation(ClockView::kRotationAnimation));
    settle();
    // Three o'clock is a quarter turn clockwise.
    EXPECT_NEAR(hourRotation(view), -pi / 2, 1e-9);
    const auto stored = view.analogClockTime();
    // No date means no change: the stored time stays and no spring starts.
    view.setAnalogClockTime(std::nullopt);
    EXPECT_EQ(view.analogClockTime(), stored);
    EXPECT_FALSE(view.hoursClockHandLayer()->animation(ClockView::kRotationAnimation));
}

TEST_F(ClockViewTest, SettingTheDateWhileSpringingOnlyRetargets)
{
    setLocalNow(15, 0);
    ClockView view(Rect(0, 0, 40, 40));
    settle();
    view.setAnalogClockTime(local(16, 0));
    auto running = view.hoursClockHandLayer()->animation(ClockView::kRotationAnimation);
    ASSERT_TRUE(running);
    // A short step leaves the spring under way when the second date arrives. The same animation
    // object must then carry on with a new target, ending at five o'clock, -(5/12 × 2π) = -5π/6.
    clock.advance(0.05);
    view.setAnalogClockTime(local(17, 0));
    EXPECT_EQ(view.hoursClockHandLayer()->animation(ClockView::kRotationAnimation), running);
    settle();
    EXPECT_NEAR(hourRotation(view), -5 * pi / 6, 1e-9);
}

// The minute hand resting a hair off its target must not keep the hour hand from turning.
TEST_F(ClockViewTest, RestingMinuteHandDoesNotHoldBackTheHourHand)
{
    ClockView view(Rect(0, 0, 40, 40));
    settle();
    setLocalNow(15, 0);
    view.setAnalogClockTime(local(15, 30));
    settle();
    const double minuteTarget = minuteRotation(view);
    // An hour later, the same distance ahead: same minute target, next hour.
    setLocalNow(16, 0);
    // Both half-hour distances give the minute target -π, so the hand is within 5e-7 of where it
    // should be and needs no spring. The hour hand still has to go from 3:30 to 4:30, which is
    // -(2π/3 + π/12) = -3π/4.
    view.minutesClockHandLayer()->setRotation(minuteTarget + 5e-7);
    view.setAnalogClockTime(local(16, 30));
    EXPECT_FALSE(view.minutesClockHandLayer()->animation(ClockView::kRotationAnimation));
    ASSERT_TRUE(view.hoursClockHandLayer()->animation(ClockView::kRotationAnimation));
    settle();
    EXPECT_NEAR(hourRotation(view), -(4.0 / 12 * 2 * pi + pi / 12), 1e-9);
}

TEST_F(ClockViewTest, FaceColourAndLaterHandColour)
{
    ClockView view(Rect(0, 0, 40, 40));
    EXPECT_EQ(view.clockBackgroundColor(), Color::rgb(0.5, 0.5, 0.5, 0.5));
    view.setClockBackgroundColor(Color::rgb(0.23, 0.23, 0.26, 0.775));
    EXPECT_EQ(view.clockBackgroundColor(), Color::rgb(0.23, 0.23, 0.26, 0.775));
    // The hands already made stay white; the new colour does not reach their layers.
    view.setClockColor(Color::rgb(1, 0, 0));
    EXPECT_EQ(view.minutesClockHandLayer()->strokeColor(), Color::white());
    EXPECT_EQ(view.centerOvalLayer()->backgroundColor(), Color::white());
    // With no background on the layer, the getter falls back to black.
    view.layer().setBackgroundColor(std::nullopt);
    EXPECT_EQ(view.clockBackgroundColor(), Color::black());
}

TEST_F(ClockViewTest, DrawsAWhiteHandFromTheCentreTowardsTheHour)
{
    setLocalNow(15, 0); // hour hand at 3 o'clock, minute hand at 12
    ClockView view(Rect(0, 0, 40, 40));
    settle();
    const QImage image = view.renderToImage(2.0);
    // Turns y-up points into pixels at two per point: (20, 33) is column 40, row 14.
    auto brightness = [&](double x, double yUp) {
        return qGray(image.pixel(int(x * 2), int((40 - yUp) * 2)));
    };
    EXPECT_GT(brightness(27, 20), 200) << "hour hand to the right, 7 of its 10 points";
    EXPECT_GT(brightness(20, 33), 200) << "minute hand up";
    EXPECT_LT(brightness(13, 20), 170) << "nothing to the left";
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the face is a disc";
}

} // namespace
