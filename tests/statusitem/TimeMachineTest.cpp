/*
 * Checks how a drag distance in points becomes a date, against a manual clock and a screen frame
 * that each test sets. The distance as a share of the screen's height is scaled to 21600 s. The
 * form with four arguments then rounds to seconds, cuts to whole minutes, snaps to at least one
 * step and, past a threshold, aligns to clock marks. The form with two arguments leaves the time
 * unrounded. The screen source is static and is therefore reset after each test.
 */
#include "statusitem/MainScreen.h"
#include "statusitem/TimeMachine.h"

#include "support/ManualClockFixture.h"

#include <optional>

using platform::foundation::Clock;
using platform::graphics::Rect;
using quillory::TimeMachine;

namespace {

class TimeMachineTest : public testsupport::ManualClockTest {
protected:
    void useScreen(std::optional<Rect> frame)
    {
        // The frame is captured by value, so the source stays valid after this call returns. An
        // empty optional stands for no screen.
        quillory::MainScreen::setSource([frame] { return frame; });
    }
    void TearDown() override { quillory::MainScreen::setSource({}); }

    // Divides as floating point, so fractions such as 302.4 s survive. A date in the past gives a
    // negative result.
    double secondsAhead(const QDateTime& date) const { return clock.now().msecsTo(date) / 1000.0; }

    TimeMachine machine;
};

// An empty snap means no steps, and the expected seconds count from now.
struct MappingCase {
    const char* what;
    double screenHeight;
    double distance;
    std::optional<double> snap;
    double expectedSeconds;
};

TEST_F(TimeMachineTest, MapsDistanceToWholeMinutesAtTheBoundaries)
{
    // On a 900-point screen one point is 24 s, so 12.6 points give 302.4 s. The 675-point screen
    // makes it 32 s, and 1.859375 is exact in binary, so that case tests a true half of 59.5 s.
    const MappingCase cases[] = {
        {"a screen height is six hours", 900, 900, {}, 21600},
        {"also on a full-HD screen", 1080, 1080, {}, 21600},
        {"half a screen is three hours", 1080, 540, {}, 10800},
        {"150 points on 900 are an hour", 900, 150, {}, 3600},
        {"10 points are four minutes", 900, 10, {}, 240},
        {"302.4 s rounds to 302 and is cut to 300", 900, 12.6, {}, 300},
        {"1799 s is cut to 1740", 900, 1799.0 / 24.0, {}, 1740},
        {"1800 s stays", 900, 75, {}, 1800},
        {"under a minute is cut to nothing", 900, 2.4, {}, 0},
        {"zero distance is now", 900, 0, {}, 0},
        {"negative distance lies in the past, in minutes", 900, -20, {}, -480},
        {"-90 s is cut towards zero", 900, -3.75, {}, -60},
        {"snap: 240 s rounds up to one step", 900, 10, 300, 300},
        {"snap: 480 s rounds to two steps", 900, 20, 300, 600},
        {"snap: 150 s is cut to 120 first, which snaps to nothing and so to one step", 900, 6.25, 300, 300},
        {"59.5 s rounds half away from zero to a whole minute", 675, 1.859375, {}, 60},
        {"-59.5 s rounds half away from zero to a minute back", 675, -1.859375, {}, -60},
        {"snap: 300 s is 2.5 steps of 120 and rounds up to 3", 900, 12.5, 120, 360},
        {"snap: 1500 s is 2.5 steps of 600 and rounds up to 3", 900, 62.5, 600, 1800},
        {"snap: 720 s rounds down to 600", 900, 30, 300, 600},
        {"snap: zero distance is one step", 900, 0, 300, 300},
        {"snap: negative distance is one step", 900, -200, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useScreen(Rect(0, 0, 1440, c.screenHeight));
        // Without a threshold no alignment takes place, so the results do not depend on where now
        // lies between two marks.
        const QDateTime date = machine.dateForDragDistance(c.distance, 21600, c.snap, std::nullopt);
        EXPECT_DOUBLE_EQ(secondsAhead(date), c.expectedSeconds);
    }
}

TEST_F(TimeMachineTest, ScreenWithoutHeightCountsAsNoScreen)
{
    // No screen, a zero height and a negative height all count as zero distance. Steps still give
    // their minimum of 300 s, while the plain form returns now itself and not its usual minute.
    for (std::optional<Rect> screen : {std::optional<Rect>(), std::optional<Rect>(Rect(0, 0, 1440, 0)),
                                       std::optional<Rect>(Rect(0, 0, 1440, -10))}) {
        useScreen(screen);
        EXPECT_EQ(machine.dateForDragDistance(500, 21600, std::nullopt, std::nullopt), clock.now());
        EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(500, 21600, 300, std::nullopt)), 300);
        EXPECT_EQ(machine.dateForDragDistance(500, 21600), clock.now());
    }
}

// Puts now at `offset` seconds past a five-minute mark counted from the reference date.
void setNowPastMark(platform::foundation::ManualClock& clock, double offset)
{
    const double t = Clock::secondsSinceReferenceDate(clock.now());
    // With a time of 1000 s the mark is 900, and an offset of 40 puts now at 940.
    const double mark = t - std::fmod(t, 300.0);
    clock.setNow(Clock::referenceDate().addMSecs(std::llround((mark + offset) * 1000)));
}

TEST_F(TimeMachineTest, AlignsToClockMarksOnlyBeyondTheThreshold)
{
    useScreen(Rect(0, 0, 1440, 900));
    struct AlignCase {
        const char* what;
        double offset; // seconds past a mark, now
        // Compared with the snapped duration, which has to be greater for the alignment to apply.
        std::optional<double> threshold;
        double distance;
        double expectedSeconds;
    };
    // With now 40 s past a mark, 20 points give 480 s, which snap to 600. That ends 640 s past the
    // mark, 40 beyond the next one but one, so it goes back to 560 s from now.
    const AlignCase cases[] = {
        {"exactly half a step aligns to the earlier mark", 150, 0, 0, 150},
        {"just past half a step aligns to the later mark", 150.001, 0, 0, 449.999},
        {"on a mark stays", 0, 0, 0, 300},
        {"a small remainder goes back", 40, 0, 20, 560},
        {"without threshold no alignment", 40, std::nullopt, 20, 600},
        {"duration equal to the threshold: no alignment", 40, 600, 20, 600},
        {"duration above the threshold aligns", 40, 599, 20, 560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setNowPastMark(clock, c.offset);
        const QDateTime date = machine.dateForDragDistance(c.distance, 21600, 300, c.threshold);
        // Dates hold whole milliseconds, so the comparison allows slightly more than one.
        EXPECT_NEAR(secondsAhead(date), c.expectedSeconds, 0.0015);
    }
}

TEST_F(TimeMachineTest, ThresholdWithoutSnapHasNoEffect)
{
    useScreen(Rect(0, 0, 1440, 900));
    setNowPastMark(clock, 40);
    // Alignment needs the snap step to define its marks. Without one the 480 s of these 20 points
    // stay as they are.
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(20, 21600, std::nullopt, 0)), 480);
}

TEST_F(TimeMachineTest, AlignmentWithoutScreenStillApplies)
{
    useScreen(std::nullopt);
    setNowPastMark(clock, 40);
    // now + 300 lies 40 s past a mark: back to it.
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(0, 21600, 300, 0)), 260);
}

TEST_F(TimeMachineTest, PlainVariantIsUnroundedWithAMinuteAtLeast)
{
    useScreen(Rect(0, 0, 1440, 900));
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(12.6, 21600)), 302.4);
    // One point is 24 s, which is raised to the minimum of a minute. A negative distance ends
    // there too, whereas the other form reaches into the past.
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(1, 21600)), 60);
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(-100, 21600)), 60);
    EXPECT_DOUBLE_EQ(secondsAhead(machine.dateForDragDistance(900, 21600)), 21600);
}

} // namespace
