#pragma once

#include "platform/foundation/Weak.h"
#include "platform/layers/FrameClock.h"
#include "platform/layers/TimingFunction.h"

#include <functional>
#include <memory>

namespace platform::layers {

// A fixed-length progress animation, not bound to a layer (a simulated drag), stepped
// by the frame clock at up to its frame rate. Non-blocking: the main loop runs on
// between frames. The progress hook gets the linear fraction of the elapsed duration,
// rising from frame to frame; the last call has exactly 1.0 and is followed by the one
// end callback. stop() ends it early without either. Owned by its creator; it may be
// destroyed, or released for deferred deletion, from inside its own callbacks.
class TimedAnimation : public foundation::Weakable {
public:
    using Progress = std::function<void(float linearProgress)>;

    explicit TimedAnimation(double duration = 1.5, TimingFunction curve = TimingFunction::easeInEaseOut());
    ~TimedAnimation();
    TimedAnimation(const TimedAnimation&) = delete;
    TimedAnimation& operator=(const TimedAnimation&) = delete;

    void setFrameRate(double fps) { m_frameRate = fps; }
    double frameRate() const { return m_frameRate; }
    double duration() const { return m_duration; }
    TimingFunction curve() const { return m_curve; }
    void setProgressHandler(Progress handler) { m_progress = std::move(handler); }
    void setEndHandler(std::function<void()> handler) { m_end = std::move(handler); }

    void start();
    void stop();
    bool isAnimating() const { return m_running; }
    float currentProgress() const { return m_linear; }
    // The progress shaped by the curve.
    double currentValue() const { return m_curve.valueAt(m_linear); }

private:
    void frame(double timestamp);
    double m_duration;
    TimingFunction m_curve;
    double m_frameRate = 60;
    Progress m_progress;
    std::function<void()> m_end;
    bool m_running = false;
    double m_startTime = 0;
    double m_lastFrame = 0;
    float m_linear = 0;
    FrameClock m_clock;
};

} // namespace platform::layers
