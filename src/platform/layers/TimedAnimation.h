#pragma once

#include "platform/foundation/Timer.h"
#include "platform/layers/TimingFunction.h"

#include <functional>
#include <memory>

namespace platform::layers {

// A fixed-length progress animation at a frame rate, not bound to a layer (a simulated
// drag). Non-blocking: frames are main-loop timer ticks on the one Clock. Owned by its
// creator; destroying it stops it (also from inside its own handlers).
class TimedAnimation {
public:
    using Progress = std::function<void(double linearProgress, double curvedProgress)>;

    explicit TimedAnimation(double duration = 1.5, TimingFunction curve = TimingFunction::easeInEaseOut());
    ~TimedAnimation();
    TimedAnimation(const TimedAnimation&) = delete;
    TimedAnimation& operator=(const TimedAnimation&) = delete;

    void setFrameRate(double fps) { m_frameRate = fps; }
    double frameRate() const { return m_frameRate; }
    double duration() const { return m_duration; }
    TimingFunction curve() const { return m_curve; }
    // Each frame, with the linear progress 0…1; the last call has exactly 1.0.
    void setProgressHandler(Progress handler) { m_progress = std::move(handler); }
    // After the last progress call, or when stopped early (finished = false).
    void setEndHandler(std::function<void(bool finished)> handler) { m_end = std::move(handler); }

    void start();
    void stop();
    bool isAnimating() const { return m_running; }
    double currentProgress() const { return m_linear; }

private:
    void tick();
    double m_duration;
    TimingFunction m_curve;
    double m_frameRate = 60;
    Progress m_progress;
    std::function<void(bool)> m_end;
    bool m_running = false;
    double m_startTime = 0;
    double m_linear = 0;
    std::unique_ptr<foundation::Timer> m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::layers
