/*
 * Checks the view tree and what hangs on it: converting points between views, window and screen,
 * the layers behind the views, drawing, hit-testing, the responder chain, tracking areas and
 * fades. Views are y-up by default, while a flipped view measures from its top, and many expected
 * numbers come from that difference. Recording views, controllers, windows and area owners append
 * a word to a shared list when called, so a test can compare the order of calls. That list is
 * declared ahead of the objects that write to it and so outlives them.
 */
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QStringList>
#include <QWindow>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;

namespace {

class FlippedView : public View {
public:
    using View::View;
    // Overriding this alone moves the view's origin to its top left. Its subviews' frames are then
    // measured from there too, though a subview that is not flipped stays y-up inside.
    bool isFlipped() const override { return true; }
};

// root (0,0,200,100) y-up
//   a (10,20,100,60)
//     b (5,5,40,30) flipped
//       c (2,3,10,10)
struct ConversionTree {
    // Declaration order matters: root owns the tree, and a, b and c are references into it, each
    // made by adding to the one before. Nothing puts root in a window; its origin (0, 0) lets
    // window coordinates equal its own.
    View root{Rect(0, 0, 200, 100)};
    View& a = root.addSubview(std::make_unique<View>(Rect(10, 20, 100, 60)));
    FlippedView& b = a.addSubview(std::make_unique<FlippedView>(Rect(5, 5, 40, 30)));
    View& c = b.addSubview(std::make_unique<View>(Rect(2, 3, 10, 10)));
};

struct ConversionCase {
    const char* from;
    Point point;
    const char* to; // "" = window
    Point expected;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Returns null for "" and for a name it does not know, and the conversion calls take null as the
// window, so a mistyped name in a case would be tested as the window.
View* pick(ConversionTree& t, const std::string& name)
{
    if (name == "root")
        return &t.root;
    if (name == "a")
        return &t.a;
    if (name == "b")
        return &t.b;
    if (name == "c")
        return &t.c;
    return nullptr;
}

TEST_P(Conversion, ConvertsBetweenViewsAndWindowYUp)
{
    const ConversionCase& p = GetParam();
    ConversionTree t;
    View* from = pick(t, p.from);
    View* to = pick(t, p.to);
    const Point out = from->convertPointToView(p.point, to);
    EXPECT_DOUBLE_EQ(out.x, p.expected.x) << p.from << "->" << p.to;
    EXPECT_DOUBLE_EQ(out.y, p.expected.y) << p.from << "->" << p.to;
    // And back.
    const Point back = from->convertPointFromView(out, to);
    EXPECT_DOUBLE_EQ(back.x, p.point.x);
    EXPECT_DOUBLE_EQ(back.y, p.point.y);
}

// Flipped b, 30 high and at a's (5, 5), maps its (x, y) to a's (5 + x, 35 - y). For (10, 10) that
// is (15, 25), and a's origin (10, 20) makes it (25, 45) in the window.
INSTANTIATE_TEST_SUITE_P(Cases, Conversion,
    ::testing::Values(ConversionCase{"a", {0, 0}, "", {10, 20}},
        ConversionCase{"a", {100, 60}, "", {110, 80}},
        // b is flipped: its (0, 0) is its top-left corner, at a's (5, 35).
        ConversionCase{"b", {0, 0}, "a", {5, 35}},
        ConversionCase{"b", {0, 30}, "a", {5, 5}},
        ConversionCase{"b", {10, 10}, "", {25, 45}},
        // c lies in flipped b at y 3 from the top: its lower left is b's (2, 13), a's (7, 22).
        ConversionCase{"c", {0, 0}, "a", {7, 22}},
        ConversionCase{"c", {0, 10}, "a", {7, 32}},
        ConversionCase{"c", {1, 1}, "b", {3, 12}},
        ConversionCase{"c", {0, 0}, "root", {17, 42}},
        ConversionCase{"root", {17, 42}, "c", {0, 0}}));

TEST(ViewConversion, RectsAndTheScreen)
{
    ConversionTree t;
    // Crossing flipped b swaps which edge is the lower one, yet the result must still have its
    // origin at the lower left and a positive size.
    EXPECT_EQ(t.c.convertRectToView(t.c.bounds(), nullptr), Rect(17, 42, 10, 10));
    EXPECT_EQ(t.a.convertRectFromView(Rect(17, 42, 10, 10), nullptr), Rect(7, 22, 10, 10));

    Window window(Rect(300, 400, 200, 100), WindowStyle::borderless);
    window.setContentView(std::make_unique<View>());
    View& content = *window.contentView();
    View& inner = content.addSubview(std::make_unique<View>(Rect(10, 20, 30, 30)));
    // The content view was created without a frame, so the window must give it its own size.
    EXPECT_EQ(content.frame(), Rect(0, 0, 200, 100));
    // The window's origin, the view's and the point add up: 300 + 10 + 1 = 311 and 400 + 20 + 2 =
    // 422.
    EXPECT_EQ(inner.convertPointToScreen(Point(1, 2)), Point(311, 422));
    EXPECT_EQ(inner.convertPointFromScreen(Point(311, 422)), Point(1, 2));
    EXPECT_EQ(inner.convertRectToScreen(inner.bounds()), Rect(310, 420, 30, 30));
    EXPECT_EQ(window.convertPointFromScreen(Point(300, 400)), Point(0, 0));
}

TEST(ViewLayers, SubviewLayersFollowTheTreeAndLaterLayersLieAbove)
{
    View root(Rect(0, 0, 100, 100));
    View& first = root.addSubview(std::make_unique<View>(Rect(0, 0, 10, 10)));
    auto extra = platform::layers::Layer::make();
    root.layer().addSublayer(extra);
    View& second = root.addSubview(std::make_unique<View>(Rect(0, 0, 10, 10)));
    // The view added last went on top of extra, a layer that belongs to no view, while this call
    // slips its layer in just under first's. Layer and view indexes therefore differ: second is at
    // 3 among the layers but at 2 among the views.
    View& below = root.addSubviewBelow(std::make_unique<View>(Rect(0, 0, 10, 10)), &first);
    const auto& sublayers = root.layer().sublayers();
    ASSERT_EQ(sublayers.size(), 4u);
    EXPECT_EQ(sublayers[0].get(), &below.layer());
    EXPECT_EQ(sublayers[1].get(), &first.layer());
    EXPECT_EQ(sublayers[2].get(), extra.get());
    EXPECT_EQ(sublayers[3].get(), &second.layer());
    ASSERT_EQ(root.subviews().size(), 3u);
    EXPECT_EQ(root.subviews()[0].get(), &below);

    // A view's layer sits at its frame (anchor at the lower left); flipped parents measure from the top.
    FlippedView& flipped = root.addSubview(std::make_unique<FlippedView>(Rect(0, 0, 100, 100)));
    View& inFlipped = flipped.addSubview(std::make_unique<View>(Rect(10, 5, 20, 30)));
    // Layers stay y-up even under a flipped view, so y is the parent's height less the offset from
    // the top and the view's height: 100 - 5 - 30 = 65.
    EXPECT_EQ(inFlipped.layer().frame(), Rect(10, 65, 20, 30));
    second.setFrame(Rect(4, 6, 10, 10));
    EXPECT_EQ(second.layer().position(), Point(4, 6));

    // Hidden and alpha go to the layer; removal takes the layer out.
    second.setHidden(true);
    EXPECT_TRUE(second.layer().isHidden());
    second.setAlphaValue(0.25);
    EXPECT_EQ(second.layer().opacity(), 0.25);
    auto taken = first.removeFromSuperview();
    EXPECT_EQ(taken->layer().superlayer(), nullptr);
    EXPECT_EQ(root.layer().sublayers().size(), 4u);
}

TEST(ViewLayers, LayerFollowsTheFrameWhateverItsAnchorPoint)
{
    // An owner moves a view's anchor to spring it about its centre; later frame changes
    // must still put the layer where the frame says, in plain and flipped superviews.
    struct Case {
        const char* name;
        bool flippedParent;
        Point anchor;
        Rect layerFrame; // the frame (30, 10, 40, 20) in the parent layer's y-up space
    };
    const Case cases[] = {
        {"lower left", false, {0, 0}, {30, 10, 40, 20}},
        {"centre", false, {0.5, 0.5}, {30, 10, 40, 20}},
        {"upper right", false, {1, 1}, {30, 10, 40, 20}},
        {"centre in a flipped parent", true, {0.5, 0.5}, {30, 70, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View root(Rect(0, 0, 100, 100));
        View& parent = c.flippedParent ? root.addSubview(std::make_unique<FlippedView>(Rect(0, 0, 100, 100)))
                                       : root.addSubview(std::make_unique<View>(Rect(0, 0, 100, 100)));
        View& child = parent.addSubview(std::make_unique<View>(Rect(0, 0, 40, 20)));
        // Changes the anchor without moving the layer, as the next check shows. In the flipped
        // parent, 100 high, the child starts at 100 - 0 - 20 = 80.
        child.layer().setAdjustedAnchorPoint(c.anchor);
        EXPECT_EQ(child.layer().frame(), c.flippedParent ? Rect(0, 80, 40, 20) : Rect(0, 0, 40, 20));
        child.setFrameOrigin(Point(30, 10));
        EXPECT_EQ(child.layer().frame(), c.layerFrame);
        EXPECT_EQ(child.layer().anchorPoint(), c.anchor);

        // A scale about that anchor leaves the anchor's point in place.
        child.layer().setScale(0.5, 0.5);
        const Rect f = c.layerFrame;
        // For the centre case this is (30 + 0.5 * 40, 10 + 0.5 * 20) = (50, 20). The layer's
        // position is its anchor in the parent, so scaling must leave it there while the frame
        // shrinks from 40 to 20 wide.
        const Point anchorInParent(f.x() + c.anchor.x * f.width(), f.y() + c.anchor.y * f.height());
        EXPECT_EQ(child.layer().position(), anchorInParent);
        EXPECT_EQ(child.layer().frame().width(), 20);
    }
}

// A view that draws a colour into its own content.
class SwatchView : public View {
public:
    SwatchView(const Rect& frame, Color color) : View(frame), m_color(color) {}
    // Fills from y 0 to half the height in the view's own coordinates, after the base class has
    // drawn. The same call thus covers the bottom half of a y-up view and the top half of a
    // flipped one.
    void draw(platform::graphics::DrawingContext& context, const Rect& dirtyRect) override
    {
        View::draw(context, dirtyRect);
        ++draws;
        // The lower half only: shows which way up the view draws.
        context.fillRect(Rect(0, 0, bounds().width(), bounds().height() / 2), m_color);
    }
    int draws = 0;

private:
    Color m_color;
};

class FlippedSwatch : public SwatchView {
public:
    using SwatchView::SwatchView;
    bool isFlipped() const override { return true; }
};

TEST(ViewDrawing, DrawsInItsOwnCoordinatesYUpUnlessFlipped)
{
    View root(Rect(0, 0, 40, 20));
    root.layer().setBackgroundColor(Color::white());
    root.addSubview(std::make_unique<SwatchView>(Rect(0, 0, 20, 20), Color(0, 0, 1, 1)));
    root.addSubview(std::make_unique<FlippedSwatch>(Rect(20, 0, 20, 20), Color(0, 1, 0, 1)));
    // Image rows count down from the top, so row 15 of 20 lies in the lower half and row 4 in the
    // upper. The white half is root's background showing through.
    const QImage image = root.renderToImage();
    // The y-up view's (0, 0) is its lower left: blue at the bottom rows.
    EXPECT_EQ(image.pixelColor(5, 15), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 4), QColor(Qt::white));
    // The flipped view's (0, 0) is its upper left: green at the top rows.
    EXPECT_EQ(image.pixelColor(25, 4), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(25, 15), QColor(Qt::white));
}

// Hit-testing and the responder chain -------------------------------------------------

struct Log {
    QStringList lines;
};

class RecordingView : public View {
public:
    RecordingView(const Rect& frame, QString name, Log& log, bool handles) : View(frame), m_name(std::move(name)), m_log(log), m_handles(handles)
    {
        // Uses m_name because the parameter has already been moved from.
        setIdentifier(m_name);
    }
    // Logs before passing the event on, so the list reads in the order in which the chain is
    // climbed. With m_handles set the event stops here; otherwise the base class hands it to the
    // next responder.
    void mouseDown(const MouseEvent& event) override
    {
        m_log.lines << m_name + QStringLiteral(".down");
        if (!m_handles)
            View::mouseDown(event);
    }
    void mouseUp(const MouseEvent& event) override
    {
        m_log.lines << m_name + QStringLiteral(".up");
        if (!m_handles)
            View::mouseUp(event);
    }
    void keyDown(const KeyEvent& event) override
    {
        m_log.lines << m_name + QStringLiteral(".key");
        if (!m_handles)
            View::keyDown(event);
    }
    bool acceptsFirstResponder() const override { return m_acceptsFirst; }
    bool m_acceptsFirst = false;

private:
    QString m_name;
    Log& m_log;
    bool m_handles;
};

class RecordingController : public ViewController {
public:
    explicit RecordingController(Log& log) : m_log(log) {}
    // This content view does not handle events, so they climb through it to the controller.
    void loadView() override { setView(std::make_unique<RecordingView>(Rect(0, 0, 100, 100), QStringLiteral("content"), m_log, false)); }
    void viewDidLoad() override { m_log.lines << QStringLiteral("didLoad"); }
    void viewWillAppear() override { m_log.lines << QStringLiteral("willAppear"); }
    void viewDidAppear() override { m_log.lines << QStringLiteral("didAppear"); }
    void viewDidDisappear() override { m_log.lines << QStringLiteral("didDisappear"); }
    void mouseDown(const MouseEvent& event) override
    {
        m_log.lines << QStringLiteral("controller.down");
        // The controller sits between its view and the window in the chain; without this call the
        // event would end here.
        ViewController::mouseDown(event);
    }
    void keyDown(const KeyEvent& event) override
    {
        m_log.lines << QStringLiteral("controller.key");
        ViewController::keyDown(event);
    }

private:
    Log& m_log;
};

class RecordingWindow : public Window {
public:
    RecordingWindow(Log& log) : Window(Rect(0, 0, 100, 100), WindowStyle::titled), m_log(log) {}
    void mouseDown(const MouseEvent&) override { m_log.lines << QStringLiteral("window.down"); }
    void keyDown(const KeyEvent&) override { m_log.lines << QStringLiteral("window.key"); }

private:
    Log& m_log;
};

// Takes the point in window coordinates, measured up from the lower left.
MouseEvent mouse(MouseEvent::Type type, Point p)
{
    MouseEvent e;
    e.type = type;
    e.locationInWindow = p;
    e.clickCount = 1;
    return e;
}

class ResponderChain : public testsupport::ManualClockTest {};

TEST_F(ResponderChain, HitTestingPicksTheDeepestVisibleViewAndUnhandledEventsClimb)
{
    Log log;
    RecordingWindow window(log);
    window.setContentViewController(std::make_unique<RecordingController>(log));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("didLoad")});
    View& content = *window.contentView();
    auto& outer = content.addSubview(std::make_unique<RecordingView>(Rect(10, 10, 60, 60), QStringLiteral("outer"), log, false));
    auto& inner = outer.addSubview(std::make_unique<RecordingView>(Rect(10, 10, 20, 20), QStringLiteral("inner"), log, false));
    auto& transparent = outer.addSubview(std::make_unique<RecordingView>(Rect(35, 10, 20, 20), QStringLiteral("glass"), log, false));
    transparent.setHitTestingEnabled(false);
    auto& hidden = outer.addSubview(std::make_unique<RecordingView>(Rect(10, 35, 20, 20), QStringLiteral("hidden"), log, true));
    hidden.setHidden(true);

    // In window terms inner covers 20 to 40 both ways, the glass starts at (45, 20) and the hidden
    // view at (20, 45). The points (50, 25) and (25, 50) therefore fall inside the two views that
    // must be passed over.
    EXPECT_EQ(content.hitTest(Point(25, 25)), &inner);
    EXPECT_EQ(content.hitTest(Point(50, 25)), &outer); // through the glass
    EXPECT_EQ(content.hitTest(Point(25, 50)), &outer); // hidden views take nothing
    EXPECT_EQ(content.hitTest(Point(5, 5)), &content);
    EXPECT_EQ(content.hitTest(Point(150, 5)), nullptr);

    log.lines.clear();
    window.sendMouseEvent(mouse(MouseEvent::Type::LeftMouseDown, Point(25, 25)));
    EXPECT_EQ(log.lines, (QStringList{"inner.down", "outer.down", "content.down", "controller.down", "window.down"}));

    // The release goes to the pressed view even outside it.
    log.lines.clear();
    // The point (90, 90) lies outside inner and outer, so the target has to be remembered from the
    // press and not hit-tested again.
    window.sendMouseEvent(mouse(MouseEvent::Type::LeftMouseUp, Point(90, 90)));
    EXPECT_EQ(log.lines.first(), QStringLiteral("inner.up"));

    // Keys go to the first responder, then up the same chain.
    log.lines.clear();
    // The window asks acceptsFirstResponder() before it agrees, so this has to be set first.
    inner.m_acceptsFirst = true;
    ASSERT_TRUE(window.makeFirstResponder(&inner));
    KeyEvent key;
    key.type = KeyEvent::Type::KeyDown;
    key.key = Key::Escape;
    EXPECT_EQ(key.keyCode(), 53);
    window.sendKeyEvent(key);
    EXPECT_EQ(log.lines, (QStringList{"inner.key", "outer.key", "content.key", "controller.key", "window.key"}));

    // A removed first responder leaves the window as first responder.
    auto gone = inner.removeFromSuperview();
    // The variable gone still holds the removed view, so it is the removal and not its destruction
    // that resets the first responder.
    EXPECT_EQ(window.firstResponder(), &window);
    EXPECT_FALSE(window.makeFirstResponder(&outer)); // does not accept
    EXPECT_EQ(window.firstResponder(), &window);
}

TEST_F(ResponderChain, ControllerViewLoadsOnceAndAppearsWithItsWindow)
{
    Log log;
    auto controller = std::make_unique<RecordingController>(log);
    RecordingController& c = *controller;
    EXPECT_FALSE(c.isViewLoaded());
    // The first call to view() loads it and the second returns the same one, hence a single
    // didLoad.
    View& view = c.view();
    EXPECT_EQ(&c.view(), &view);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("didLoad")});
    EXPECT_EQ(view.viewController(), &c);

    Window window(Rect(0, 0, 100, 100), WindowStyle::titled);
    window.setContentViewController(std::move(controller));
    log.lines.clear();
    window.orderFront();
    window.orderOut();
    window.orderFront();
    // Showing the window a second time repeats the appear calls but not didLoad, since the loaded
    // view is kept.
    EXPECT_EQ(log.lines, (QStringList{"willAppear", "didAppear", "didDisappear", "willAppear", "didAppear"}));
    window.orderOut();

    // A plain controller makes an empty view of zero size.
    ViewController plain;
    EXPECT_EQ(plain.view().frame(), Rect());
    EXPECT_TRUE(plain.view().subviews().empty());
}

// Tracking areas ----------------------------------------------------------------------

class AreaOwner : public TrackingAreaOwner {
public:
    explicit AreaOwner(QStringList& log) : m_log(log) {}
    void mouseEntered(const MouseEvent&) override { m_log << QStringLiteral("entered"); }
    void mouseExited(const MouseEvent&) override { m_log << QStringLiteral("exited"); }
    void mouseMoved(const MouseEvent&) override { m_log << QStringLiteral("moved"); }

private:
    QStringList& m_log;
};

class TrackingAreas : public testsupport::ManualClockTest {};

TEST_F(TrackingAreas, EnterExitAndMovesReachOnlyALiveOwner)
{
    QStringList log;
    Window window(Rect(0, 0, 100, 100), WindowStyle::borderless);
    window.setContentView(std::make_unique<View>());
    View& view = window.contentView()->addSubview(std::make_unique<View>(Rect(10, 10, 20, 20)));
    auto owner = std::make_unique<AreaOwner>(log);
    // With InVisibleRect the empty rectangle given here does not count; the area covers what shows
    // of the view. ActiveAlways lets it report although this window is never made key.
    view.addTrackingArea(std::make_unique<TrackingArea>(Rect(), TrackingArea::MouseEnteredAndExited | TrackingArea::MouseMoved |
            TrackingArea::ActiveAlways | TrackingArea::InVisibleRect, owner.get()));

    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(5, 5)));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(15, 15)));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(16, 15)));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(50, 50)));
    // The point (5, 5) misses the view. The step onto it counts as both an entry and a move,
    // whereas the step off is an exit with no move.
    EXPECT_EQ(log, (QStringList{"entered", "moved", "moved", "exited"}));

    // The area follows the bounds.
    log.clear();
    view.setFrame(Rect(10, 10, 60, 60));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(50, 50)));
    // The pointer is at the same (50, 50) that was outside before; the view now reaches to 70, so
    // the area takes it in.
    EXPECT_EQ(log, (QStringList{"entered", "moved"}));

    // The pointer leaving the window is an exit.
    log.clear();
    window.pointerLeft();
    EXPECT_EQ(log, QStringList{"exited"});

    // A destroyed owner hears nothing, and nothing breaks.
    log.clear();
    owner.reset();
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(50, 50)));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(90, 90)));
    EXPECT_TRUE(log.isEmpty());
    // The area stays on the view after its owner has gone, and its owner pointer reads as null
    // instead of dangling.
    EXPECT_EQ(view.trackingAreas().front()->owner(), nullptr);
}

// A pointer that jumps onto a view sends the window an enter and no motion after it.
TEST_F(TrackingAreas, TheWindowsEnterReachesTheAreasUnderThePointer)
{
    QStringList log;
    Window window(Rect(0, 0, 100, 100), WindowStyle::borderless);
    // Reaches the Qt window as its objectName, by which the loop below finds it.
    window.setIdentifier(QStringLiteral("enter-window"));
    window.setContentView(std::make_unique<View>());
    View& view = window.contentView()->addSubview(std::make_unique<View>(Rect(10, 10, 20, 20)));
    AreaOwner owner(log);
    view.addTrackingArea(std::make_unique<TrackingArea>(
        Rect(), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways | TrackingArea::InVisibleRect, &owner));
    window.orderFront();
    QWindow* qt = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QStringLiteral("enter-window"))
            qt = w;
    ASSERT_NE(qt, nullptr);

    // Qt's (15, 80) from the top is our (15, 20): on the view. (50, 20) is beside it.
    struct Case {
        QPointF at;
        QStringList heard;
    };
    for (const Case& c : {Case{QPointF(50, 20), {}}, Case{QPointF(15, 80), {"entered"}}}) {
        log.clear();
        QEnterEvent enter(c.at, c.at, qt->mapToGlobal(c.at));
        QCoreApplication::sendEvent(qt, &enter);
        EXPECT_EQ(log, c.heard) << c.at.x() << "," << c.at.y();
        // Ending a round with a leave puts the pointer outside again, so that the next enter is
        // not taken for a pointer already there.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(qt, &leave);
    }
    EXPECT_EQ(log, (QStringList{"entered", "exited"}));
}

TEST_F(TrackingAreas, KeyWindowOnlyAreasAndRemovalInsideACallback)
{
    QStringList log;
    Window window(Rect(0, 0, 100, 100), WindowStyle::titled);
    window.setContentView(std::make_unique<View>());
    View& content = *window.contentView();
    AreaOwner keyOwner(log);
    content.addTrackingArea(std::make_unique<TrackingArea>(Rect(0, 0, 50, 50),
        TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInKeyWindow, &keyOwner));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(10, 10)));
    EXPECT_TRUE(log.isEmpty()); // not key yet

    window.makeKeyAndOrderFront();
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(11, 10)));
    EXPECT_EQ(log, QStringList{"entered"});
    // Hiding the window must produce the exit by itself, with no mouse event to set it off.
    window.orderOut();
    EXPECT_EQ(log, (QStringList{"entered", "exited"}));

    // An owner that removes its own area (and the view) while being told.
    class SelfRemoving : public TrackingAreaOwner {
    public:
        View* view = nullptr;
        int calls = 0;
        void mouseEntered(const MouseEvent& e) override
        {
            ++calls;
            // The view is taken out in the middle of a delivery, and gone gives it up when this
            // call returns. The window must not touch the area or the view after that, and target
            // must not be used once the event has been sent.
            view->removeTrackingArea(*e.trackingArea);
            auto gone = view->removeFromSuperview();
        }
    } remover;
    View& target = content.addSubview(std::make_unique<View>(Rect(60, 60, 20, 20)));
    remover.view = &target;
    target.addTrackingArea(std::make_unique<TrackingArea>(Rect(0, 0, 20, 20), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways, &remover));
    // The pointer enters both areas at once, but once the first has told the owner, the view is
    // out of the tree and the second must stay silent. That is why one call is expected.
    target.addTrackingArea(std::make_unique<TrackingArea>(Rect(0, 0, 20, 20), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways, &remover));
    window.sendMouseEvent(mouse(MouseEvent::Type::MouseMoved, Point(65, 65)));
    EXPECT_EQ(remover.calls, 1);
}

} // namespace

namespace {

class ViewAnimation : public testsupport::ManualClockTest {};

TEST_F(ViewAnimation, HideFadesOutThenHidesAndShowFadesBackIn)
{
    View view(Rect(0, 0, 10, 10));
    bool done = false;
    view.animateHidden(true, 0.1, [&](bool finished) { done = finished; });
    clock.advance(0.05);
    EXPECT_GT(view.layer().opacity(), 0.0);
    EXPECT_LT(view.layer().opacity(), 1.0);
    // The view is hidden when the fade is over, not when it starts, or there would be nothing to
    // see fading.
    EXPECT_FALSE(view.isHidden());
    clock.advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(view.isHidden());
    // The fade works on the layer's opacity; the view's own alpha value stays 1 and is what a
    // later show fades back to.
    EXPECT_EQ(view.alphaValue(), 1.0);

    view.animateHidden(false, 0.4);
    EXPECT_FALSE(view.isHidden());
    // Showing goes the other way round: the view is unhidden at once and the opacity climbs from
    // 0.
    EXPECT_EQ(view.layer().opacity(), 0.0);
    clock.advance(0.5);
    EXPECT_EQ(view.layer().opacity(), 1.0);

    // A replaced fade does not hide the view.
    bool replacedFinished = true;
    // The flag starts out true, so finding it false proves that the callback ran and reported the
    // fade as cut short.
    view.animateHidden(true, 0.1, [&](bool finished) { replacedFinished = finished; });
    view.animateAlphaValue(0.5, 0.2);
    // Outlasts both durations, 0.1 and 0.2, so a hide that was still pending would have taken
    // effect by now.
    clock.advance(0.3);
    EXPECT_FALSE(replacedFinished);
    EXPECT_FALSE(view.isHidden());
    EXPECT_EQ(view.alphaValue(), 0.5);
    EXPECT_DOUBLE_EQ(view.layer().opacity(), 0.5);
}

} // namespace
