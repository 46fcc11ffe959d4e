#include "platform/foundation/Clock.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace graphics = platform::graphics;
using platform::graphics::Point;
using platform::graphics::Rect;
using namespace platform::ui;

namespace {

// A primary screen of 1920 x 1080 at Qt's (0, 0) and a second one to its right, lower
// down and smaller, as Qt reports them (y-down).
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest()
    {
        source.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")},
                          {QRect(1920, 200, 1280, 1024), 2.0, QStringLiteral("side")}};
    }
    ~ScreensTest() override { Screens::setStatusItemLocator(nullptr); }

    FakeScreenSource source;
    ScopedScreenSource scope{source};
};

struct PointCase {
    QPointF qt;
    Point screen;
};

TEST_F(ScreensTest, ConvertsPointsBetweenQtAndScreenSpaceBothWays)
{
    const PointCase cases[] = {
        {{0, 1080}, {0, 0}},         // lower left of the first screen: the origin
        {{0, 0}, {0, 1080}},         // its upper left
        {{1919, 12}, {1919, 1068}},  // near the tray
        {{1920, 200}, {1920, 880}},  // upper left of the side screen
        {{3199, 1223}, {3199, -143}}, // below the first screen's bottom: negative y
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Screens::fromQtGlobal(c.qt), c.screen) << c.qt.x() << "," << c.qt.y();
        EXPECT_EQ(Screens::toQtGlobal(c.screen), c.qt);
    }
}

TEST_F(ScreensTest, RectanglesKeepTheirSizeAndSwapTopAndBottom)
{
    // The 24 x 22 tray icon at Qt's (1895, 1).
    EXPECT_EQ(Screens::fromQtGlobal(QRectF(1895, 1, 24, 22)), Rect(1895, 1057, 24, 22));
    EXPECT_EQ(Screens::toQtGlobal(Rect(1895, 1057, 24, 22)), QRectF(1895, 1, 24, 22));
    // A rectangle with a negative size is standardised first.
    EXPECT_EQ(Screens::toQtGlobal(Rect(1919, 1079, -24, -22)), QRectF(1895, 1, 24, 22));
}

TEST_F(ScreensTest, ListsScreensInYUpSpaceWithTheFirstAtTheOrigin)
{
    const auto screens = Screens::list();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1].frame, Rect(1920, -144, 1280, 1024));
    EXPECT_EQ(screens[1].devicePixelRatio, 2.0);
    EXPECT_EQ(Screens::first()->name, QStringLiteral("primary"));
}

TEST_F(ScreensTest, MainScreenIsTheStatusItemsElseThePrimary)
{
    EXPECT_EQ(Screens::main()->name, QStringLiteral("primary"));
    Screens::setStatusItemLocator([] { return std::optional<Rect>(Rect(3000, 700, 24, 22)); });
    EXPECT_EQ(Screens::main()->name, QStringLiteral("side"));
    // An item known nowhere on any screen (being re-docked) leaves the primary.
    Screens::setStatusItemLocator([] { return std::optional<Rect>(Rect(-500, -500, 24, 22)); });
    EXPECT_EQ(Screens::main()->name, QStringLiteral("primary"));
    Screens::setStatusItemLocator([] { return std::optional<Rect>(); });
    EXPECT_EQ(Screens::main()->name, QStringLiteral("primary"));
}

TEST_F(ScreensTest, AScreenWithoutHeightCountsAsNoScreen)
{
    // Such a screen would make every mapping that divides by the height blow up.
    source.screens = {{QRect(0, 0, 1920, 0), 1.0, QStringLiteral("flat")}};
    EXPECT_FALSE(Screens::main());
    EXPECT_FALSE(Screens::first());
    source.screens = {{QRect(0, 0, 1920, -5), 1.0, QStringLiteral("negative")}};
    EXPECT_FALSE(Screens::main());
    source.screens.clear();
    EXPECT_FALSE(Screens::main());
    EXPECT_TRUE(Screens::list().empty());
}

TEST_F(ScreensTest, TheWorkAreaIsTheScreenLessThePanelsStruts)
{
    source.screens[0].qtWorkArea = QRect(0, 30, 1920, 1050); // a 30-pixel panel at the top
    source.screens[1].qtWorkArea = QRect(0, 0, 4000, 4000);  // a work area over both: the screen
    const auto screens = Screens::list();
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, 1920, 1050));
    EXPECT_EQ(screens[1].visibleFrame, screens[1].frame);
    source.screens[0].qtWorkArea = QRect();
    EXPECT_EQ(Screens::list()[0].visibleFrame, Rect(0, 0, 1920, 1080)) << "no work area: the whole screen";
}

TEST_F(ScreensTest, AnItemsEdgeIsTheNearestUnlessTheBarSaysOtherwise)
{
    const Rect screen(0, 0, 1920, 1080);
    struct Case {
        Rect item;
        ScreenEdge edge;
    };
    const Case cases[] = {
        {Rect(1800, 1058, 21, 22), ScreenEdge::Top},
        {Rect(1800, 1, 21, 22), ScreenEdge::Bottom},
        {Rect(2, 500, 22, 21), ScreenEdge::Left},
        {Rect(1896, 500, 22, 21), ScreenEdge::Right},
        {Rect(0, 1058, 22, 22), ScreenEdge::Top},    // corners: the bar across the screen
        {Rect(1898, 1057, 22, 22), ScreenEdge::Top}, // trayer at the top right
        {Rect(1898, 4, 22, 22), ScreenEdge::Bottom},
        {Rect(1898, 30, 22, 22), ScreenEdge::Right}, // more than its height up: the side
    };
    for (const Case& c : cases)
        EXPECT_EQ(Screens::nearestEdge(c.item, screen), c.edge) << c.item.x() << "," << c.item.y();

    // On the item, the bar's own edge counts; elsewhere the position does.
    Screens::setStatusItemLocator([] { return std::optional<Rect>(Rect(1800, 1058, 21, 22)); });
    Screens::setStatusItemEdgeLocator([] { return ScreenEdge::Left; });
    EXPECT_EQ(Screens::edgeFor(Rect(1805, 1060, 10, 10)), ScreenEdge::Left);
    EXPECT_EQ(Screens::edgeFor(Rect(1800, 2, 21, 22)), ScreenEdge::Bottom);
    Screens::setStatusItemEdgeLocator(nullptr);
}

// A 300 x 200 window hung from a 22-point icon at each edge of a screen whose work area
// leaves out a 30-point panel along that edge.
TEST_F(ScreensTest, WindowsHangTowardTheInsideAndStayInTheWorkArea)
{
    const graphics::Size size(300, 200);
    struct Case {
        const char* what;
        Rect anchor;
        ScreenEdge edge;
        Rect area;
        Rect expected;
    };
    const Case cases[] = {
        {"top, in the middle: centred under it", Rect(900, 1054, 22, 22), ScreenEdge::Top, Rect(0, 0, 1920, 1050),
         Rect(761, 854, 300, 200)},
        {"top right: moved left to the edge", Rect(1895, 1054, 22, 22), ScreenEdge::Top, Rect(0, 0, 1920, 1050),
         Rect(1620, 854, 300, 200)},
        {"top, icon below the area's top: as under any bar", Rect(900, 1040, 22, 22), ScreenEdge::Top,
         Rect(0, 0, 1920, 1050), Rect(761, 840, 300, 200)},
        {"bottom: above it", Rect(900, 4, 22, 22), ScreenEdge::Bottom, Rect(0, 30, 1920, 1050),
         Rect(761, 30, 300, 200)},
        {"bottom right: above it, moved left", Rect(1895, 4, 22, 22), ScreenEdge::Bottom, Rect(0, 30, 1920, 1050),
         Rect(1620, 30, 300, 200)},
        {"bottom left", Rect(2, 4, 22, 22), ScreenEdge::Bottom, Rect(0, 30, 1920, 1050), Rect(0, 30, 300, 200)},
        {"left: beside it", Rect(4, 500, 22, 22), ScreenEdge::Left, Rect(30, 0, 1890, 1080), Rect(30, 411, 300, 200)},
        {"left, low: raised into the area", Rect(4, 10, 22, 22), ScreenEdge::Left, Rect(30, 0, 1890, 1080),
         Rect(30, 0, 300, 200)},
        {"right: beside it", Rect(1894, 500, 22, 22), ScreenEdge::Right, Rect(0, 0, 1890, 1080),
         Rect(1590, 411, 300, 200)},
        {"right, high: lowered into the area", Rect(1894, 1050, 22, 22), ScreenEdge::Right, Rect(0, 0, 1890, 1080),
         Rect(1590, 880, 300, 200)},
        {"larger than the area: its top left stays in", Rect(900, 4, 22, 22), ScreenEdge::Bottom,
         Rect(0, 30, 200, 100), Rect(0, -70, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect frame = Screens::placeAwayFromEdge(c.anchor, size, c.edge, c.area);
        EXPECT_EQ(frame, c.expected);
    }
}

// Qt's own offscreen screen is 800 x 800; the test's is 1920 x 1080. A window's frame and
// the pointer over it are converted against the same screen: the test's.
TEST_F(ScreensTest, AWindowLandsWhereThePointersConversionSaysUnderTheTestsScreen)
{
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    Window window(Rect(100, 200, 50, 40), WindowStyle::borderless);
    window.setIdentifier(QStringLiteral("screens-window"));
    window.setContentView(std::make_unique<View>());
    window.orderFront();
    QWindow* qt = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QStringLiteral("screens-window"))
            qt = w;
    ASSERT_NE(qt, nullptr);
    // y-up 200..240 on a 1080-high screen is Qt's 840..880.
    EXPECT_EQ(qt->geometry(), QRect(100, 840, 50, 40));
    EXPECT_EQ(Screens::fromQtGlobal(QRectF(qt->geometry())), window.frame());

    struct Seen : View {
        using View::View;
        void mouseDown(const MouseEvent& e) override { events.push_back(e); }
        std::vector<MouseEvent> events;
    };
    auto& seen = static_cast<Seen&>(window.contentView()->addSubview(std::make_unique<Seen>(Rect(0, 0, 50, 40))));
    const QPointF local(10, 30), global(110, 870);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt, &press);
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events.front().locationOnScreen, Screens::fromQtGlobal(global));
    EXPECT_EQ(seen.events.front().locationOnScreen, Point(110, 210));
    // The point in the window and on the screen agree.
    EXPECT_EQ(seen.events.front().locationInWindow + Point(window.frame().x(), window.frame().y()),
              seen.events.front().locationOnScreen);
    window.orderOut();
    clock.runPosted();
}

TEST(Pointer, HidesAndUnhidesBalanced)
{
    FakePointer pointer;
    ScopedPointer scope(pointer);
    Pointer::current().unhide(); // nothing to undo
    Pointer::current().hide();
    Pointer::current().hide();
    Pointer::current().unhide();
    EXPECT_TRUE(pointer.hidden);
    Pointer::current().unhide();
    EXPECT_FALSE(pointer.hidden);
    EXPECT_EQ(pointer.hideCount(), 0);
    // Only the first hide and the last unhide reach the server; the stray one at the
    // start sent nothing.
    EXPECT_EQ(pointer.hidesSent, 1);
    EXPECT_EQ(pointer.unhidesSent, 1);
    Pointer::current().unhide();
    EXPECT_EQ(pointer.unhidesSent, 1);
}

TEST(Pointer, TheWarpsOwnMotionIsRecognisedOnce)
{
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    FakePointer pointer;
    pointer.warp(Point(100, 200));
    EXPECT_EQ(pointer.warps, 1);
    EXPECT_FALSE(pointer.isWarpMotion(Point(300, 200))); // elsewhere: the user's
    EXPECT_TRUE(pointer.isWarpMotion(Point(100.4, 199.6)));
    EXPECT_FALSE(pointer.isWarpMotion(Point(100, 200))); // only once
    pointer.warp(Point(10, 10));
    clock.advance(1);
    EXPECT_FALSE(pointer.isWarpMotion(Point(10, 10))); // too late to be the warp's
}

TEST(Pointer, TheArrowImageHasItsTipAtTheHotspot)
{
    const platform::graphics::Image arrow = Pointer::arrowImage();
    ASSERT_FALSE(arrow.isNull());
    EXPECT_EQ(arrow.size(), platform::graphics::Size(18, 24));
    for (const double scale : {1.0, 2.0}) {
        const QImage pixels = arrow.rasterized(scale);
        ASSERT_FALSE(pixels.isNull());
        // The hotspot, y-up from the lower left: painted; the points just above and to
        // its left are not.
        const int x = int(Pointer::arrowHotspot().x * scale);
        const int y = int((arrow.size().height - Pointer::arrowHotspot().y) * scale);
        EXPECT_GT(qAlpha(pixels.pixel(x, y + int(scale))), 128) << scale;
        EXPECT_EQ(qAlpha(pixels.pixel(x - int(2 * scale), y - int(2 * scale))), 0) << scale;
        EXPECT_EQ(qAlpha(pixels.pixel(pixels.width() - 1, 0)), 0) << scale;
    }
}

} // namespace
