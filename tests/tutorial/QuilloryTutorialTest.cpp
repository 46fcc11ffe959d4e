/*
 * Plays whole tutorial runs on a hand-driven clock and checks what shows, moves and is told at
 * given moments. make() builds the handler, start() sets the run going, clock.advance() moves it
 * to a moment of the timeline, and runToFinish() steps it on until the delegate hears of the
 * finish. Tests that loop over cases share the fixture's pointer, screens and delegate, so they
 * clear finishedAt before a run they play to its end, and drop the handler and let the clock run
 * on before the next case.
 */
#include "TutorialFixture.h"

#include "platform/layers/Layer.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "statusitem/TimePopoverView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "tutorial/FakeStatusItemView.h"

#include <gtest/gtest.h>

using namespace quillory;
using namespace tutorialtest;
using platform::graphics::Color;
using platform::ui::KeyEvent;

namespace {

// Compares within 1e-6 and fails when no colour is set. At an expected alpha of 0 the other
// channels are left out, since a fully transparent colour shows none of them. The ASSERT leaves
// only this helper; the calling test goes on.
void expectColor(const std::optional<Color>& actual, const Color& expected)
{
    ASSERT_TRUE(actual);
    EXPECT_NEAR(actual->alpha(), expected.alpha(), 1e-6);
    if (expected.alpha() > 0) {
        EXPECT_NEAR(actual->red(), expected.red(), 1e-6);
        EXPECT_NEAR(actual->green(), expected.green(), 1e-6);
        EXPECT_NEAR(actual->blue(), expected.blue(), 1e-6);
    }
}

// One run, step by step against its timeline.
TEST_F(TutorialTest, ARunFollowsItsTimelineAndGivesThePointerBackWhereTheDragEnded)
{
    make();
    pointer.position = Point(600, 400);
    start();
    // Told and announced before anything shows; the start reported once it is scheduled.
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("willStart"), QStringLiteral("notification"),
                                            QStringLiteral("didStart shown")}));
    EXPECT_TRUE(handler->tutorialPanelWindow()->isVisible());
    EXPECT_TRUE(pointer.hidden);
    EXPECT_EQ(pointer.hidesSent, 1);
    platform::ui::ImageView& cursor = tutorial().fakeMouseCursor();
    EXPECT_EQ(cursor.superview(), &panel().view());
    EXPECT_EQ(cursor.frame().origin, Point(595, 381)) << "drawn where the real pointer was";
    EXPECT_EQ(cursor.frame().size, platform::ui::Pointer::arrowImage().size());
    EXPECT_TRUE(panel().draggedView().isHidden());
    EXPECT_EQ(panel().draggedView().frame().origin, kItem.origin);
    EXPECT_FALSE(tutorial().backgroundIsClear());

    clock.advance(0.51);
    expectColor(panel().backdropLayer().backgroundColor(), Color(1, 1, 1, 0.8));
    EXPECT_DOUBLE_EQ(panel().arrowImageView()->layer().opacity(), 1.0);
    EXPECT_DOUBLE_EQ(panel().tutorialText()->layer().opacity(), 1.0);

    clock.advance(1.0); // 1.51: the glide to the status item is over
    // The item's centre is (1800 + 10.5, 1058 + 11) = (1810.5, 1069); the fixed offset puts the
    // drawn pointer on it.
    const Point atItem = kItem.center() - QuilloryTutorial::fakeCursorOffset;
    EXPECT_EQ(cursor.frame().origin, atItem);
    // The frame holds the value an animation ends at, the presentation the value on the screen
    // now. Their agreement shows that the glide has ended and not just been given its target.
    EXPECT_NEAR(cursor.layer().presentation().position.x, atItem.x, 1e-6);
    EXPECT_TRUE(panel().draggedView().isHidden());

    clock.advance(0.5); // 2.01: the oval is up
    EXPECT_FALSE(panel().draggedView().isHidden());
    EXPECT_FALSE(tutorial().simulationAnimation());

    clock.advance(1.74); // 3.75: halfway through the simulated drag
    ASSERT_TRUE(tutorial().simulationAnimation());
    // Half of the whole way (-10, -400) is (-5, -200). The margins allow up to 2 percent of the
    // way on each axis.
    const Point half = panel().draggedView().frame().origin - kItem.origin;
    EXPECT_NEAR(half.x, -5, 0.2);
    EXPECT_NEAR(half.y, -200, 6);
    EXPECT_TRUE(panel().statusItemView().toggleState());

    clock.advance(0.77); // 4.52: at the drag's end
    const Point end(-10, -400);
    EXPECT_EQ(panel().draggedView().frame().origin, kItem.origin + end);
    EXPECT_EQ(cursor.frame().origin, kItem.center() + end - QuilloryTutorial::fakeCursorOffset);
    EXPECT_TRUE(panel().timerDisplayPopover().isShown());
    // active() does not tell whether a run is playing: it is false here, true at 5.52 with the run
    // still going, and false after the finish.
    EXPECT_FALSE(tutorial().active());

    clock.advance(1.0); // 5.52: released, the oval slides home
    EXPECT_TRUE(tutorial().active());
    EXPECT_TRUE(pointer.hidden);
    EXPECT_FALSE(panel().timerDisplayPopover().isShown());

    runToFinish();
    ASSERT_TRUE(delegate.finishedAt);
    EXPECT_GT(elapsed(), 6.2);
    EXPECT_LT(elapsed(), 8.0);
    // record() adds " shown" to an event while the window is visible, so the bare word proves that
    // the window was taken away before the delegate was told.
    EXPECT_EQ(delegate.events.back(), QStringLiteral("didFinish")) << "the window is out first";
    EXPECT_EQ(delegate.events.count(QStringLiteral("didFinish")), 1);
    EXPECT_FALSE(tutorial().active());
    EXPECT_FALSE(pointer.hidden);
    EXPECT_EQ(pointer.unhidesSent, 1);
    EXPECT_EQ(pointer.warps, 1);
    // (1810.5 - 10, 1069 - 400) = (1800.5, 669), in place of the (600, 400) from before the run.
    EXPECT_EQ(pointer.position, kItem.center() + end) << "10 left of and 400 below the item's centre";
    EXPECT_EQ(tutorial().fakeMouseCursor().superview(), nullptr);
    EXPECT_FALSE(panel().statusItemView().toggleState());
    expectColor(panel().backdropLayer().backgroundColor(), Color(1, 1, 1, 0));
    EXPECT_DOUBLE_EQ(panel().arrowImageView()->layer().opacity(), 0.0);

    // Idle afterwards: nothing scheduled, no frame clock, no animation.
    clock.advance(1);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

// Where the drawn pointer starts and where the real one lands, by screen layout. The
// panel covers the main screen; panel coordinates are screen ones less its origin.
TEST_F(TutorialTest, ScreenLayoutsPlaceTheDrawnPointerAndTheWarp)
{
    // An empty main stands for no main screen, an empty cursorStart for no drawn pointer in the
    // panel, and an empty warp for a real pointer that stays where it was.
    struct Case {
        const char* name;
        std::vector<QRect> screens; // Qt's, y-down, the primary first
        std::optional<Rect> main;
        Rect item; // in panel coordinates
        Point pointer;
        std::optional<Point> cursorStart;
        std::optional<Point> warp;
    };
    // Qt measures y down from the top, Rect up from the primary's bottom. In the third case the
    // primary ends at 1200 + 1080 = 2280 and the main screen at 1200, so the main screen's origin
    // is 2280 - 1200 = 1080. The pointer at (100, 2000) is then (100, 920) in the panel, and the
    // image starts at (95, 901). The warp adds the origin back: the item's centre (111, 1189)
    // becomes (111, 2269), and the drag ends at (101, 1869).
    const Case cases[] = {
        {"primary", {QRect(0, 0, 1920, 1080)}, Rect(0, 0, 1920, 1080), Rect(1800, 1058, 21, 22), Point(600, 400), Point(595, 381),
         Point(1800.5, 669)},
        {"main to the right", {QRect(0, 0, 1920, 1080), QRect(1920, 56, 1280, 1024)}, Rect(1920, 0, 1280, 1024), Rect(1200, 1002, 20, 22), Point(2500, 300), Point(575, 281),
         Point(1920 + 1210 - 10, 1013 - 400)},
        {"main above the first", {QRect(0, 1200, 1920, 1080), QRect(0, 0, 1920, 1200)}, Rect(0, 1080, 1920, 1200), Rect(100, 1178, 22, 22), Point(100, 2000), Point(95, 901),
         Point(111 - 10, 1080 + 1189 - 400)},
        {"no main screen", {}, std::nullopt, Rect(1800, 1058, 21, 22), Point(600, 400), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.screens.clear();
        for (const QRect& r : c.screens)
            screens.screens.push_back({r, 1.0, QString()});
        mainScreen = c.main;
        // Assigned over in place, so the scope made over the fixture's pointer still serves it
        // while its counts start from zero.
        pointer = platform::ui::FakePointer();
        pointer.position = c.pointer;
        delegate.finishedAt.reset();
        make(c.item);
        start();
        EXPECT_EQ(panel().draggedView().frame().origin, c.item.origin);
        if (c.cursorStart) {
            EXPECT_EQ(tutorial().fakeMouseCursor().frame().origin, *c.cursorStart);
            EXPECT_EQ(tutorial().fakeMouseCursor().superview(), &panel().view());
        } else {
            EXPECT_EQ(tutorial().fakeMouseCursor().superview(), nullptr);
        }
        runToFinish();
        ASSERT_TRUE(delegate.finishedAt);
        EXPECT_EQ(pointer.hidesSent, 1);
        EXPECT_EQ(pointer.unhidesSent, 1) << "shown again on every layout";
        EXPECT_FALSE(pointer.hidden);
        if (c.warp) {
            EXPECT_EQ(pointer.warps, 1);
            EXPECT_EQ(pointer.position, *c.warp);
        } else {
            EXPECT_EQ(pointer.warps, 0);
            EXPECT_EQ(pointer.position, c.pointer);
        }
        handler.reset();
        clock.advance(1);
    }
}

// At a bar on any edge the scene goes away from it, as a real drag there does, and the
// hint stays on the screen.
TEST_F(TutorialTest, TheSimulatedDragGoesAwayFromTheBarAtEachEdge)
{
    struct Case {
        const char* name;
        Rect item;
        platform::ui::ScreenEdge edge;
        Point end; // from the item's centre
    };
    const Case cases[] = {
        {"top", Rect(1800, 1058, 21, 22), platform::ui::ScreenEdge::Top, Point(-10, -400)},
        {"bottom", Rect(1800, 0, 21, 22), platform::ui::ScreenEdge::Bottom, Point(-10, 400)},
        {"left", Rect(0, 500, 22, 21), platform::ui::ScreenEdge::Left, Point(400, -10)},
        {"right", Rect(1898, 500, 22, 21), platform::ui::ScreenEdge::Right, Point(-400, -10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer = platform::ui::FakePointer();
        pointer.position = Point(900, 500);
        delegate.finishedAt.reset();
        make(c.item);
        // make() passes only the rectangle, so the edge has to be worked out from it: 1058 + 22 =
        // 1080 touches the top, 1898 + 22 = 1920 the right, and a zero y or x the bottom or left.
        EXPECT_EQ(panel().edge(), c.edge);
        for (const platform::ui::View* hint : {static_cast<platform::ui::View*>(panel().arrowImageView()),
                                               static_cast<platform::ui::View*>(panel().tutorialText())}) {
            EXPECT_TRUE(kScreen.contains(hint->frame().center())) << "the hint on the screen";
            // The item is shrunk by 1 on each side, so a hint that just touches its edge does not
            // count as overlapping it.
            EXPECT_FALSE(hint->frame().intersects(c.item.insetBy(1, 1)));
        }
        start();
        clock.advance(4.6); // the drag has ended
        EXPECT_EQ(panel().draggedView().frame().origin, c.item.origin + c.end);
        EXPECT_TRUE(panel().timerDisplayPopover().isShown());
        runToFinish();
        ASSERT_TRUE(delegate.finishedAt);
        EXPECT_EQ(pointer.position, c.item.center() + c.end);
        handler.reset();
        clock.advance(1);
    }
}

// The screens go while the drag plays: the pointer still comes back, only the warp and
// taking the drawn pointer away are skipped.
TEST_F(TutorialTest, ScreensGoneMidRunStillShowThePointerOnceWithoutAWarp)
{
    make();
    pointer.position = Point(600, 400);
    start();
    clock.advance(3.0);
    // The fixture's source hands out this member whenever it is asked, so the main screen is gone
    // at once for the run in progress, though the start still had one.
    mainScreen.reset();
    runToFinish();
    ASSERT_TRUE(delegate.finishedAt);
    EXPECT_EQ(pointer.hidesSent, 1);
    EXPECT_EQ(pointer.unhidesSent, 1);
    EXPECT_FALSE(pointer.hidden);
    EXPECT_EQ(pointer.warps, 0);
    EXPECT_EQ(delegate.events.count(QStringLiteral("didFinish")), 1);
}

TEST_F(TutorialTest, TheScreenDimsWithTheThemesBackgroundAtEightyPercent)
{
    struct Case {
        bool dark;
        Color dim;
    };
    for (const Case& c : {Case{false, Color(1, 1, 1, 0.8)}, Case{true, Color(0, 0, 0, 0.8)}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        appearance.set(c.dark, std::nullopt);
        make();
        start();
        clock.advance(0.25);
        // A loose range well inside the fade: above 0.1 it has begun, below 0.7 it is short of its
        // 0.8. It shows a gradual dimming without fixing the curve.
        const auto midway = panel().backdropLayer().backgroundColor();
        ASSERT_TRUE(midway);
        EXPECT_GT(midway->alpha(), 0.1);
        EXPECT_LT(midway->alpha(), 0.7);
        clock.advance(0.3);
        expectColor(panel().backdropLayer().backgroundColor(), c.dim);
        handler.reset();
        clock.advance(1);
    }
}

TEST_F(TutorialTest, WithoutACompositorTheBackdropRunsButIsNotPainted)
{
    struct NoCompositor final : platform::ui::WindowSystemHooks {
        bool isCompositing() const override { return compositing; }
        bool compositing = false;
    } hooks;
    // The hooks hold for the whole process and point to a local object here, so the earlier ones
    // are kept and set back before it goes.
    auto* previous = platform::ui::Window::systemHooks();
    platform::ui::Window::setSystemHooks(&hooks);
    make();
    start();
    EXPECT_TRUE(panel().backdropLayer().isHidden());
    clock.advance(0.6);
    expectColor(panel().backdropLayer().backgroundColor(), Color(1, 1, 1, 0.8)); // the timeline is unchanged
    runToFinish();
    EXPECT_TRUE(delegate.finishedAt);
    // Asked again at the next start.
    hooks.compositing = true;
    delegate.finishedAt.reset();
    make();
    start();
    EXPECT_FALSE(panel().backdropLayer().isHidden());
    handler.reset();
    clock.advance(1); // the animations of the panel that went end
    platform::ui::Window::setSystemHooks(previous);
}

// The window holds the keyboard from its start to its end, and lets go on every path
// out: the end of a run, and a tutorial dropped mid-run. Without a compositor an
// input-only window below it takes the presses that fall through its shape.
TEST_F(TutorialTest, TheWindowHoldsTheKeyboardOnlyWhileTheRunPlays)
{
    auto compositor = std::make_unique<platform::x11::FakeCompositor>();
    auto stacking = std::make_unique<platform::x11::FakeWindowStacking>();
    auto* blockers = stacking.get();
    platform::ui::DesktopWindowHooks hooks(std::move(compositor), std::make_unique<platform::x11::FakeWindowShaper>(),
                                           std::move(stacking), std::make_unique<platform::x11::FakeKeyboard>());
    auto* previous = platform::ui::Window::systemHooks();
    platform::ui::Window::setSystemHooks(&hooks);
    for (const bool dropMidRun : {false, true}) {
        SCOPED_TRACE(dropMidRun ? "dropped mid-run" : "to its end");
        delegate.finishedAt.reset();
        make();
        start();
        // Kept as a number, because in the dropped case the window is gone by the time the hooks
        // are asked about it.
        const quintptr id = handler->tutorialPanelWindow()->nativeWindowId();
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(hooks.holdsKeyboard(id));
        EXPECT_TRUE(hooks.hasInputBlocker(id));
        EXPECT_EQ(blockers->blockers.size(), 1u);
        clock.advance(3.0);
        EXPECT_TRUE(hooks.holdsKeyboard(id));
        if (dropMidRun) {
            handler.reset();
        } else {
            runToFinish();
            ASSERT_TRUE(delegate.finishedAt);
        }
        // On the path to the end the handler is still alive here, so it is the finish that let go
        // of the keyboard; on the other path it is the handler's destruction.
        EXPECT_FALSE(hooks.holdsKeyboard(id));
        EXPECT_TRUE(blockers->blockers.empty());
        handler.reset();
        clock.advance(1);
    }
    platform::ui::Window::setSystemHooks(previous);
}

// No key does anything on the tutorial's panel: Escape cancels nothing, the run ends on
// time and makes no timer.
TEST_F(TutorialTest, KeysDoNothingAndTheRunEndsOnTime)
{
    make();
    start();
    // 3.5 s lies within the simulated drag, so there is something for a key to cancel or change.
    clock.advance(3.5);
    KeyEvent escape;
    escape.type = KeyEvent::Type::KeyDown;
    escape.key = platform::ui::Key::Escape;
    // 53 is the Mac's virtual key code for Escape.
    ASSERT_EQ(escape.keyCode(), 53);
    panel().keyDown(escape);
    KeyEvent shift;
    shift.type = KeyEvent::Type::FlagsChanged;
    shift.modifiers = platform::ui::ModifierFlags(platform::ui::Modifier::Option);
    panel().flagsChanged(shift);
    EXPECT_FALSE(panel().cancelDrag());
    EXPECT_FALSE(panel().snapToTimeInterval());
    EXPECT_TRUE(tutorial().simulationAnimation() && tutorial().simulationAnimation()->isAnimating());
    runToFinish();
    ASSERT_TRUE(delegate.finishedAt);
    EXPECT_GT(elapsed(), 6.2);
    EXPECT_EQ(pointer.warps, 1);
}

TEST_F(TutorialTest, ASecondStartOfTheSameTutorialIsIgnored)
{
    make();
    start();
    clock.advance(2.0);
    tutorial().startTutorial();
    runToFinish();
    EXPECT_EQ(delegate.events.count(QStringLiteral("willStart")), 1);
    EXPECT_EQ(delegate.events.count(QStringLiteral("notification")), 1);
    EXPECT_EQ(delegate.events.count(QStringLiteral("didFinish")), 1);
    EXPECT_EQ(pointer.hidesSent, 1);
    EXPECT_EQ(pointer.unhidesSent, 1);
}

// A tutorial dropped mid-run (the program quits) gives the pointer back and leaves no
// step behind.
TEST_F(TutorialTest, ATutorialDroppedMidRunShowsThePointerAndRunsNoMoreSteps)
{
    make();
    start();
    clock.advance(3.5);
    EXPECT_TRUE(pointer.hidden);
    handler.reset();
    EXPECT_FALSE(pointer.hidden);
    // A whole run ends before 8 s, so 10 more would bring out a step still waiting.
    clock.advance(10);
    // filter() matches parts of words, so "didFinish shown" would be found as well.
    EXPECT_TRUE(delegate.events.filter(QStringLiteral("didFinish")).isEmpty());
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

} // namespace
