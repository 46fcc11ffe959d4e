/*
 * Shows popovers from a small anchor view and checks their frame, arrow, drawn pixels and closing,
 * together with the appear and disappear calls that reach the content controller. Time comes from
 * the fixture's manual clock, so a fade moves on when settle() is called, and a test can look at
 * the state in the middle of one. Frames are y-up screen coordinates, while rendered images count
 * rows from the top. The popover borrows the controller's view while it exists and hands it back
 * when destroyed.
 */
#include "platform/ui/Popover.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ManualClockFixture.h"

#include <QColor>
#include <QGuiApplication>
#include <QWindow>
#include <QImage>

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// Counts the appearance calls, so that a missing or doubled one shows up as a wrong number.
class ContentController : public ViewController {
public:
    int appeared = 0;
    int disappeared = 0;
    void loadView() override
    {
        // The view starts 100 high, unlike the 115 or 257 set by tests, so a size that was not
        // applied is noticed. White sets it apart from the popover's dark colour in the image.
        auto v = std::make_unique<View>(Rect(0, 0, 200, 100));
        v->layer().setBackgroundColor(platform::graphics::Color::white());
        setView(std::move(v));
    }
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
};

class PopoverTest : public testsupport::ManualClockTest {
protected:
    ContentController content;
    Window anchorWindow{Rect(300, 500, 40, 22), WindowStyle::borderless};
    View* anchor = nullptr;

    void SetUp() override
    {
        anchorWindow.setContentView(std::make_unique<View>(Rect(0, 0, 40, 22)));
        // The anchor sits 10 in from the window's left edge, which gives x 310 to 331 on the
        // screen and a middle of 320.5.
        anchor = &anchorWindow.contentView()->addSubview(std::make_unique<View>(Rect(10, 0, 21, 22)));
    }
    // Advances the clock past the fade, then runs the work posted by then. Tests rely on half a
    // second being enough for a fade to end.
    void settle()
    {
        clock.advance(0.5);
        clock.runPosted();
    }
};

} // namespace

TEST_F(PopoverTest, HangsCentredBelowTheRectWithTheArrowAtItsMiddle)
{
    Popover popover(content);
    popover.setContentSize(Size(200, 115));
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    EXPECT_TRUE(popover.isShown());
    const Rect frame = popover.window().frame();
    // The anchor is at x 310..331 and y 500..522 on the screen.
    EXPECT_DOUBLE_EQ(frame.maxY(), 500);
    EXPECT_DOUBLE_EQ(frame.height(), 115 + Popover::arrowLength);
    EXPECT_DOUBLE_EQ(frame.midX(), 320.5);
    // The frame is 200 wide and centred on 320.5, so it starts at 220.5 and the tip is at 320.5 -
    // 220.5 = 100 in the window.
    EXPECT_DOUBLE_EQ(popover.arrowTip().x, 100);
    EXPECT_EQ(popover.window().level(), WindowLevel::keepAbove);
    EXPECT_EQ(content.appeared, 1);
    // The content keeps the origin because the arrow's strip lies above it, at the top of the y-up
    // window.
    EXPECT_EQ(content.view().frame(), Rect(0, 0, 200, 115));

    settle();
    const QImage image = popover.window().renderToImage();
    // The arrow's tip in the popover's colour, its corners clear; the content white.
    const QColor arrow = image.pixelColor(100, 6);
    EXPECT_NEAR(arrow.redF(), 0.23, 0.02);
    EXPECT_NEAR(arrow.blueF(), 0.26, 0.02);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(100, 60), QColor(Qt::white));
}

TEST_F(PopoverTest, FollowsTheContentSize)
{
    Popover popover(content);
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    // Resizing while shown must keep the top edge at the anchor, so the popover grows downward.
    popover.setContentSize(Size(200, 257));
    EXPECT_DOUBLE_EQ(popover.window().frame().height(), 257 + Popover::arrowLength);
    EXPECT_DOUBLE_EQ(popover.window().frame().maxY(), 500);
    EXPECT_EQ(content.view().frame().size, Size(200, 257));
}

TEST_F(PopoverTest, FadesOutOnCloseAndClosesWhenItLosesKeyStatus)
{
    Popover popover(content);
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    settle();
    popover.close();
    // Closing takes effect at once for isShown() and the controller, while the window stays
    // visible until the fade has run.
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(content.disappeared, 1);
    EXPECT_TRUE(popover.window().isVisible()) << "still fading";
    settle();
    EXPECT_FALSE(popover.window().isVisible());

    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    EXPECT_EQ(content.appeared, 2);
    // Posted by hand with the popover's window as sender, so the test needs no real change of
    // focus.
    platform::foundation::NotificationCenter::defaultCenter().post(WindowNotification::didResignKey, &popover.window());
    EXPECT_FALSE(popover.isShown());
    // Another window's resign-key is not ours.
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    platform::foundation::NotificationCenter::defaultCenter().post(WindowNotification::didResignKey, &anchorWindow);
    EXPECT_TRUE(popover.isShown());
}

TEST_F(PopoverTest, ShowingAgainWhileFadingOutKeepsItShown)
{
    Popover popover(content);
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    popover.close();
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    // Runs beyond the end of the fade that close() began; its completion must not hide the window
    // that has been shown again.
    settle();
    EXPECT_TRUE(popover.isShown());
    EXPECT_TRUE(popover.window().isVisible());
}

TEST_F(PopoverTest, TheControllerGetsItsViewBack)
{
    View* view = nullptr;
    {
        Popover popover(content);
        popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
        // Read while the popover still holds the view, to prove below that the same object comes
        // back and is not loaded anew. The popover is destroyed without close(), which must still
        // send one disappear call.
        view = &content.view();
    }
    EXPECT_EQ(&content.view(), view);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(content.disappeared, 1);
}

TEST_F(PopoverTest, StaysOpenWhileItsOwnMenuTakesTheKeyboard)
{
    Popover popover(content);
    popover.setAnimates(false);
    popover.showRelativeToRect(anchor->bounds(), *anchor, PopoverEdge::Below);
    QCoreApplication::processEvents();
    ASSERT_TRUE(popover.window().isKeyWindow());
    Menu menu;
    menu.addItem(std::make_unique<MenuItem>(QStringLiteral("A")));
    // The content view passed here is what links the menu to the popover in this test.
    menu.popUp({320, 480}, &content.view());
    QWindow* menuWindow = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->type() == Qt::Popup)
            menuWindow = w;
    ASSERT_NE(menuWindow, nullptr);
    menuWindow->requestActivate();
    QCoreApplication::processEvents();
    // Without this check the test could pass merely because the focus had never moved.
    ASSERT_EQ(QGuiApplication::focusWindow(), menuWindow) << "the menu has the keyboard";
    // Gives a delayed close the time to happen before the popover is found still open.
    settle();
    EXPECT_TRUE(popover.isShown());
    EXPECT_TRUE(popover.window().isKeyWindow());
    menu.close();
}

// From a bar at any edge the popover opens toward the inside with its arrow at the anchor,
// and stays in the work area; drawn, the arrow's tip is in the popover's colour.
TEST_F(PopoverTest, OpensAwayFromTheBarAtEveryEdgeWithinTheWorkArea)
{
    FakeScreenSource screens;
    // A 30-pixel bar at the bottom: the work area is the rest.
    screens.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("screen"), QRect(0, 0, 1920, 1050)}};
    ScopedScreenSource scope(screens);
    struct Case {
        const char* what;
        Rect anchorWindow; // y-up
        ScreenEdge edge;
        PopoverEdge expectedEdge;
        Rect expected;
        Point tip; // in window coordinates, y-up
    };
    // The arrow adds to the height when the popover is above its anchor, and to the width when it
    // is beside it.
    const double h = 115 + Popover::arrowLength;
    const double w = 200 + Popover::arrowLength;
    // In the bottom case the anchor's middle is 1890.5, so a centred popover would end at 1990.5;
    // it is moved left to 1720 to end at 1920, and the tip stays over the anchor at 170.5. Its
    // bottom is at 30, where the work area starts, not at the anchor's top, 26. In the right case
    // centring on 1051 would reach 1108.5, so the frame drops to 965 and the tip is at 86.
    const Case cases[] = {
        {"bottom bar: above it, arrow down", Rect(1870, 4, 40, 22), ScreenEdge::Bottom, PopoverEdge::Above,
         Rect(1720, 30, 200, h), Point(1890.5 - 1720, 0)},
        {"left bar: right of it, arrow left", Rect(0, 500, 40, 22), ScreenEdge::Left, PopoverEdge::Right,
         Rect(31, 511 - 57.5, w, 115), Point(0, 57.5)},
        {"right bar, high: left of it, lowered into the screen", Rect(1880, 1040, 40, 22), ScreenEdge::Right,
         PopoverEdge::Left, Rect(1890 - w, 1080 - 115, w, 115), Point(w, 1051 - (1080 - 115))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anchorWindow.setFrame(c.anchorWindow);
        EXPECT_EQ(popoverEdgeAwayFrom(c.edge), c.expectedEdge);
        Popover popover(content);
        popover.setAnimates(false);
        popover.setContentSize(Size(200, 115));
        popover.showRelativeToRect(anchor->bounds(), *anchor, popoverEdgeAwayFrom(c.edge));
        EXPECT_EQ(popover.window().frame(), c.expected);
        EXPECT_EQ(popover.arrowTip(), c.tip);
        settle();
        const QImage image = popover.window().renderToImage();
        // Flips the y-up tip into image rows and keeps it a pixel inside the image, as a tip on
        // the border, such as y = 0, would give a row just past the end.
        const QPoint tipPixel(int(std::clamp(c.tip.x, 1.0, image.width() - 2.0)),
                              int(std::clamp(image.height() - c.tip.y, 1.0, image.height() - 2.0)));
        // A couple of pixels in from the tip, toward the body.
        const QPoint inward = tipPixel + QPoint(c.tip.x < 1 ? 3 : c.tip.x >= image.width() - 1 ? -3 : 0,
                                                c.expectedEdge == PopoverEdge::Above ? -3 : 0);
        EXPECT_NEAR(image.pixelColor(inward).redF(), 0.23, 0.03) << "no arrow at the anchor";
        popover.close();
    }
}
