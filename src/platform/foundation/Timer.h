#pragma once

#include "platform/foundation/Weak.h"
#include "platform/foundation/Clock.h"

#include <functional>
#include <memory>

namespace platform::foundation {

// A main-loop timer on the current Clock. Fires in every loop (menus, drags, nested
// alert loops). The callback may invalidate the timer or destroy it.
// Destroying the handle invalidates it.
class Timer : public Weakable {
public:
    using Callback = std::function<void(Timer&)>;

    static std::unique_ptr<Timer> singleShot(double interval, Callback callback);
    static std::unique_ptr<Timer> repeating(double interval, Callback callback);
    // As repeating(), and fires once at once (synchronously) before the first interval.
    static std::unique_ptr<Timer> repeatingFiringNow(double interval, Callback callback);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Runs the callback now. A single-shot timer is then invalid; a repeating one keeps its schedule.
    void fire();
    void invalidate();
    bool isValid() const { return m_valid; }
    bool isActive() const { return m_valid; }
    bool repeats() const { return m_repeats; }
    double interval() const { return m_interval; }

private:
    Timer(double interval, bool repeats, Callback callback);
    void arm();
    void onDue();

    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Callback m_callback;
    ScheduledTask m_task;
};

} // namespace platform::foundation
