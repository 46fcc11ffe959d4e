#pragma once

namespace platform::foundation {

class Timer;

// The modes a timer may be added for. Qt's loop runs timers inside menus, drags and
// nested alert loops alike, so every mode means the same here: a Timer fires in all
// of them from its creation on, and adding it for a mode changes nothing.
enum class RunLoopMode {
    Default,
    Common,
    EventTracking,
};

namespace RunLoop {
// Accepted for every mode; the timer already fires in all loops.
inline void addTimer(Timer&, RunLoopMode) {}
} // namespace RunLoop

} // namespace platform::foundation
