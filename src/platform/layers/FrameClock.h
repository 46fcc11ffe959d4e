#pragma once

#include "platform/foundation/Clock.h"

#include <functional>
#include <memory>

namespace platform::layers {

// Calls back once per frame (~60 Hz) on the main thread, on the current Clock, between
// start() and stop(). Never called after stop() or destruction; the callback may stop
// or restart the clock, or destroy it.
class FrameClock {
public:
    using Callback = std::function<void(double timestamp)>; // Clock::monotonic()
    static constexpr double kInterval = 1.0 / 60.0;

    FrameClock();
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Starts, or replaces the callback of a running clock.
    void start(Callback callback);
    void stop();
    bool isRunning() const { return m_running; }

private:
    void arm();
    Callback m_callback;
    bool m_running = false;
    foundation::ScheduledTask m_task;
    std::shared_ptr<int> m_generation;
};

} // namespace platform::layers
