/*
 * Drives property animations, springs, transactions, frame clocks and timed animations on a manual
 * clock, so time moves only when a test advances it. An animation is set up, added to a layer
 * under a key, and then stepped by the shared AnimationEngine, which writes the layer's values and
 * calls back on frames, on reaching the target and on completion. Many tests change or destroy
 * animations inside those callbacks. The engine is shared between tests, so the fixture checks
 * that none is left running.
 */
#include "platform/layers/Animation.h"
#include "platform/layers/AnimationEngine.h"
#include "platform/foundation/MainQueue.h"
#include "platform/layers/FrameClock.h"
#include "platform/layers/Layer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/TimedAnimation.h"
#include "platform/layers/Transaction.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace platform::graphics;
using namespace platform::layers;

namespace {

class AnimationTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override
    {
        // The layer goes first, because its destruction stops its animations. One still counted
        // afterwards would run on into the next test.
        layer.reset();
        EXPECT_EQ(AnimationEngine::instance().runningCount(), 0u);
    }
    // The extra microsecond keeps the n-th frame from falling just past the end of the advance
    // through rounding.
    void frames(int n) { clock.advance(n * FrameClock::kInterval + 1e-6); }

    LayerPtr layer = Layer::make();
};

// Sets no starting value, so the fade runs from the opacity the layer has when it starts.
std::shared_ptr<BasicAnimation> fade(double to, double duration)
{
    auto a = BasicAnimation::make(AnimatableProperty::Opacity);
    a->setToValue(to);
    a->setDuration(duration);
    return a;
}

// y of the Bézier with controls (0.42, 0), (0.58, 1) at x, by dense sampling of its parameter.
double easeInEaseOutBySampling(double x)
{
    double best = 0, bestErr = 1e9;
    // Tries 200001 parameter values and keeps the y whose x is nearest. It is slow, but
    // independent of how valueAt solves the curve.
    for (int i = 0; i <= 200000; ++i) {
        const double t = i / 200000.0, u = 1 - t;
        // The end points are (0, 0) and (1, 1), so the first term of the Bézier sum vanishes and
        // the last is t * t * t.
        const double bx = 3 * u * u * t * 0.42 + 3 * u * t * t * 0.58 + t * t * t;
        if (std::fabs(bx - x) < bestErr) {
            bestErr = std::fabs(bx - x);
            best = 3 * u * t * t + t * t * t;
        }
    }
    return best;
}

} // namespace

TEST(TimingFunction, EaseInEaseOutIsTheCubicBezier)
{
    const TimingFunction f = TimingFunction::easeInEaseOut();
    EXPECT_EQ(f.valueAt(0), 0);
    EXPECT_EQ(f.valueAt(1), 1);
    // The curve is symmetric: at t = 0.5, x is 0.375 * 0.42 + 0.375 * 0.58 + 0.125 = 0.5, and y is
    // 0.375 + 0.125 = 0.5.
    EXPECT_NEAR(f.valueAt(0.5), 0.5, 1e-9);
    for (double x : {0.1, 0.25, 0.4, 0.75, 0.9})
        EXPECT_NEAR(f.valueAt(x), easeInEaseOutBySampling(x), 1e-4) << x;
    EXPECT_LT(f.valueAt(0.25), 0.25); // slow start
    EXPECT_EQ(TimingFunction::linear().valueAt(0.3), 0.3);
}

TEST_F(AnimationTest, BasicAnimationWritesTheModelAndEndsOnTheTarget)
{
    layer->setOpacity(0);
    auto a = fade(1, 0.5);
    a->setTimingFunction(TimingFunction::easeInEaseOut());
    std::vector<bool> done;
    a->setCompletion([&](Animation&, bool finished) { done.push_back(finished); });
    layer->addAnimation(a, QStringLiteral("fade"));
    EXPECT_EQ(layer->animation(QStringLiteral("fade")), a);
    clock.advance(0.25);
    // Half the duration gives half the fade on this curve. The margin leaves room for the time of
    // the last frame.
    EXPECT_NEAR(layer->opacity(), 0.5, 0.05);
    // 0.55 s in total, past the end at 0.5 s, so the value must be exactly the target.
    clock.advance(0.3);
    EXPECT_EQ(layer->opacity(), 1.0);
    // Comparing the whole list shows that the completion ran once, and with true.
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(layer->animation(QStringLiteral("fade")), nullptr);
}

TEST_F(AnimationTest, ReplacedAnimationStartsFromTheCurrentValue)
{
    auto shape = ShapeLayer::make();
    shape->setStrokeEnd(0);
    auto grow = BasicAnimation::make(AnimatableProperty::StrokeEnd);
    grow->setToValue(1.0);
    grow->setDuration(1.0);
    std::vector<bool> firstDone;
    grow->setCompletion([&](Animation&, bool finished) { firstDone.push_back(finished); });
    shape->addAnimation(grow, QStringLiteral("strokeEnd"));
    clock.advance(0.5);
    // Kept as the reference for the replacement, which has no starting value of its own.
    const double midway = shape->strokeEnd();
    EXPECT_NEAR(midway, 0.5, 0.03);

    auto shrink = BasicAnimation::make(AnimatableProperty::StrokeEnd);
    shrink->setToValue(0.0);
    shrink->setDuration(1.0);
    shape->addAnimation(shrink, QStringLiteral("strokeEnd"));
    // The old animation is completed with false inside addAnimation, before another frame has run.
    EXPECT_EQ(firstDone, std::vector<bool>{false});
    EXPECT_EQ(shape->animation(QStringLiteral("strokeEnd")), shrink);
    frames(1);
    // Going down from where the first one was, not from its own end or the far end.
    EXPECT_LE(shape->strokeEnd(), midway);
    // One frame of a one-second run moves about a sixtieth of the way. A start from 0 would fall
    // below this bound, and a start from 1 would break the one above.
    EXPECT_GT(shape->strokeEnd(), midway - 0.05);
    clock.advance(1.0);
    EXPECT_EQ(shape->strokeEnd(), 0.0);
}

TEST_F(AnimationTest, ReplacedAnimationsCompletionSeesTheNewOneUnderItsKey)
{
    // What the replaced animation's completion does under the same key acts on the
    // replacement: one animation per key, whatever the callback does.
    enum class InCompletion { AddAnother, RemoveTheKey };
    for (const InCompletion action : {InCompletion::AddAnother, InCompletion::RemoveTheKey}) {
        SCOPED_TRACE(int(action));
        auto target = Layer::make();
        const QString key = QStringLiteral("fade");
        std::shared_ptr<Animation> third = fade(0.25, 1);
        auto first = fade(0.5, 1);
        // Runs inside the second addAnimation call, when the key already belongs to the second
        // animation. The add or remove here therefore cancels that one.
        first->setCompletion([&](Animation&, bool finished) {
            EXPECT_FALSE(finished);
            if (action == InCompletion::AddAnother)
                target->addAnimation(third, key);
            else
                target->removeAnimation(key);
        });
        target->addAnimation(first, key);
        frames(2);
        std::vector<bool> secondDone;
        auto second = fade(0, 1);
        second->setCompletion([&](Animation&, bool finished) { secondDone.push_back(finished); });
        target->addAnimation(second, key);

        // The second animation is already over when its own addAnimation returns: the callback of
        // the first replaced or removed it.
        EXPECT_EQ(secondDone, std::vector<bool>{false});
        EXPECT_FALSE(second->isRunning());
        if (action == InCompletion::AddAnother) {
            EXPECT_EQ(target->animationKeys(), std::vector<QString>{key});
            EXPECT_EQ(target->animation(key), third);
            // Counts in the engine as well as under the key, so an animation that lost its key but
            // kept running would be noticed.
            EXPECT_EQ(AnimationEngine::instance().runningCount(), 1u);
            clock.advance(1.1);
            EXPECT_EQ(target->opacity(), 0.25);
        } else {
            EXPECT_TRUE(target->animationKeys().empty());
            EXPECT_EQ(AnimationEngine::instance().runningCount(), 0u);
        }
        // Destroys the layer while the locals that the callbacks captured by reference still
        // exist.
        target.reset();
    }
}

TEST_F(AnimationTest, SpringReportsReachingTheTargetBeforeItSettles)
{
    layer->setScale(0, 0);
    auto spring = SpringAnimation::make(AnimatableProperty::Scale);
    spring->setToValue(Point(1, 1));
    spring->setBounciness(12);
    spring->setSpeed(12);
    // Negative times mean that the callback has not run yet. The loop below uses settledAt in that
    // way to know when to stop.
    double reachedAt = -1, settledAt = -1, valueAtReach = 0;
    int reachedCount = 0;
    spring->setReachedTarget([&](Animation& a) {
        ++reachedCount;
        reachedAt = clock.monotonic();
        valueAtReach = a.currentValue()[0];
    });
    spring->setCompletion([&](Animation&, bool finished) {
        EXPECT_TRUE(finished);
        settledAt = clock.monotonic();
    });
    layer->addAnimation(spring, QStringLiteral("scaleUp"));
    double peak = 0;
    // The limit of 600 frames, 10 s, ends the loop even if the spring never settles. The
    // assertions after it then fail.
    for (int i = 0; i < 600 && settledAt < 0; ++i) {
        frames(1);
        peak = std::max(peak, layer->scale().x);
    }
    ASSERT_GT(reachedAt, 0);
    ASSERT_GT(settledAt, 0);
    // The gap of 0.2 s tells the two events apart: the target is first met while the spring still
    // swings.
    EXPECT_LT(reachedAt, settledAt - 0.2);
    EXPECT_EQ(reachedCount, 1);
    EXPECT_GE(valueAtReach, 1.0); // the first frame at or past the target
    EXPECT_GT(peak, 1.05);        // bounciness 12 overshoots
    EXPECT_EQ(layer->scale(), Point(1, 1)); // snapped exactly at rest
}

TEST_F(AnimationTest, SpringRemovedInItsOwnCallbackIsGone)
{
    layer->setScale(1, 1);
    auto down = SpringAnimation::make(AnimatableProperty::Scale);
    down->setToValue(Point(0, 0));
    down->setBounciness(12);
    std::vector<bool> completions;
    int frameCalls = 0;
    down->setCompletion([&](Animation&, bool finished) { completions.push_back(finished); });
    down->setAppliedFrame([&](Animation&) { ++frameCalls; });
    // The pointer comparison makes sure that the animation under the key is this one before it is
    // removed.
    down->setReachedTarget([&](Animation& a) {
        // As the drag oval does: remove the scale-down spring the first time it reaches zero.
        if (layer->animation(QStringLiteral("scaleDown")).get() == &a)
            layer->removeAnimation(QStringLiteral("scaleDown"));
    });
    layer->addAnimation(down, QStringLiteral("scaleDown"));
    // With the local pointer gone, removal by the callback drops the layer's reference while the
    // spring is still being stepped. It has to stay alive until that step is over.
    down.reset(); // only the layer holds it now
    clock.advance(3);
    EXPECT_EQ(layer->animation(QStringLiteral("scaleDown")), nullptr);
    // Removal counts as not finished, and the completion must not come a second time from the step
    // in progress.
    EXPECT_EQ(completions, std::vector<bool>{false});
    const double stopped = layer->scale().x;
    EXPECT_LE(stopped, 0.0);  // reached or just crossed zero
    EXPECT_GT(stopped, -0.2);
    // A further second with no new frame calls shows that the engine has let go of the spring, not
    // merely that its value is at rest.
    const int before = frameCalls;
    clock.advance(1);
    EXPECT_EQ(frameCalls, before);
    EXPECT_EQ(layer->scale().x, stopped); // nothing writes it any more
}

TEST_F(AnimationTest, CallbacksMayAddAndRemoveAnimations)
{
    auto first = fade(0.5, 0.1);
    auto other = Layer::make();
    // Adds to one layer and clears another while the engine is in the middle of a frame, so its
    // list of running animations changes under it.
    first->setCompletion([&](Animation&, bool) {
        // Chain: start the next one from inside the completion, and drop another.
        layer->addAnimation(fade(0, 0.1), QStringLiteral("fade"));
        other->removeAllAnimations();
    });
    other->addAnimation(fade(0, 10), QStringLiteral("long"));
    layer->addAnimation(first, QStringLiteral("fade"));
    // Covers both fades in the chain, 0.1 s each. The final opacity of 0 can come only from the
    // second.
    clock.advance(0.5);
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_TRUE(other->animationKeys().empty());
}

TEST_F(AnimationTest, SpringsRetargetAndKeepVelocity)
{
    layer->setTranslation({0, 0});
    auto s = SpringAnimation::make(AnimatableProperty::Translation);
    s->setToValue(Point(100, 0));
    s->setSpeed(16);
    s->setBounciness(8);
    layer->addAnimation(s, QStringLiteral("move"));
    // Ten frames bring the spring up to speed without letting it settle.
    frames(10);
    const double x = layer->translation().x;
    EXPECT_GT(s->velocity()[0], 0);
    // Changes the target of the running spring. Position and velocity carry over, so the next
    // frame still moves away from the new target.
    s->setToValue(Point(0, 0));
    frames(1);
    EXPECT_GT(layer->translation().x, x); // still moving on by its momentum
    clock.advance(3);
    EXPECT_EQ(layer->translation(), Point(0, 0));
    EXPECT_EQ(layer->animation(QStringLiteral("move")), nullptr);
}

TEST_F(AnimationTest, SpringMappingIsMonotonic)
{
    const auto soft = SpringAnimation::springFor(18, 6);
    const auto stiff = SpringAnimation::springFor(4, 16);
    // More bounce means less damping and more speed means a stiffer spring, so both comparisons
    // point the same way for this pair.
    EXPECT_LT(soft.dampingRatio, stiff.dampingRatio);
    EXPECT_LT(soft.stiffness, stiff.stiffness);
    // No bounciness gives a damping ratio of 1, the critical value without overshoot.
    EXPECT_DOUBLE_EQ(SpringAnimation::springFor(0, 12).dampingRatio, 1.0);
    // Values above 20 give the same damping ratio as 20.
    EXPECT_EQ(SpringAnimation::springFor(50, 12).dampingRatio, SpringAnimation::springFor(20, 12).dampingRatio);
}

TEST_F(AnimationTest, PastBeginTimesStartTogetherAndDelaysWait)
{
    auto a = fade(0, 0.5);
    a->setBeginTime(0.5); // an instant long gone on the media clock
    auto b = SpringAnimation::make(AnimatableProperty::Scale);
    b->setToValue(Point(2, 2));
    b->setBeginDelay(1.0);
    layer->addAnimation(a, QStringLiteral("fade"));
    layer->addAnimation(b, QStringLiteral("scale"));
    frames(3);
    // The begin time in the past does not hold the fade back, while the spring with a delay of 1 s
    // has not moved after three frames.
    EXPECT_LT(layer->opacity(), 1);
    EXPECT_EQ(layer->scale(), Point(1, 1));
    // About 1.15 s since the start, just past the delay.
    clock.advance(1.1);
    EXPECT_GT(layer->scale().x, 1);
    clock.advance(3);
}

TEST_F(AnimationTest, LayerAnimationsChangeOnlyThePresentation)
{
    layer->setBackgroundColor(Color::white());
    auto flash = BasicAnimation::make(AnimatableProperty::BackgroundColor);
    flash->setToValue(Color::rgb(0, 0, 1));
    flash->setDuration(0.15);
    flash->setRepeatCount(4);
    flash->setAutoreverses(true);
    flash->setBeginDelay(2.0);
    int transactionDone = 0;
    Transaction::begin();
    // Has to be set between begin and commit. It then waits for the animations added within the
    // transaction.
    Transaction::setCompletion([&] { ++transactionDone; });
    layer->addLayerAnimation(flash, QStringLiteral("flash"));
    layer->addAnimation(fade(0.5, 0.1), QStringLiteral("flash")); // separate key space
    Transaction::commit();
    // Stops 1 ms before the first peak, as the autoreversing flash turns back 0.15 s after its
    // delay.
    clock.advance(2.0 + 0.15 - 1e-3);
    EXPECT_EQ(layer->backgroundColor(), Color::white());
    EXPECT_GT(layer->presentation().backgroundColor->blue(), 0.8); // near the selection colour
    // Red is the telling channel: it falls from 1 to nearly 0, while blue is 1 in white and in the
    // target alike.
    EXPECT_LT(layer->presentation().backgroundColor->red(), 0.2);
    EXPECT_EQ(layer->opacity(), 0.5);
    // The fade is long over, but the flash still runs, so the transaction is not complete.
    EXPECT_EQ(transactionDone, 0);

    layer->removeAllLayerAnimations();
    EXPECT_EQ(layer->presentation().backgroundColor, Color::white());
    // Removing the last animation only posts the completion. It runs with the posted tasks.
    clock.runPosted();
    EXPECT_EQ(transactionDone, 1);
}

TEST_F(AnimationTest, TransactionWithoutAnimationsCompletesOnTheNextTurn)
{
    int done = 0;
    {
        // Commits when the block ends, which is why the count is read after the brace.
        Transaction::Scope scope;
        Transaction::setDisableActions(true);
        EXPECT_TRUE(Transaction::disableActions());
        Transaction::setCompletion([&] { ++done; });
        layer->setOpacity(0.5); // applies at once: no implicit animation
        EXPECT_EQ(layer->opacity(), 0.5);
        EXPECT_EQ(layer->animationKeys().size(), 0u);
    }
    // Even without animations the completion is not called from within the commit.
    EXPECT_EQ(done, 0);
    clock.runPosted();
    EXPECT_EQ(done, 1);
    // A second turn shows that the completion was posted once and is not repeated.
    clock.runPosted();
    EXPECT_EQ(done, 1);
}

TEST_F(AnimationTest, DestroyingAnAnimatedLayerStopsItsAnimations)
{
    bool called = false;
    auto a = fade(0, 1);
    a->setCompletion([&](Animation&, bool) { called = true; });
    layer->addAnimation(a, QStringLiteral("fade"));
    frames(2);
    layer.reset();
    clock.advance(2);
    // The destroyed layer stops its animation without calling the completion. The test's own
    // pointer keeps the animation alive so that it can still be asked.
    EXPECT_FALSE(called);
    EXPECT_FALSE(a->isRunning());
}

TEST_F(AnimationTest, FrameClockNeverCallsAfterStop)
{
    FrameClock fc;
    int calls = 0;
    fc.start([&](double) {
        if (++calls == 3)
            fc.stop();
    });
    // One second holds about 60 frames, so the count would run far past 3 if stop() inside the
    // callback did not take effect.
    clock.advance(1);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(fc.isRunning());

    int second = 0;
    auto owned = std::make_unique<FrameClock>();
    // The count comes before the reset because the reset destroys the clock, and with it possibly
    // this very callback. Nothing captured is used afterwards.
    owned->start([&](double) { ++second; owned.reset(); }); // destroyed in its own callback
    clock.advance(1);
    EXPECT_EQ(second, 1);
}

// A running frame clock carried over to a new test's clock, made at the freed clock's
// address, schedules its frames there.
TEST(FrameClockEpochs, ARunningFrameClockMovesToANewClockAtTheOldAddress)
{
    FrameClock frames;
    int calls = 0;
    // An optional keeps its value in its own storage, so a second emplace puts the new clock at
    // the address of the old one.
    std::optional<platform::foundation::ManualClock> slot;
    slot.emplace();
    const void* first = &*slot;
    {
        platform::foundation::ScopedClock scope(*slot);
        // Left running on purpose when the scope ends: the frame clock still counts as started on
        // a clock that is about to be destroyed.
        frames.start([&](double) { ++calls; });
    }
    slot.reset();
    slot.emplace();
    // The case depends on equal addresses: a frame clock that compared pointers alone would take
    // the new clock for the old one.
    ASSERT_EQ(static_cast<const void*>(&*slot), first);
    platform::foundation::ScopedClock scope(*slot);
    // A second start on a running frame clock must schedule on the new clock. Otherwise the three
    // intervals below would bring no calls.
    frames.start([&](double) { ++calls; });
    slot->advance(3 * FrameClock::kInterval + 1e-6);
    EXPECT_EQ(calls, 3);
    frames.stop();
    // stop() also withdraws the frame that was already scheduled.
    EXPECT_EQ(slot->pendingTaskCount(), 0u);
}

TEST_F(AnimationTest, TimedAnimationRisesOnTheFrameClockToExactlyOne)
{
    TimedAnimation timed; // 1.5 s, 60 fps
    std::vector<float> progress;
    int ends = 0;
    timed.setProgressHandler([&](float linear) { progress.push_back(linear); });
    timed.setEndHandler([&] {
        ++ends;
        EXPECT_EQ(progress.back(), 1.0f); // the end follows the last frame
    });
    timed.start();
    EXPECT_TRUE(timed.isAnimating());
    // 45 of the 90 frames, half of 1.5 s.
    frames(45);
    EXPECT_NEAR(progress.back(), 0.5f, 0.02f);
    EXPECT_EQ(ends, 0);
    clock.advance(2);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    // Exactly one report of 1.0 means that the end is neither missed nor repeated.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0f), 1);
    EXPECT_NEAR(double(progress.size()), 90, 2);
    // adjacent_find looks for a neighbour pair that is equal or falling. Finding none proves that
    // the progress rises strictly.
    EXPECT_TRUE(std::adjacent_find(progress.begin(), progress.end(), std::greater_equal<float>()) == progress.end());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(timed.isAnimating());
    EXPECT_EQ(timed.currentValue(), 1.0);
}

TEST_F(AnimationTest, TimedAnimationAtAQuarterOfTheFrameRateSkipsFrames)
{
    TimedAnimation timed(1.0, TimingFunction::linear());
    timed.setFrameRate(15);
    int calls = 0;
    timed.setProgressHandler([&](float) { ++calls; });
    timed.start();
    clock.advance(1.5);
    // One second at 15 frames per second. The time after the end adds no calls, and the margin of
    // one allows for rounding at either end.
    EXPECT_NEAR(calls, 15, 1);
}

TEST_F(AnimationTest, TimedAnimationStoppedOrReleasedInItsCallbacksCallsNothingMore)
{
    {
        TimedAnimation timed(0.5);
        int calls = 0, ends = 0;
        timed.setProgressHandler([&](float) {
            // Stopping from the third progress call ends the run early, so the end handler is not
            // called.
            if (++calls == 3)
                timed.stop();
        });
        timed.setEndHandler([&] { ++ends; });
        timed.start();
        clock.advance(1);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(ends, 0);
        EXPECT_FALSE(timed.isAnimating());
    }
    // Released from the end callback, at once and deferred: neither touches it afterwards.
    auto owned = std::make_unique<TimedAnimation>(0.2);
    // Destroys the animation, and the handler it holds, while that handler is running.
    owned->setEndHandler([&] { owned.reset(); });
    owned->start();
    clock.advance(1);
    EXPECT_EQ(owned, nullptr);
    auto deferred = std::make_unique<TimedAnimation>(0.2);
    bool ended = false;
    deferred->setEndHandler([&] {
        ended = true;
        // The move empties the pointer at once, but the animation itself lives until the posted
        // task runs, after the handler has returned.
        platform::foundation::deleteLater(std::move(deferred));
    });
    deferred->start();
    clock.advance(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(deferred, nullptr);
    // The deferred deletion has run within the advance, and neither animation has left a frame
    // scheduled.
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}
