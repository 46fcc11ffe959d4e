/*
 * Converts a drag distance to a duration, adds it to the current time and, in the longer overload,
 * may move the resulting date onto a regular mark. Each step works on the previous one's result,
 * so their order matters.
 */
#include "statusitem/TimeMachine.h"

#include "platform/foundation/Clock.h"
#include "statusitem/MainScreen.h"

#include <cmath>

namespace quillory {

using platform::foundation::Clock;

namespace {
QDateTime addSeconds(const QDateTime& date, double seconds)
{
    return date.addMSecs(std::llround(seconds * 1000.0));
}
} // namespace

QDateTime TimeMachine::dateForDragDistance(double distance, double maximumTimeInterval,
                                           std::optional<double> snapToTimeInterval,
                                           std::optional<double> timeIntervalAfterWhichToSnapToAbsoluteTime) const
{
    double duration = 0;
    if (auto screen = MainScreen::frame()) {
        // Divide first, multiply second: the same rounding as the height-per-second rate.
        const double raw = std::round(maximumTimeInterval / screen->height() * distance);
        // With 7200 seconds over a height of 1000, a distance of 110 gives 792 and is cut to 780.
        duration = raw - std::fmod(raw, 60.0); // fmod keeps the sign: -90 gives -60
    }

    if (snapToTimeInterval) {
        const double step = *snapToTimeInterval;
        if (step > 0) {
            // With a step of 300, 780 becomes 900. Anything shorter is raised to one full step,
            // also when there is no screen and the duration is still 0.
            duration = std::round(duration / step) * step;
            if (duration < step)
                duration = step;
        }
    }

    QDateTime date = addSeconds(Clock::current().now(), duration);

    if (snapToTimeInterval && timeIntervalAfterWhichToSnapToAbsoluteTime && *snapToTimeInterval > 0
        && duration > *timeIntervalAfterWhichToSnapToAbsoluteTime) {
        const double step = *snapToTimeInterval;
        const double t = Clock::secondsSinceReferenceDate(date);
        const double r = std::fmod(t, step);
        // Goes to the nearest multiple of the step since the reference date; an exact half goes
        // down.
        const double aligned = r > step / 2 ? t - r + step : t - r;
        date = addSeconds(Clock::referenceDate(), aligned);
    }
    return date;
}

QDateTime TimeMachine::dateForDragDistance(double distance, double maximumTimeInterval) const
{
    const QDateTime now = Clock::current().now();
    auto screen = MainScreen::frame();
    if (!screen)
        return now;
    double duration = maximumTimeInterval / screen->height() * distance;
    // This minimum also covers negative distances.
    if (duration < 60)
        duration = 60;
    return addSeconds(now, duration);
}

} // namespace quillory
