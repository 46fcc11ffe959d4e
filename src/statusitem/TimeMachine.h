#pragma once

#include <QDateTime>

#include <optional>

namespace quillory {

// Turns the distance dragged from the status item into a due date: the main screen's
// height stands for `maximumTimeInterval`, durations count in whole minutes, and two
// optional rules snap the result (to steps, and beyond a threshold to clock marks).
// Stateless; reads only the clock and the main screen.
class TimeMachine {
public:
    TimeMachine() = default;
    virtual ~TimeMachine() = default;

    virtual QDateTime dateForDragDistance(double distance, double maximumTimeInterval,
                                          std::optional<double> snapToTimeInterval,
                                          std::optional<double> timeIntervalAfterWhichToSnapToAbsoluteTime) const;
    // No rounding, no snapping, at least 60 seconds ahead.
    virtual QDateTime dateForDragDistance(double distance, double maximumTimeInterval) const;
};

} // namespace quillory
