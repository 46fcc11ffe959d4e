/*
 * Drives a check box inside a window on a manual clock and checks its layout, drawn pixels,
 * animation values, input handling and accessibility value. The fixture builds the window and box;
 * a test then changes the state by a setter or an input event, advances the clock, and reads the
 * box's layers either midway or at rest. Tick mode and cross mode animate separate layers, so
 * several tests check that one mode leaves nothing behind in the other. The layout direction lives
 * in the shared application object, which is why it is set before the box is made and put back
 * afterwards.
 */
#include "toolkit/QLRCheckBoxButton.h"

#include "platform/foundation/SystemLog.h"
#include "platform/layers/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/ManualClockFixture.h"
#include "toolkit/LayoutAnchor.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::Constraint;
using platform::ui::KeyEvent;
using platform::ui::LayoutDirection;
using platform::ui::MouseEvent;
using platform::ui::View;
using platform::ui::Window;

namespace {

// A box in a window, pinned at the container's leading edge.
class CheckBoxTest : public testsupport::ManualClockTest {
protected:
    // The default argument lets the test framework construct the plain fixture without parameters,
    // while the right-to-left fixture passes its own direction.
    explicit CheckBoxTest(LayoutDirection direction = LayoutDirection::LeftToRight)
    {
        platform::ui::Application::shared().setUserInterfaceLayoutDirection(direction);
        auto container = std::make_unique<View>(Rect(0, 0, 120, 24));
        // addSubview hands back a reference to the view it now owns. The raw pointer stays valid
        // when the container is moved into the window, since only the owning pointer moves and not
        // the view.
        box = &container->addSubview(std::make_unique<QLRCheckBoxButton>());
        box->setTitle("Sync");
        // Records the state as the action sees it, so a test can tell whether the toggle came
        // before or after the action ran.
        box->setAction([this](platform::ui::Button&) {
            ++actions;
            checkedSeenByAction = box->isChecked();
        });
        const Anchors outer{container.get()};
        const Anchors inner{box};
        Constraint::activate({inner.leading().constraintEqualTo(outer.leading(), 2),
                              inner.centerY().constraintEqualTo(outer.centerY())});
        // Taken before the move below, after which container is empty.
        content = container.get();
        window.setContentView(std::move(container));
        // Brings the layout up to date, so that boxRect() gives real coordinates from the first
        // line of a test.
        window.displayIfNeeded();
    }
    // Puts the shared direction back, or tests that run after a right-to-left one would inherit
    // it.
    ~CheckBoxTest() override { platform::ui::Application::shared().setUserInterfaceLayoutDirection(LayoutDirection::LeftToRight); }

    // The box's rectangle in the container (y-up).
    Rect boxRect() const { return box->checkboxView().convertRectToView(box->checkboxView().bounds(), content); }

    // Red channel of the pixel at box coordinates (bx, by), rendered at 4 pixels per point.
    int redAt(double bx, double by)
    {
        // The 120 × 24 point container becomes a 480 × 96 pixel image. Rows count from the top
        // while box coordinates are y-up, so y is subtracted from the height: with the box's lower
        // edge at 4, the point (1.5, 12.5) falls in row 96 - 16.5 × 4 = 30.
        const QImage image = content->renderToImage(4.0);
        const Rect r = boxRect();
        const int x = int((r.x() + bx) * 4);
        const int y = int(image.height() - (r.y() + by) * 4);
        return image.pixelColor(x, y).red();
    }

    void press()
    {
        MouseEvent event;
        event.type = MouseEvent::Type::LeftMouseDown;
        // Container coordinates serve as window coordinates here because the container is the
        // content view and fills the borderless window from its origin. The same event object is
        // reused for the release, so both halves of the click share position and click count.
        event.locationInWindow = boxRect().center();
        event.clickCount = 1;
        window.sendMouseEvent(event);
        event.type = MouseEvent::Type::LeftMouseUp;
        window.sendMouseEvent(event);
    }

    // The window owns the container and the container owns the box; content and box are plain
    // pointers into that tree and are valid while it stands.
    Window window{Rect(0, 0, 120, 24), platform::ui::WindowStyle::borderless};
    View* content = nullptr;
    QLRCheckBoxButton* box = nullptr;
    int actions = 0;
    bool checkedSeenByAction = false;
};

// The direction goes through the base constructor because it must be in force when the box is
// created; setting it in the test body would be too late.
class RightToLeftCheckBoxTest : public CheckBoxTest {
protected:
    RightToLeftCheckBoxTest() : CheckBoxTest(LayoutDirection::RightToLeft) {}
};

// Seconds to advance so that the animations checked afterwards have finished; the reversal test
// allows two of these for its overlapping springs.
constexpr double settled = 1.0;
// Points of the box (14 × 14, y-up): a corner away from the tick, a point on the tick's
// long stroke, and one near the tick's far end.
const Point corner{1.5, 12.5};
const Point tickMiddle{8, 7.25};
const Point tickEnd{10.4, 9.45};

} // namespace

TEST_F(CheckBoxTest, BoxSitsAtTheLeadingEdgeCentredOnePointLow)
{
    const Rect r = boxRect();
    EXPECT_EQ(r.size, platform::graphics::Size(14, 14));
    EXPECT_DOUBLE_EQ(r.x(), 2);
    // In y-up coordinates one point less is one point lower.
    EXPECT_DOUBLE_EQ(r.midY(), box->frame().midY() - 1);
    EXPECT_EQ(box->checkboxView().identifier(), "checkboxView");
    EXPECT_EQ(box->checkboxView().layer().sublayers().size(), 6u);
}

// The red channel tells the filled box (below 80) from white (above 230). White at the tick's
// middle may be the cover or the tick, so the corner is read as well: white there means unchecked,
// dark means checked.
TEST_F(CheckBoxTest, TickIsDrawnInAndTakenAwayByPixels)
{
    EXPECT_GT(redAt(corner.x, corner.y), 240) << "unchecked: the white cover fills the box";
    EXPECT_GT(redAt(tickMiddle.x, tickMiddle.y), 240);

    box->setIsChecked(true);
    clock.advance(0.25);
    EXPECT_LT(box->checkMarkLayer().strokeStart(), 0.26) << "the first tick grows from its corner outwards";
    EXPECT_GT(box->checkMarkLayer().strokeEnd(), 0.26);
    const int midCorner = redAt(corner.x, corner.y);
    const int midEnd = redAt(tickEnd.x, tickEnd.y);
    EXPECT_LT(midCorner, 80) << "mid-animation the shrinking cover has left the corner";
    EXPECT_GT(midEnd, 100) << "the half-faded cover still lies over the tick's end";
    EXPECT_LT(midEnd, 230) << "the tick has not reached its end yet";

    clock.advance(settled);
    EXPECT_LT(redAt(corner.x, corner.y), 80) << "checked: the filled box shows";
    EXPECT_GT(redAt(tickMiddle.x, tickMiddle.y), 230) << "the white tick is drawn";
    EXPECT_GT(redAt(tickEnd.x, tickEnd.y), 230);
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeStart(), 0.0);
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeEnd(), 1.0);

    box->setIsChecked(false);
    clock.advance(settled);
    EXPECT_GT(redAt(corner.x, corner.y), 240);
    // At rest the start lies beyond the end, so the two values bound no stretch of the tick to
    // draw.
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeStart(), 0.74);
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeEnd(), 0.26);
}

TEST_F(CheckBoxTest, QuickSecondPressReversesFromTheCurrentValue)
{
    box->setIsChecked(true);
    clock.advance(0.25);
    const double scaleMidway = box->circularBackgroundLayer().scale().x;
    // The bounds keep the midway scale at least 0.1 away from both 0 and 1. A restart from either
    // end would therefore miss the 0.05 tolerance used one frame later.
    ASSERT_GT(scaleMidway, 0.1);
    ASSERT_LT(scaleMidway, 0.9);
    box->setIsChecked(false);
    clock.advance(1.0 / 60);
    EXPECT_NEAR(box->circularBackgroundLayer().scale().x, scaleMidway, 0.05) << "no jump back to the start";
}

// With the flag set, the box toggles itself before the action runs; with it clear, the action runs
// and the state stays as it was. Both ways are tried by mouse, keyboard and accessibility, and
// each must run the action once.
TEST_F(CheckBoxTest, EveryActivationTogglesOnceThenClicks)
{
    struct Case { const char* how; bool regardless; };
    const Case cases[] = {{"mouse", true}, {"space", true}, {"accessibility", true},
                          {"mouse", false}, {"space", false}, {"accessibility", false}};
    for (const Case& c : cases) {
        // The six cases share one box, so state, flag and counter are set afresh each time.
        box->setIsChecked(false);
        box->setCheckRegardlessWhetherSuccessfulOrNot(c.regardless);
        actions = 0;
        // A std::string compares by content; comparing the character pointers would compare
        // addresses.
        const std::string how = c.how;
        if (how == "mouse") {
            press();
        } else if (how == "space") {
            // Key events go to the first responder, so without this the space bar would not reach
            // the box.
            ASSERT_TRUE(window.makeFirstResponder(box));
            KeyEvent space;
            space.type = KeyEvent::Type::KeyDown;
            space.key = platform::ui::Key::Space;
            space.characters = " ";
            window.sendKeyEvent(space);
        } else {
            EXPECT_TRUE(box->accessibilityPerformPress());
        }
        EXPECT_EQ(actions, 1) << how << " " << c.regardless;
        // The box started unchecked, so a double toggle would end at false again and fail the
        // cases with the flag set.
        EXPECT_EQ(box->isChecked(), c.regardless) << how << " " << c.regardless;
        EXPECT_EQ(checkedSeenByAction, c.regardless) << how << ": the action sees the new state";
        EXPECT_EQ(box->accessibilityValue().toInt(), c.regardless ? 1 : 0) << how;
    }
}

TEST_F(CheckBoxTest, CrossModeSpringsStopAtZeroWhenScalingDown)
{
    box->setCrossMode(true);
    box->setIsChecked(true);
    // The accessibility value has three states: 0 for empty, 1 for ticked, 2 for crossed. It
    // changes with the state itself, before the clock moves.
    EXPECT_EQ(box->accessibilityValue().toInt(), 2);
    EXPECT_TRUE(box->isCrossed());
    clock.advance(settled);
    EXPECT_DOUBLE_EQ(box->crossMarkLayer().opacity(), 1.0);
    EXPECT_DOUBLE_EQ(box->crossMarkBackgroundLayer().scale().x, 1.0) << "a new box only fades in";
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeEnd(), 0.26) << "check-mark layers untouched";

    box->setIsChecked(false);
    EXPECT_EQ(box->accessibilityValue().toInt(), 0);
    ASSERT_TRUE(box->crossMarkLayer().animation(box->scaleDown));
    clock.advance(settled);
    EXPECT_FALSE(box->crossMarkLayer().animation(box->scaleDown)) << "removed when it first reached zero";
    EXPECT_FALSE(box->crossMarkBackgroundLayer().animation(box->scaleDown));
    // The spring is taken off on first reaching zero instead of being left to come to rest, so the
    // final scale is only checked to be near zero.
    EXPECT_NEAR(box->crossMarkLayer().scale().x, 0.0, 0.2);

    // Crossing again springs from zero past full size.
    box->setIsChecked(true);
    double largest = 0;
    // The overshoot is brief, so the scale is sampled at each of 120 frames, two seconds in all. A
    // single two-second step would show just the resting value of 1.
    for (int frame = 0; frame < 120; ++frame) {
        clock.advance(1.0 / 60);
        largest = std::max(largest, box->crossMarkLayer().scale().x);
    }
    EXPECT_GT(largest, 1.0) << "overshoot";
    EXPECT_NEAR(box->crossMarkLayer().scale().x, 1.0, 1e-6);
}

TEST_F(CheckBoxTest, CrossModeReversalRunsBothSpringsAndReplacesTheFade)
{
    box->setCrossMode(true);
    box->setIsChecked(true);
    clock.advance(settled);
    box->setIsChecked(false);
    clock.advance(1.0 / 60);
    box->setIsChecked(true);
    auto& cross = box->crossMarkLayer();
    EXPECT_TRUE(cross.animation(box->scaleDown)) << "the earlier spring keeps running beside the new one";
    EXPECT_TRUE(cross.animation(box->scaleUp));
    // Separate keys for fading in and out would give four entries here, with two fades pulling at
    // the same opacity.
    EXPECT_EQ(cross.animationKeys().size(), 3u) << "two springs and one fade: the fades share a key";
    clock.advance(2 * settled);
    EXPECT_FALSE(cross.animation(box->scaleDown));
    EXPECT_NEAR(cross.scale().x, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(cross.opacity(), 1.0);
}

TEST_F(CheckBoxTest, DestroyedBoxIsNotReachedByItsSprings)
{
    box->setCrossMode(true);
    box->setIsChecked(true);
    // The cross must be at rest before the layer is kept, so that the springs started next are the
    // ones that outlive the box.
    clock.advance(settled);
    // Someone else keeps the layer alive; its springs must not call back into the box.
    auto keptLayer = box->crossMarkLayer().shared();
    box->setIsChecked(false);
    // Removal returns ownership, so resetting the result destroys the box while its springs still
    // run. From here on box dangles and must not be used; the test goes on through keptLayer
    // alone.
    auto removed = box->removeFromSuperview();
    removed.reset();
    clock.advance(settled);
    EXPECT_TRUE(keptLayer->animationKeys().empty());
}

TEST_F(RightToLeftCheckBoxTest, BoxSitsAtTheRightAndTheCentreRuleWins)
{
    const auto bottom = std::find_if(box->constraints().begin(), box->constraints().end(), [&](const auto& c) {
        return c->isActive() && c->firstItem() == &box->checkboxView() && c->firstAttribute() == platform::ui::LayoutAttribute::Bottom;
    });
    ASSERT_NE(bottom, box->constraints().end());
    // One below the 1000 of a required rule, so the layout may break it without reporting a
    // conflict.
    EXPECT_DOUBLE_EQ((*bottom)->priority(), 999);

    // A layout that fixes the button taller than the box: the two vertical rules disagree,
    // and the bottom one gives way without a required conflict.
    QStringList log;
    // The sink writes into the local log, so the earlier sink is put back as soon as the layout
    // has run.
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& line) { log << line; });
    box->setFont(platform::graphics::Font::system(20));
    Anchors{box}.height().constraintEqualToConstant(22)->setActive(true);
    content->layoutSubtreeIfNeeded();
    platform::foundation::SystemLog::setSink(previous);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    ASSERT_DOUBLE_EQ(box->frame().height(), 22);

    const Rect r = boxRect();
    EXPECT_DOUBLE_EQ(r.maxX(), box->frame().maxX()) << "leading is the right-hand edge";
    // In a button 22 points high the middle is at 11, so the 14 point box is centred at 10 and
    // spans 3 to 17. Its lower edge is thus 3 points above the button's, which is what the next
    // check sees.
    EXPECT_DOUBLE_EQ(r.midY(), box->frame().midY() - 1) << "centred one point low, as left to right";
    EXPECT_GT(r.minY(), box->frame().minY()) << "the bottom rule gave way";
    EXPECT_EQ(box->alignment(), platform::ui::TextAlignment::Right);
    EXPECT_EQ(box->imagePosition(), platform::ui::ImagePosition::ImageRight);
}

// A refusal reaching a ticked box, and a success reaching a crossed one: the mark of the
// mode left behind does not stay.
TEST_F(CheckBoxTest, ChangingTheModeTakesAwayTheOtherModesMark)
{
    box->setIsChecked(true);
    clock.advance(settled);
    ASSERT_GT(redAt(tickMiddle.x, tickMiddle.y), 230);
    box->setCrossMode(true);
    // The box was ticked, so this unchecks it after the mode has changed. The tick has to go even
    // though the box is now in cross mode.
    box->setIsChecked(!box->isChecked());
    clock.advance(settled);
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeEnd(), 0.26) << "no tick";
    EXPECT_DOUBLE_EQ(box->crossMarkLayer().opacity(), 0.0) << "no cross";
    EXPECT_GT(redAt(corner.x, corner.y), 240) << "an empty box";
    EXPECT_EQ(box->accessibilityValue().toInt(), 0);

    box->setIsChecked(true);
    clock.advance(settled);
    ASSERT_DOUBLE_EQ(box->crossMarkLayer().opacity(), 1.0) << "refused: the cross";
    box->setCrossMode(false);
    // The value is already true, so nothing but the mode differs. Returning early on an equal
    // value would leave the cross standing.
    box->setIsChecked(true);
    clock.advance(settled);
    EXPECT_DOUBLE_EQ(box->crossMarkLayer().opacity(), 0.0) << "no cross left";
    EXPECT_DOUBLE_EQ(box->crossMarkBackgroundLayer().opacity(), 0.0);
    EXPECT_DOUBLE_EQ(box->checkMarkLayer().strokeEnd(), 1.0) << "the tick";
    EXPECT_GT(redAt(tickMiddle.x, tickMiddle.y), 230);
    EXPECT_EQ(box->accessibilityValue().toInt(), 1);
}
