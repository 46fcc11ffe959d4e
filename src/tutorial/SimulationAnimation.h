#pragma once

#include "platform/layers/TimedAnimation.h"

namespace quillory {

class SimulationAnimation;

class SimulationAnimationDelegate {
public:
    virtual ~SimulationAnimationDelegate() = default;
    // The drag has run its course; the animation may be released (deferred) from here.
    virtual void animationDidEnd(SimulationAnimation& animation) = 0;
};

// The simulated drag: over its duration, each frame moves the oval, the line, the time
// popover and the fake pointer of its delegate, the tutorial, from the status item's
// centre towards the drag's end, counting up the due time such a drag would give. The
// work is all in the progress: p is the linear fraction of the elapsed time (the curve
// shapes only a value nobody reads), so the path is covered at constant speed.
class SimulationAnimation {
public:
    SimulationAnimation(double duration, platform::layers::TimingFunction curve);
    SimulationAnimation(const SimulationAnimation&) = delete;
    SimulationAnimation& operator=(const SimulationAnimation&) = delete;

    SimulationAnimationDelegate* delegate() const { return m_delegate; }
    void setDelegate(SimulationAnimationDelegate* delegate) { m_delegate = delegate; }
    void setFrameRate(double fps) { m_animation.setFrameRate(fps); }
    void start() { m_animation.start(); }
    void stop() { m_animation.stop(); }
    bool isAnimating() const { return m_animation.isAnimating(); }

    float currentProgress() const { return m_progress; }
    // Stores the progress, then moves the scene to it.
    void setCurrentProgress(float progress);
    void updateSimulatedDrag();

private:
    platform::layers::TimedAnimation m_animation;
    SimulationAnimationDelegate* m_delegate = nullptr;
    float m_progress = 0;
};

} // namespace quillory
