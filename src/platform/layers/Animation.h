#pragma once

#include "platform/layers/AnimatableValue.h"
#include "platform/layers/TimingFunction.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::layers {

class Layer;

// An animation of one layer property, run by the engine on the frame clock (the one
// Clock, so tests step it). Added to a layer under a key; a layer runs at most one
// animation per key. Callbacks run on the main thread; inside any of them animations may
// be added or removed, this one included: it lives until its callbacks return.
class Animation : public std::enable_shared_from_this<Animation> {
public:
    using Callback = std::function<void(Animation& animation)>;
    using Completion = std::function<void(Animation& animation, bool finished)>;

    virtual ~Animation();

    // The engine's media clock: Clock::monotonic() counted from a day before its origin,
    // like a clock counted since boot, so small literal begin times (0.5) lie in the past.
    static double mediaTime();
    static constexpr double kMediaEpoch = 86400;

    AnimatableProperty property() const { return m_property; }

    // From: none = the layer's current value when the animation starts.
    std::optional<AnimatableValue> fromValue() const { return m_from; }
    void setFromValue(std::optional<AnimatableValue> from) { m_from = from; }
    AnimatableValue toValue() const { return m_to; }
    virtual void setToValue(const AnimatableValue& to) { m_to = to; }

    // When to start, as an instant of mediaTime(); 0 or an instant in the past: at once.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double monotonicSeconds) { m_beginTime = monotonicSeconds; }
    // Convenience: begin `seconds` after being added.
    void setBeginDelay(double seconds) { m_beginDelay = seconds; }
    double beginDelay() const { return m_beginDelay; }

    // Called at the end: true when it ran to its end, false when removed or replaced.
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    // Called once, on the first frame the animation's own value reaches or crosses its target.
    void setReachedTarget(Callback cb) { m_reachedTarget = std::move(cb); }
    // Called after each frame's value was written.
    void setAppliedFrame(Callback cb) { m_appliedFrame = std::move(cb); }
    // Called when the animation stops for any reason, before the completion.
    void setStopped(Callback cb) { m_stopped = std::move(cb); }

    // The value written by the last frame (the start value before the first).
    AnimatableValue currentValue() const { return m_current; }
    bool isRunning() const { return m_state == State::Running; }
    bool hasStarted() const { return m_state != State::Idle && m_state != State::Waiting; }
    bool isFinished() const { return m_state == State::Done; }
    // The layer it was added to while it runs.
    Layer* layer() const { return m_layer; }
    QString key() const { return m_key; }

protected:
    explicit Animation(AnimatableProperty property) : m_property(property) {}

    // Engine hooks. `start` begins at `value` (the from value, else the layer's current value).
    virtual void start(const AnimatableValue& value, double now) = 0;
    // Advances to `now`; returns the value to write and whether the animation has ended.
    virtual AnimatableValue step(double now, bool& ended) = 0;
    // Whether `value` has reached or crossed the target from the start.
    bool reachedOrCrossed(const AnimatableValue& start, const AnimatableValue& value) const;

    AnimatableProperty m_property;
    std::optional<AnimatableValue> m_from;
    AnimatableValue m_to;
    AnimatableValue m_current;
    AnimatableValue m_startValue;
    bool m_reported = false; // reached-target told since the start or the last re-target

private:
    friend class AnimationEngine;
    enum class State { Idle, Waiting, Running, Done };
    State m_state = State::Idle;
    double m_beginTime = 0;
    double m_beginDelay = 0;
    double m_startAt = 0; // when this run begins, on mediaTime()
    bool m_presentationOnly = false;
    std::shared_ptr<void> m_transactionToken;
    Layer* m_layer = nullptr;
    QString m_key;
    Completion m_completion;
    Callback m_reachedTarget;
    Callback m_appliedFrame;
    Callback m_stopped;
};

// From → to over a duration along a timing curve; may repeat and reverse.
class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> make(AnimatableProperty property)
    {
        return std::shared_ptr<BasicAnimation>(new BasicAnimation(property));
    }

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    TimingFunction timingFunction() const { return m_timing; }
    void setTimingFunction(TimingFunction f) { m_timing = f; }
    // Number of cycles (0 = once); with auto-reverse a cycle is there and back.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool on) { m_autoreverses = on; }

protected:
    explicit BasicAnimation(AnimatableProperty property) : Animation(property) {}
    void start(const AnimatableValue& value, double now) override;
    AnimatableValue step(double now, bool& ended) override;

private:
    double m_duration = 0.25;
    TimingFunction m_timing = TimingFunction::linear();
    double m_repeatCount = 0;
    bool m_autoreverses = false;
    double m_startTime = 0;
};

// A damped spring towards the target, from the current value and velocity.
//
// Bounciness and speed map to the spring in one place (SpringAnimation.cpp, springFor):
// bounciness sets the damping ratio, speed the natural frequency. At rest it snaps
// exactly to the target and ends with finished = true.
class SpringAnimation : public Animation {
public:
    static constexpr double kDefaultBounciness = 4;
    static constexpr double kDefaultSpeed = 12;

    static std::shared_ptr<SpringAnimation> make(AnimatableProperty property)
    {
        return std::shared_ptr<SpringAnimation>(new SpringAnimation(property));
    }

    double bounciness() const { return m_bounciness; }
    void setBounciness(double b) { m_bounciness = b; }
    double speed() const { return m_speed; }
    void setSpeed(double s) { m_speed = s; }
    // Units per second per component; initial when set before start, live afterwards.
    AnimatableValue velocity() const { return m_velocity; }
    void setVelocity(const AnimatableValue& v) { m_velocity = v; }
    // Re-targets a running spring: it goes on from its current value and velocity.
    void setToValue(const AnimatableValue& to) override;
    // A component at rest: within this of the target and slower than it per 1/60 s.
    void setRestThreshold(double t) { m_restThreshold = t; }

    // The mapping, exposed for tests and documentation.
    struct Parameters {
        double stiffness; // k, with mass 1: natural frequency sqrt(k)
        double damping;   // c
        double dampingRatio;
    };
    static Parameters springFor(double bounciness, double speed);

protected:
    explicit SpringAnimation(AnimatableProperty property) : Animation(property) {}
    void start(const AnimatableValue& value, double now) override;
    AnimatableValue step(double now, bool& ended) override;

private:
    double m_bounciness = kDefaultBounciness;
    double m_speed = kDefaultSpeed;
    AnimatableValue m_velocity;
    double m_restThreshold = 0.001;
    double m_lastTime = 0;
};

} // namespace platform::layers
