/*
 * Runs the dragged oval's springs and the per-frame link on a clock that moves only when a test
 * advances it. The spring tests animate a 22-point oval and watch how the menu bar icon's opacity
 * follows the oval's width, and when the completion is called. The link tests count calls of a
 * block and check that the calls end on a stop, on destruction and on a stop from inside the
 * block.
 */
#include "statusitem/DraggedViewAnimations.h"
#include "statusitem/LineLayerAnimation.h"
#include "statusitem/MenubarIconController.h"

#include "platform/layers/Animation.h"
#include "support/ManualClockFixture.h"

#include <memory>

using platform::graphics::Rect;
using platform::layers::Layer;
using platform::layers::LayerPtr;
using quillory::DraggedViewAnimations;
using quillory::LineLayerAnimation;
using quillory::MenubarIconController;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class DraggedViewAnimationsTest : public testsupport::ManualClockTest {
protected:
    DraggedViewAnimationsTest()
    {
        oval->setFrame(Rect(0, 0, 22, 22));
        animations = std::make_unique<DraggedViewAnimations>(*oval, icon);
    }
    double iconOpacity() { return icon.menuBarLayer().opacity(); }
    // The frame includes the layer's scale, so this is the size on screen: 11 at a scale of 0.5.
    double width() const { return oval->frame().width(); }
    // Steps frame by frame until `done` or a time limit; returns the frames taken.
    template <class F> int stepUntil(F done, int limit = 600)
    {
        int frames = 0;
        // The default limit is ten seconds of frames. It keeps an animation that never ends from
        // hanging the test, so callers check their condition again afterwards.
        while (!done() && frames < limit) {
            clock.advance(kFrame);
            ++frames;
        }
        return frames;
    }

    LayerPtr oval = Layer::make();
    MenubarIconController icon;
    // Built from oval and icon and declared after them, so it is destroyed before either.
    std::unique_ptr<DraggedViewAnimations> animations;
};

TEST_F(DraggedViewAnimationsTest, SpringInFadesTheIconWithTheOvalsSize)
{
    EXPECT_DOUBLE_EQ(animations->max(), 22);
    animations->animateDraggingView();
    // The first sample is taken one frame into the spring, when it has had a chance to set a size.
    clock.advance(kFrame);
    bool sawHidden = false, sawOvershoot = false;
    for (int i = 0; i < 300; ++i) {
        const double w = width();
        if (w <= 16) {
            sawHidden = true;
            EXPECT_LE(iconOpacity(), 0.0) << "width " << w;
        }
        if (w > 22.01)
            sawOvershoot = true;
        // Opacity runs in a straight line from 0 at width 16 to 1 at width 22: width 19 gives 0.5.
        // It is not clamped, so it is negative below 16 and above 1 during the overshoot.
        EXPECT_NEAR(iconOpacity(), (w - 16) / 6, 1e-5);
        clock.advance(kFrame);
    }
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawOvershoot) << "a bouncy spring goes past full size";
    // Exactly 1, not nearly: once the spring is removed the layer shows its own unanimated scale.
    EXPECT_DOUBLE_EQ(oval->scale().x, 1.0);
    EXPECT_FALSE(oval->animation(DraggedViewAnimations::kScaleUp)) << "the spring-in settles";
    EXPECT_NEAR(iconOpacity(), 1.0, 1e-6);
}

TEST_F(DraggedViewAnimationsTest, SpringOutEndsOnceAtItsFirstTouchOfZero)
{
    int calls = 0;
    double scaleAtCompletion = -1;
    animations->animateOutDraggingView([&] {
        ++calls;
        scaleAtCompletion = oval->scale().x;
    });
    stepUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_LE(scaleAtCompletion, 1e-9) << "ended on the frame it reached zero";
    // The spring may jump past zero between two frames, so a somewhat negative scale is accepted.
    EXPECT_GE(scaleAtCompletion, -0.5);
    EXPECT_FALSE(oval->animation(DraggedViewAnimations::kScaleDown));
    // Two more seconds, in which a spring that kept bouncing through zero would call again.
    clock.advance(2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_LE(iconOpacity(), 0.0);
}

TEST_F(DraggedViewAnimationsTest, SpringOutDuringSpringInWinsAndEndsOnce)
{
    animations->animateDraggingView();
    // Early enough that the spring-in is still running, which the next line makes sure of.
    clock.advance(0.1);
    ASSERT_TRUE(oval->animation(DraggedViewAnimations::kScaleUp));
    int calls = 0;
    animations->animateOutDraggingView([&] { ++calls; });
    // Both run; the later one is applied last, so the oval heads to zero.
    EXPECT_TRUE(oval->animation(DraggedViewAnimations::kScaleUp));
    stepUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_LE(oval->scale().x, 0.5);
}

TEST_F(DraggedViewAnimationsTest, SpringOutWithoutCompletionEndsTooAndFreshSpringInRestoresTheIcon)
{
    animations->animateOutDraggingView(nullptr);
    // With no completion to count, the end shows in the animation being gone from the layer.
    stepUntil([&] { return !oval->animation(DraggedViewAnimations::kScaleDown); });
    EXPECT_FALSE(oval->animation(DraggedViewAnimations::kScaleDown));
    animations->animateDraggingView();
    clock.advance(5.0);
    EXPECT_NEAR(iconOpacity(), 1.0, 1e-6);
}

class LineLayerAnimationTest : public testsupport::ManualClockTest {};

TEST_F(LineLayerAnimationTest, CallsTheBlockEachFrameAndNeverAfterAStop)
{
    int calls = 0;
    LineLayerAnimation link;
    link.stopDisplayLink(); // nothing runs: nothing happens
    link.startDisplayLinkWithBlock([&] { ++calls; });
    // The extra microsecond keeps rounding in the sum from dropping the tenth frame; the checks
    // still allow one call either way.
    clock.advance(kFrame * 10 + 1e-6);
    EXPECT_GE(calls, 9);
    EXPECT_LE(calls, 11);
    link.stopDisplayLink();
    const int atStop = calls;
    clock.advance(1.0);
    EXPECT_EQ(calls, atStop);
    EXPECT_FALSE(link.isRunning());
}

TEST_F(LineLayerAnimationTest, TwoInstancesRunApartAndDestructionStops)
{
    int a = 0, b = 0;
    auto first = std::make_unique<LineLayerAnimation>();
    LineLayerAnimation second;
    first->startDisplayLinkWithBlock([&] { ++a; });
    second.startDisplayLinkWithBlock([&] { ++b; });
    clock.advance(0.1);
    second.stopDisplayLink();
    const int bAtStop = b;
    clock.advance(0.1);
    // The first link has run for 0.2 s and the second for 0.1 s, so a must be ahead unless the
    // stop ended both.
    EXPECT_GT(a, bAtStop) << "stopping one link leaves the other running";
    EXPECT_EQ(b, bAtStop);
    // Destroyed while running, without a stop first; the block must not be called after that.
    first.reset();
    const int aAtDestruction = a;
    clock.advance(0.5);
    EXPECT_EQ(a, aAtDestruction);
}

TEST_F(LineLayerAnimationTest, BlockMayStopItsOwnLink)
{
    int calls = 0;
    LineLayerAnimation link;
    link.startDisplayLinkWithBlock([&] {
        ++calls;
        // The link is stopped in the middle of calling its block and must cope with that. The half
        // second holds some thirty frames, yet one call is expected.
        link.stopDisplayLink();
    });
    clock.advance(0.5);
    EXPECT_EQ(calls, 1);
}

} // namespace
