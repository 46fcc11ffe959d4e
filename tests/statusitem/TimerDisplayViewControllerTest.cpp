/*
 * Checks the two labels and the clock face that are updated when a date is set. The labels exist
 * only after view() has run, so the tests load the view before they read them. The remaining time
 * is worked out from the manual clock at each assignment and does not move on by itself here.
 */
#include "statusitem/TextLabelView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "toolkit/ClockView.h"

#include "support/ManualClockFixture.h"

using platform::graphics::Color;
using platform::graphics::SystemColor;
using quillory::TimerDisplayViewController;

namespace {

class TimerDisplayViewControllerTest : public testsupport::ManualClockTest {
protected:
    TimerDisplayViewController display;
};

TEST_F(TimerDisplayViewControllerTest, ShowsRemainingAndAbsoluteTimeAndTurnsTheClock)
{
    display.view();
    ASSERT_TRUE(display.clockView());
    EXPECT_EQ(display.clockView()->clockBackgroundColor(), Color::rgb(0.23, 0.23, 0.26, 0.775));
    const QDateTime due = clock.now().addSecs(5400); // 12:00 UTC is 14:00 in Berlin
    display.setDate(due);
    EXPECT_EQ(display.timerLabel()->stringValue(), QStringLiteral("1 hours 30 minutes"));
    EXPECT_EQ(display.absoluteTimeLabel()->stringValue(), QStringLiteral("at 3:30 PM"));
    EXPECT_EQ(display.clockView()->analogClockTime(), due);

    clock.advance(60);
    // Assigning an equal date must not be skipped as no change: 5340 s remain now, while the
    // absolute time stays the same.
    display.setDate(due); // the same date again: the remaining time moves on
    EXPECT_EQ(display.timerLabel()->stringValue(), QStringLiteral("1 hours 29 minutes"));
    EXPECT_EQ(display.absoluteTimeLabel()->stringValue(), QStringLiteral("at 3:30 PM"));
}

TEST_F(TimerDisplayViewControllerTest, PastDateAndNone)
{
    display.view();
    // Ten minutes before 12:00 UTC is 13:50 in Berlin, and the remaining time turns into an
    // elapsed one.
    const QDateTime past = clock.now().addSecs(-600);
    display.setDate(past);
    EXPECT_EQ(display.timerLabel()->stringValue(), QStringLiteral("10 minutes ago"));
    EXPECT_EQ(display.absoluteTimeLabel()->stringValue(), QStringLiteral("at 1:50 PM"));
    display.setDate(std::nullopt);
    EXPECT_EQ(display.timerLabel()->stringValue(), QString());
    EXPECT_EQ(display.absoluteTimeLabel()->stringValue(), QStringLiteral("at "));
    EXPECT_EQ(display.clockView()->analogClockTime(), past) << "the clock keeps its hands";
}

TEST_F(TimerDisplayViewControllerTest, SwapsTheEmphasisBetweenTheLabels)
{
    display.view();
    const Color label = Color::system(SystemColor::Label);
    const Color secondary = Color::system(SystemColor::SecondaryLabel);
    display.setSwapEmphasis(true);
    EXPECT_EQ(display.timerLabel()->textColor(), secondary);
    EXPECT_EQ(display.absoluteTimeLabel()->textColor(), label);
    // Set back as well, since both labels have to regain their own colours.
    display.setSwapEmphasis(false);
    EXPECT_EQ(display.timerLabel()->textColor(), label);
    EXPECT_EQ(display.absoluteTimeLabel()->textColor(), secondary);
}

TEST_F(TimerDisplayViewControllerTest, DateBeforeTheViewLoadsIsShownAtTheNextAssignment)
{
    const QDateTime due = clock.now().addSecs(300);
    display.setDate(due);
    EXPECT_EQ(display.date(), due);
    // Setting a date stores it but does not load the view.
    EXPECT_FALSE(display.timerLabel());
    display.view();
    display.setDate(due);
    EXPECT_EQ(display.timerLabel()->stringValue(), QStringLiteral("5 minutes"));
}

} // namespace
