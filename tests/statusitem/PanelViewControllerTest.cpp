/*
 * Drives the drag panel through whole presses on a fake pointer, a fake screen and a manual clock,
 * and checks the date, popover, line and oval that result. A gesture goes press(), start(), any
 * number of drag() calls, then release(), which runs the clock until the oval is home. The
 * distance from the press point sets the date, while the part of it that leads away from the bar
 * decides whether a timer is created. Later tests render the panel and check its pixels, the areas
 * it repaints and the contrast of its texts.
 */
#include "statusitem/DraggedViewAnimations.h"
#include "statusitem/MainScreen.h"
#include "statusitem/MenubarIconController.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/QuilloryStatusItemView.h"
#include "statusitem/StatusItemViewManager.h"
#include "statusitem/TimePopoverView.h"
#include "statusitem/TextLabelView.h"
#include "statusitem/TimerDisplayViewController.h"

#include "core/DefaultsManager.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/layers/Renderer.h"
#include "platform/services/Appearance.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"
#include "support/Contrast.h"
#include "support/ManualClockFixture.h"
#include "toolkit/QuilloryAppearance.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::foundation::Clock;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::KeyEvent;
using platform::ui::Modifier;
using platform::ui::ModifierFlags;
using platform::ui::MouseEvent;
using platform::ui::Window;
using namespace quillory;

namespace {

// Counts how often the status item's move reaches the line.
class CountingPanel : public PanelViewController {
public:
    using PanelViewController::PanelViewController;
    void updateLineLayerEnd() override
    {
        ++lineEndUpdates;
        // Passes the call on, so the line behaves as in the plain controller while it is counted.
        PanelViewController::updateLineLayerEnd();
    }
    int lineEndUpdates = 0;
};

// Holds a small window for the status item and a screen-sized one for the panel. The pointer and
// screen fakes are declared before the windows, so they are in force when the windows are built
// and until after they are destroyed.
class PanelTest : public testsupport::ManualClockTest {
protected:
    static constexpr Rect kScreen{0, 0, 1920, 1080};
    // The status item: 21 × 22 at the top right.
    static constexpr Rect kItem{1800, 1058, 21, 22};

    PanelTest()
    {
        statusWindow.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
        // The window owns the view; this pointer and panel below only borrow, and stay good as
        // long as the windows live.
        container = static_cast<StatusItemViewManager*>(statusWindow.contentView());
        container->layoutSubtreeIfNeeded();
        // The panel is given the item's view, which lives in statusWindow. panelWindow is declared
        // later and so destroyed first, which keeps that view alive for the panel.
        auto controller = std::make_unique<CountingPanel>(container->statusItemView());
        panel = controller.get();
        panelWindow.setBackgroundColor(platform::graphics::Color::clear());
        panelWindow.setOpaque(false);
        panelWindow.setIgnoresMouseEvents(true);
        panelWindow.setContentViewController(std::move(controller));
    }

    Point itemCentre() const { return kItem.center(); }
    // The road of a press as the central controller drives it: press, then start() on the
    // first drag past the icon's threshold, every drag, the release.
    void press(Point at = kItem.center(), ModifierFlags modifiers = {})
    {
        // The event carries no position; the controller asks the pointer, so it has to be moved
        // before the event is sent.
        pointer.position = at;
        MouseEvent e;
        e.type = MouseEvent::Type::LeftMouseDown;
        e.modifiers = modifiers;
        panel->didMouseDown(e);
    }
    void start()
    {
        panelWindow.makeKeyAndOrderFront();
        panel->showWindowAndStartDrag();
    }
    void drag(Point to, ModifierFlags modifiers = {})
    {
        pointer.position = to;
        MouseEvent e;
        e.type = MouseEvent::Type::LeftMouseDragged;
        e.modifiers = modifiers;
        panel->didMouseDragged(e);
    }
    // Releases and runs the clock until the completion ran; returns how often it ran.
    int release(Point at)
    {
        pointer.position = at;
        int calls = 0;
        MouseEvent e;
        e.type = MouseEvent::Type::LeftMouseUp;
        panel->didMouseUp(e, [&] { ++calls; });
        // Up to five seconds of frames for the oval to slide home. When the release is ignored,
        // the loop runs out and the result is 0.
        for (int i = 0; i < 300 && calls == 0; ++i)
            clock.advance(1.0 / 60);
        // One second more, so that a completion called twice would be counted.
        clock.advance(1.0);
        return calls;
    }
    // Needs a delivery date, so a press or drag must have set one before.
    double secondsAhead() const { return clock.now().msecsTo(*panel->deliveryDate()) / 1000.0; }

    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope{pointer};
    // The lambda is called on the spot, so the screen list is filled before screensScope installs
    // it on the next line.
    platform::ui::FakeScreenSource screens = [] {
        platform::ui::FakeScreenSource s;
        s.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")}};
        return s;
    }();
    platform::ui::ScopedScreenSource screensScope{screens};
    MainScreen::ScopedSource screen{[] { return std::optional<Rect>(kScreen); }};
    Window statusWindow{kItem, platform::ui::WindowStyle::borderless};
    Window panelWindow{kScreen, platform::ui::WindowStyle::borderless};
    StatusItemViewManager* container = nullptr;
    CountingPanel* panel = nullptr;
};

TEST_F(PanelTest, DragBelowTheLineShowsThePopoverAndYieldsTheMappedDate)
{
    press();
    start();
    drag(itemCentre() + Point(0, -100));
    EXPECT_TRUE(container->statusItemView().toggleState());
    EXPECT_TRUE(panel->timerDisplayPopover().isShown());
    EXPECT_FALSE(panel->cancelTimer());
    // 100 points less the 50-point dead zone, at 20 s a point on a 1080-point screen.
    EXPECT_DOUBLE_EQ(secondsAhead(), 1000 - 40);
    const Rect oval = panel->draggedView().frame();
    // The press was in the middle of the item, so the oval moves by the same 100 points as the
    // pointer.
    EXPECT_EQ(oval.origin, kItem.origin + Point(0, -100)) << "the oval keeps the grab offset";
    const Rect popover = panel->timerDisplayPopover().frame();
    EXPECT_LE(popover.maxX(), oval.minX() + 0.5) << "the popover hangs to the left of the oval";
    EXPECT_NEAR(popover.midY(), oval.midY(), 0.51);
    EXPECT_EQ(panel->timerDisplayViewController().date(), panel->deliveryDate());

    drag(itemCentre() + Point(0, -400));
    const QDateTime due = *panel->deliveryDate();
    // (400 − 50) × 20 = 7000 s, cut to 116 whole minutes, 6960 s.
    EXPECT_DOUBLE_EQ(secondsAhead(), 7000 - 40);
    EXPECT_EQ(release(itemCentre() + Point(0, -400)), 1);
    EXPECT_FALSE(panel->cancelTimer());
    // The clock runs on while the oval slides home, but the due time must not move with it.
    EXPECT_EQ(panel->deliveryDate(), due) << "the date of the last drag event stays";
    EXPECT_FALSE(container->statusItemView().toggleState());
    EXPECT_TRUE(panel->lineLayer().isHidden());
    EXPECT_EQ(panel->draggedView().frame().origin, kItem.origin) << "the oval slid home";
}

// The bar at any edge: the same drag away from it, measured from the press point, gives
// the same date, popover and release decision as the drag down from a top bar; toward the
// bar or along it creates nothing. The line starts seven points toward the bar's edge.
TEST_F(PanelTest, AtEveryEdgeTheDragAwayFromTheBarMapsAsDownFromTheTop)
{
    using platform::ui::ScreenEdge;
    struct Bar {
        ScreenEdge edge;
        Rect item;
        Point away;  // a unit step away from the bar
        Point along; // a unit step along it
        Point lineStart;
    };
    // Each item touches its edge of the 1920 × 1080 screen, since the panel has to work out the
    // edge from where the item is.
    const Bar bars[] = {
        {ScreenEdge::Top, kItem, Point(0, -1), Point(1, 0), Point(0, 7)},
        {ScreenEdge::Bottom, Rect(1800, 0, 21, 22), Point(0, 1), Point(1, 0), Point(0, -7)},
        {ScreenEdge::Left, Rect(0, 600, 22, 21), Point(1, 0), Point(0, 1), Point(-7, 0)},
        {ScreenEdge::Right, Rect(1898, 600, 22, 21), Point(-1, 0), Point(0, 1), Point(7, 0)},
    };
    struct Move {
        double away, along;
        bool creates;
        double seconds; // as from the top bar
    };
    // The date comes from the straight distance, not the part away from the bar: for 300 and −120
    // that is about 323.1 points, so 273.1 × 20 = 5462 s, or 91 minutes, 5460 s. With 600 along
    // the bar it is 11,000 s, cut to 10,980, though no timer is created. The shortest time is one
    // minute.
    const Move moves[] = {
        {100, 0, true, 960},
        {400, 0, true, 6960},
        {300, -120, true, std::floor((21600.0 / 1080 * (std::hypot(300, 120) - 50)) / 60) * 60},
        {50, 0, false, 60},    // exactly on the line counts as toward the bar
        {30, 0, false, 60},    // within the dead zone
        {-5, 0, false, 60},    // toward the bar
        {0, 600, false, 10980}, // along the bar, however far
    };
    for (const Bar& bar : bars) {
        // Must come before the press, which is when the edge is found.
        statusWindow.setFrame(bar.item);
        for (const Move& m : moves) {
            SCOPED_TRACE(testing::Message() << "edge " << int(bar.edge) << ", " << m.away << " away, " << m.along
                                            << " along");
            const Point centre = bar.item.center();
            // At the left bar the centre is (11, 610.5), so 300 away and −120 along lead to (311,
            // 490.5).
            const Point to = centre + bar.away * m.away + bar.along * m.along;
            press(centre);
            EXPECT_EQ(panel->edge(), bar.edge);
            start();
            drag(to);
            EXPECT_EQ(panel->timerDisplayPopover().isShown(), m.creates);
            EXPECT_NEAR(secondsAhead(), m.seconds, 0.001);
            const Point line = panel->statusItemPointInWindowForLineLayerStartPoint();
            EXPECT_EQ(line, panel->statusItemRectInWindow().center() + bar.lineStart);
            EXPECT_EQ(release(to), 1);
            // The popover during the drag and the decision at the release must agree: no popover,
            // no timer.
            EXPECT_EQ(panel->cancelTimer(), !m.creates);
            EXPECT_EQ(panel->draggedView().frame().origin, panel->statusItemRectInWindow().origin)
                << "the oval slid home to the icon";
        }
    }
}

// A thick bar's 48-point slot: pressed anywhere in it, the 22-point oval stays under the
// pointer, and it slides home to the middle of the icon.
TEST_F(PanelTest, FromALargeSlotTheOvalStaysUnderThePointer)
{
    const Rect slot(1800, 1032, 48, 48);
    statusWindow.setFrame(slot);
    // The item's view has to take the new size before the press, because the oval's home is the
    // middle of that view.
    container->layoutSubtreeIfNeeded();
    ASSERT_EQ(container->statusItemView().frame().size, platform::graphics::Size(48, 48));
    // The last two points lie 16 and 21 points from the middle on both axes, outside the 22-point
    // oval at home. An oval that just kept its distance from the pointer would never be under it.
    for (const Point at : {slot.center(), slot.origin + Point(40, 40), slot.origin + Point(3, 3)}) {
        press(at);
        const Rect home = panel->draggedView().frame();
        EXPECT_EQ(home.center(), slot.center()) << "the oval starts in the middle of the icon";
        start();
        drag(at + Point(0, -300));
        const Rect oval = panel->draggedView().frame();
        // The frame is widened by half a point for rounding.
        EXPECT_TRUE(oval.insetBy(-0.5, -0.5).contains(at + Point(0, -300))) << "the oval left the pointer";
        EXPECT_EQ(release(at + Point(0, -300)), 1);
        EXPECT_FALSE(panel->cancelTimer());
        EXPECT_EQ(panel->draggedView().frame().center(), slot.center()) << "home is the middle of the icon";
    }
}

TEST_F(PanelTest, ReleaseAboveOrAtTheLineCreatesNothing)
{
    struct Case {
        const char* what;
        Point offset;
        double expectedSeconds;
    };
    const Case cases[] = {
        {"within the dead zone: a minute ahead", Point(0, -30), 60},
        {"exactly 50 points below counts as above", Point(0, -50), 60},
        {"sideways, however far", Point(-600, 0), 10980},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        press();
        start();
        drag(itemCentre() + c.offset);
        EXPECT_FALSE(panel->timerDisplayPopover().isShown());
        EXPECT_TRUE(panel->cancelTimer());
        // A date is worked out even where no timer will be made, so a date alone does not mean
        // there is one; cancelTimer() tells.
        EXPECT_DOUBLE_EQ(secondsAhead(), c.expectedSeconds);
        EXPECT_EQ(release(itemCentre() + c.offset), 1);
        EXPECT_TRUE(panel->cancelTimer());
    }
}

TEST_F(PanelTest, ReleaseDecisionUsesThePointerAtTheRelease)
{
    press();
    start();
    drag(itemCentre() + Point(0, -300));
    // The last drag event was far enough for a timer, but the pointer is back in the dead zone at
    // the release, with no drag event between. The decision reads the pointer anew instead of
    // keeping the last drag's result.
    EXPECT_EQ(release(itemCentre() + Point(0, -20)), 1);
    EXPECT_TRUE(panel->cancelTimer());
}

TEST_F(PanelTest, ShiftSnapsFromTheNextEventAndOptionAlignsToTheClock)
{
    press(kItem.center(), Modifier::Shift);
    start();
    drag(itemCentre() + Point(0, -53), Modifier::Shift);
    // 53 points is 3 past the dead zone, so 60 s; snapping would have made it 300.
    EXPECT_DOUBLE_EQ(secondsAhead(), 60) << "the first event computes without snapping";
    drag(itemCentre() + Point(0, -54), Modifier::Shift);
    // 4 points × 20 = 80 s, less than one step, so it is raised to 300.
    EXPECT_DOUBLE_EQ(secondsAhead(), 300) << "then five-minute steps, at least one";
    drag(itemCentre() + Point(0, -80), Modifier::Shift); // 600 s
    EXPECT_DOUBLE_EQ(secondsAhead(), 600);

    KeyEvent option;
    option.type = KeyEvent::Type::FlagsChanged;
    option.modifiers = Modifier::Option;
    // The modifier change alone swaps the emphasis, with no mouse event needed.
    panel->flagsChanged(option);
    EXPECT_TRUE(panel->timerDisplayViewController().swapEmphasis());
    // Without this, 600 s ahead could fall on a five-minute mark by chance and the check would
    // prove nothing.
    clock.advance(77); // off the marks
    drag(itemCentre() + Point(0, -80), Modifier::Option);
    const double t = Clock::secondsSinceReferenceDate(*panel->deliveryDate());
    // Marks are multiples of 300 s from the reference date, not from the present moment.
    EXPECT_NEAR(std::fmod(t, 300.0), 0, 1e-3) << "on a five-minute mark of the clock";
    EXPECT_GE(secondsAhead(), 150);

    KeyEvent none;
    none.type = KeyEvent::Type::FlagsChanged;
    // An event with no modifiers means the keys were let go, and must end both snapping and the
    // swap.
    panel->flagsChanged(none);
    EXPECT_FALSE(panel->snapToTimeInterval());
    EXPECT_FALSE(panel->timerDisplayViewController().swapEmphasis());
    release(itemCentre() + Point(0, -80));
}

TEST_F(PanelTest, EscapeCancelsHidesThePanelAndTheReleaseDoesNothing)
{
    press();
    start();
    KeyEvent escape;
    escape.type = KeyEvent::Type::KeyDown;
    escape.key = platform::ui::Key::Escape;
    panel->keyDown(escape);
    // The press still counts as open, so the drag that follows works as usual.
    EXPECT_EQ(panel->mouseDownUpCounter(), 1u) << "before the first drag Escape does nothing";
    drag(itemCentre() + Point(0, -300));
    ASSERT_TRUE(panelWindow.isVisible());
    panel->keyDown(escape);
    EXPECT_TRUE(panel->cancelDrag());
    // Time for the oval to slide home; the panel is hidden by the end of it.
    clock.advance(3.0);
    EXPECT_TRUE(panel->cancelTimer());
    EXPECT_FALSE(panelWindow.isVisible());
    // Escape used up the press, so the release must not call its completion.
    EXPECT_EQ(release(itemCentre() + Point(0, -300)), 0) << "the drag already ended";
}

TEST_F(PanelTest, OnlyTheFirstReleaseOfAPressActs)
{
    press();
    start();
    drag(itemCentre() + Point(0, -300));
    EXPECT_EQ(release(itemCentre() + Point(0, -300)), 1);
    // The first release closed the press, so this one finds nothing to end.
    EXPECT_EQ(release(itemCentre() + Point(0, -300)), 0);
    drag(itemCentre() + Point(0, -400));
    EXPECT_FALSE(panel->mouseDragDidStart()) << "drags without a press are ignored";
}

TEST_F(PanelTest, ShowingThePanelAgainKeepsOneWindowMoveObservation)
{
    for (int i = 0; i < 3; ++i) {
        press();
        start();
        drag(itemCentre() + Point(0, -300));
        release(itemCentre() + Point(0, -300));
        // Hides the panel so that the next round really shows it again, which is where a second
        // observation could be added.
        panelWindow.orderOut();
    }
    EXPECT_EQ(panel->windowMoveObservationCount(), 1);
    press();
    start();
    drag(itemCentre() + Point(0, -300));
    statusWindow.setFrameOrigin(kItem.origin + Point(-40, 0));
    // One move of the item, one update. Observations piled up over the earlier showings would give
    // more.
    EXPECT_EQ(panel->lineEndUpdates, 1);
    // The press point follows the icon while a press is open, so distances are still measured from
    // the icon.
    EXPECT_EQ(panel->mouseDownPoint(), itemCentre() + Point(-40, 0));
    release(itemCentre() + Point(0, -300));
}

TEST_F(PanelTest, IconMovedWhileIdleDoesNotShiftThePressPoint)
{
    press();
    start();
    // A release without any drag; it closes the press, so the move below happens while idle.
    release(itemCentre());
    panelWindow.orderOut();
    statusWindow.setFrameOrigin(kItem.origin + Point(-30, 0)); // idle: no press pending
    const Point pressedAt = itemCentre() + Point(-30, 0);
    press(pressedAt);
    statusWindow.setFrameOrigin(kItem.origin + Point(-40, 0)); // 10 more before start()
    start();
    // The 10 points moved after the press count, the 30 moved before it do not.
    EXPECT_EQ(panel->mouseDownPoint(), pressedAt + Point(-10, 0));
    drag(pressedAt + Point(-10, -250));
    // 250 points from the shifted press point: 200 × 20 = 4000 s, cut to 3960. Had the idle move
    // been added too, the distance would be 251.8 points and the result 4020.
    EXPECT_DOUBLE_EQ(secondsAhead(), 3960); // 4000 s in whole minutes
    release(pressedAt + Point(-10, -250));
}

TEST_F(PanelTest, LineStartsSevenPointsAboveTheItemsCentreAndEndsAtTheOval)
{
    press();
    start();
    EXPECT_EQ(panel->statusItemPointInWindowForLineLayerStartPoint(), itemCentre() + Point(0, 7));
    drag(itemCentre() + Point(-100, -300));
    const auto& elements = panel->lineLayer().path().elements();
    // A start and one straight piece. Checked first because both elements are indexed below.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].end(), itemCentre() + Point(0, 7));
    // The line ends at the oval's centre, not at the pointer.
    EXPECT_EQ(elements[1].end(), panel->draggedView().frame().center());
    EXPECT_FALSE(panel->lineLayer().isHidden());
    release(itemCentre() + Point(-100, -300));
}

TEST_F(PanelTest, ScreenshotModeDrawsTheLineWithoutColour)
{
    // The setting is read at each press, so it has to be changed before press().
    platform::foundation::Defaults::standard().setBool(DefaultsManager::ScreenshotMode(), true);
    press();
    EXPECT_FALSE(panel->lineLayer().strokeColor());
    // Also leaves the shared defaults switched off for the tests that follow.
    platform::foundation::Defaults::standard().setBool(DefaultsManager::ScreenshotMode(), false);
    press();
    EXPECT_EQ(panel->lineLayer().strokeColor(), QuilloryAppearance::sharedInstance().textColor());
}

TEST_F(PanelTest, PanelCoversAMainScreenWithAnOffsetOrigin)
{
    // Takes the place of the fixture's screen until the end of this test.
    MainScreen::ScopedSource offset([] { return std::optional<Rect>(Rect(1920, 0, 1280, 800)); });
    statusWindow.setFrame(Rect(3000, 778, 21, 22));
    // Called for its effect: it fits the panel window to the main screen. The second call below
    // checks that repeating this does not shift the frame again.
    panel->window();
    EXPECT_EQ(panelWindow.frame(), Rect(1920, 0, 1280, 800));
    EXPECT_EQ(panel->view().frame(), Rect(0, 0, 1280, 800));
    // Window coordinates start at the screen's corner: 3000 − 1920 = 1080.
    EXPECT_EQ(panel->statusItemRectInWindow(), Rect(1080, 778, 21, 22));
    panel->window();
    EXPECT_EQ(panelWindow.frame(), Rect(1920, 0, 1280, 800));
}

} // namespace

namespace {

// What the user sees mid-drag: the oval under the pointer, the line up to the item and
// the popover with the clock and the times at the oval's left.
TEST_F(PanelTest, MidDragPictureShowsOvalLinePopoverAndClock)
{
    press();
    start();
    const Point to = itemCentre() + Point(-300, -400);
    drag(to);
    clock.advance(5.0); // the oval's spring-in and the clock's hands settle
    // Same point again, so the picture shows a drag event handled after the springs came to rest.
    drag(to);
    const QImage image = panelWindow.renderToImage(1.0);
    // For a person to look at; kept out of whatever folder the test runs from.
    image.save(QDir::temp().filePath(QStringLiteral("panel-mid-drag.png")));
    // Points count up from the bottom and image rows down from the top of the 1080-point screen.
    auto at = [&](Point p) { return QColor::fromRgba(image.pixel(int(p.x), int(1080 - p.y))); };

    const Rect oval = panel->draggedView().frame();
    // Eight points left of the centre is still inside the oval, which reaches 11 points to each
    // side.
    EXPECT_GT(at(oval.center() + Point(-8, 0)).alpha(), 200) << "the oval's backdrop";
    const Point lineMid = (panel->statusItemPointInWindowForLineLayerStartPoint() + oval.center()) * 0.5;
    EXPECT_GT(at(lineMid).alpha(), 100) << "the line halfway up";
    // Far from the item, the oval and the popover, so anything drawn here would be a stray
    // background.
    EXPECT_EQ(at(Point(100, 100)).alpha(), 0) << "the rest of the screen stays clear";
    const Rect popover = panel->timerDisplayPopover().frame();
    // Inside the popover's body, 30 points from its left edge and 12 above its middle.
    const QColor face = at(popover.origin + Point(30, popover.height() / 2 + 12));
    EXPECT_GT(face.alpha(), 250) << "the popover's body";
    EXPECT_LT(popover.maxX(), oval.minX() + 1);
}

} // namespace

namespace {

// Finds the nearest point of the segment by projecting p onto it and limiting the result to the
// two ends. From (0, 0) to (0, 10), the point (3, 14) gives t = 1.4, limited to 1, and so a
// distance of 5 from the end. A segment of no length counts as the point a, which avoids a
// division by zero.
double distanceToSegment(Point p, Point a, Point b)
{
    const Point ab = b - a;
    const double length2 = ab.x * ab.x + ab.y * ab.y;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0, 1.0) : 0.0;
    return p.distanceTo(a + ab * t);
}

// A move of a few points repaints the old and new places of the oval and the popover and
// pieces along the line, not the box around all of them.
TEST_F(PanelTest, AMoveRepaintsOnlyNearTheOvalTheLineAndThePopover)
{
    press();
    start();
    const Point to = itemCentre() + Point(-300, -400);
    drag(to);
    clock.advance(5.0); // springs settle
    // Paints what is still pending, so that the rectangles read later come from the next move
    // alone.
    panelWindow.displayIfNeeded();
    const Rect ovalBefore = panel->draggedView().frame();
    const Rect popoverBefore = panel->timerDisplayPopover().frame();
    const Point lineStart = panel->statusItemPointInWindowForLineLayerStartPoint();

    drag(to + Point(-3, -4));
    panelWindow.displayIfNeeded();
    const Rect ovalAfter = panel->draggedView().frame();
    const Rect popoverAfter = panel->timerDisplayPopover().frame();
    // Without a real move there would be nothing to measure.
    ASSERT_NE(ovalAfter, ovalBefore);

    const std::vector<Rect>& pieces = panelWindow.lastRepaintedRects();
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (const Rect& piece : pieces) {
        area += piece.width() * piece.height();
        // Shadows and antialiasing reach a little beyond what casts them.
        const double slack = 24;
        // A negative inset makes the rectangle larger. Old and new places both count, as the old
        // one must be cleared.
        const bool nearOval = piece.intersects(ovalBefore.united(ovalAfter).insetBy(-slack, -slack));
        const bool nearPopover = piece.intersects(popoverBefore.united(popoverAfter).insetBy(-slack, -slack));
        // A piece that touches the line has its centre within half its diagonal of it, so this is
        // the reach allowed before the slack.
        const double halfDiagonal = std::hypot(piece.width(), piece.height()) / 2;
        const bool nearLine = std::min(distanceToSegment(piece.center(), lineStart, ovalBefore.center()),
                                       distanceToSegment(piece.center(), lineStart, ovalAfter.center()))
            <= halfDiagonal + slack;
        EXPECT_TRUE(nearOval || nearPopover || nearLine)
            << "piece at " << piece.x() << "," << piece.y() << " " << piece.width() << "x" << piece.height();
    }
    // The line alone spans about 303 by 411 points, some 124,500 square points; painting that
    // whole box for a five-point move is what the pieces avoid.
    const Rect box = panelWindow.lastRepaintedRect();
    EXPECT_GT(box.width() * box.height(), 100000) << "the line spans a large box";
    EXPECT_LT(area, 0.4 * box.width() * box.height()) << "yet only pieces of it are repainted";
}

} // namespace

namespace {

// The drag's popover in the light and the dark theme, over a white and a black desktop:
// its remaining and due times stand out at least 3:1 from its ground.
class PanelContrast : public PanelTest, public ::testing::WithParamInterface<bool> {
protected:
    // The base fixture with its windows is built before these members, so the theme comes into
    // force on views that already exist. It ends before they are destroyed.
    platform::services::FixedAppearance theme{GetParam()};
    platform::services::ScopedAppearance themeScope{theme};
};

TEST_P(PanelContrast, ThePopoversTextsStandOut)
{
    QuilloryAppearance::sharedInstance(); // dynamic colours follow the theme, as in the program
    press();
    start();
    drag(itemCentre() + Point(-200, -300));
    clock.advance(1.0);
    ASSERT_TRUE(panel->timerDisplayPopover().isShown());
    const platform::layers::Layer& root = panelWindow.contentView()->layer();
    for (const QColor desktop : {QColor(Qt::white), QColor(Qt::black)}) {
        SCOPED_TRACE(desktop.name().toStdString());
        // Painted over the desktop colour, because the panel's window is clear and what lies
        // behind it can affect the contrast.
        const QImage image = platform::layers::Renderer::renderToImage(root, 1.0, std::nullopt, desktop);
        // The two labels are cast to their common base so that one list can hold both.
        for (const platform::ui::View* label : {static_cast<const platform::ui::View*>(panel->timerDisplayViewController().timerLabel()),
                                               static_cast<const platform::ui::View*>(panel->timerDisplayViewController().absoluteTimeLabel())}) {
            ASSERT_NE(label, nullptr);
            // A null target view means window coordinates, which match the rendered image at scale
            // 1 apart from the direction of y.
            const auto r = label->convertRectToView(label->bounds(), nullptr);
            // The rectangle's top edge, maxY, becomes its first image row once y is flipped.
            EXPECT_GE(testsupport::textContrast(image, QRect(int(r.x()), int(image.height() - r.maxY()), int(r.width()),
                                                             int(r.height()))),
                      3.0)
                << label->identifier().toStdString();
        }
    }
    release(itemCentre() + Point(-200, -300));
}

// false is the light theme and true the dark one, and the test names say so.
INSTANTIATE_TEST_SUITE_P(Themes, PanelContrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
