/*
 * Exercises windows from both ends: synthetic Qt events go in through the underlying QWindow, and
 * the results are read from recording views, posted notifications, logged lines and rendered
 * images. The tests built on the fixture share a 200 by 100 window with one event-recording view
 * in it. Window coordinates run upwards from the bottom edge while Qt's run downwards, so
 * positions are mirrored by the window's height. Posted work and timeouts follow the manual clock,
 * whereas focus and expose events need processEvents, so the order of those calls decides what a
 * test sees. Application, notification centre, log sink and screen locator outlive a test, so
 * changes to them are undone.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <functional>

using namespace platform::ui;
using platform::foundation::NotificationCenter;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;

namespace {

// Equals 16777215, the limit Qt itself uses for a window without a maximum size; a resizable
// window is expected to report it in both directions.
constexpr int kNoMaximumSize = (1 << 24) - 1;

// Matches on objectName, which is where the tests expect the identifier given to
// Window::setIdentifier to end up. Returns the first match, or null when there is none, so callers
// assert on the result before they send events to it.
QWindow* qtWindowNamed(const QString& name)
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

// Records what reaches it instead of acting on it, one list per kind of event, so a test can check
// count, order and contents. Handlers that are not overridden, such as the one for a right button
// release, leave no trace here.
class Target : public View {
public:
    using View::View;
    void mouseDown(const MouseEvent& e) override { events << e; }
    void mouseDragged(const MouseEvent& e) override { events << e; }
    void mouseUp(const MouseEvent& e) override { events << e; }
    void rightMouseDown(const MouseEvent& e) override { events << e; }
    void keyDown(const KeyEvent& e) override { keys << e; }
    // Modifier presses share the list with ordinary keys, so the type field is what tells them
    // apart.
    void flagsChanged(const KeyEvent& e) override { keys << e; }
    void inputMethodEvent(const InputMethodEvent& e) override { commits << e.commitString; }
    void scrollWheel(const ScrollWheelEvent& e) override { scrolls << e; }
    bool acceptsInputMethod() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    // The null view means window coordinates: for a target at (20, 10) the caret rectangle becomes
    // (22, 12, 1, 10).
    Rect inputMethodCursorRect() const override { return convertRectToView(Rect(2, 2, 1, 10), nullptr); }
    QList<MouseEvent> events;
    QList<KeyEvent> keys;
    QStringList commits;
    QList<ScrollWheelEvent> scrolls;
};

// The base class supplies the manual clock on which posted display work and timeouts run; a test
// moves it with runPosted and advance.
class WindowTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<Window>(Rect(100, 100, 200, 100), WindowStyle::titled);
        // The identifier is the handle by which qtWindowNamed finds the QWindow again.
        window->setIdentifier(QStringLiteral("test-window"));
        window->setContentView(std::make_unique<View>());
        // The content view owns the target and addSubview hands back a reference to it. It covers
        // x 20 to 70 and y 10 to 50 from the bottom, and the positions in the tests are chosen to
        // fall inside or outside that area.
        target = &window->contentView()->addSubview(std::make_unique<Target>(Rect(20, 10, 50, 40)));
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<Window> window;
    // Not owned: it points into the window's view tree and dangles as soon as the window is reset.
    Target* target = nullptr;
};

TEST_F(WindowTest, QtMouseAndKeyEventsReachViewsYUp)
{
    window->makeKeyAndOrderFront();
    QWindow* qt = qtWindowNamed(QStringLiteral("test-window"));
    ASSERT_NE(qt, nullptr);
    // The y values below are worked out for a height of exactly 100, so another height would make
    // the later checks meaningless.
    ASSERT_EQ(qt->height(), 100);

    // Qt's (30, 80) from the top is our (30, 20) from the bottom: inside the target.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 80), qt->mapToGlobal(QPointF(30, 80)), Qt::LeftButton, Qt::LeftButton,
        Qt::ShiftModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(qt, &press);
    // A move carries no button of its own; the left button among the held ones is what makes it a
    // drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(190, 5), qt->mapToGlobal(QPointF(190, 5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(190, 5), qt->mapToGlobal(QPointF(190, 5)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt, &release);

    // The drag and the release lie at (190, 95), well outside the target, and still count here:
    // the view that took the press gets the rest of the gesture.
    ASSERT_EQ(target->events.size(), 3);
    EXPECT_EQ(target->events[0].type, MouseEvent::Type::LeftMouseDown);
    EXPECT_EQ(target->events[0].locationInWindow, Point(30, 20));
    // Qt's Alt is expected to arrive as Option.
    EXPECT_EQ(target->events[0].modifiers, Modifier::Shift | Modifier::Option);
    EXPECT_EQ(target->events[0].window, window.get());
    EXPECT_EQ(target->events[1].type, MouseEvent::Type::LeftMouseDragged);
    EXPECT_EQ(target->events[1].locationInWindow, Point(190, 95));
    EXPECT_EQ(target->events[2].type, MouseEvent::Type::LeftMouseUp);
    // Pressing made the view first responder; keys follow.
    EXPECT_EQ(window->firstResponder(), target);

    // With Control held the text is a control character rather than a letter, so the shortcut has
    // to be matched by key. Qt's Control modifier is expected to arrive as Command.
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    QCoreApplication::sendEvent(qt, &z);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(qt, &escape);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(qt, &shift);
    ASSERT_EQ(target->keys.size(), 3);
    EXPECT_TRUE(target->keys[0].matches(Key::Z, Modifier::Command));
    EXPECT_EQ(target->keys[1].keyCode(), 53);
    EXPECT_EQ(target->keys[2].type, KeyEvent::Type::FlagsChanged);

    // Input methods: the editor answers the queries and gets the commits.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
    // Sent after the press on purpose: the answers come from the first responder, which the press
    // made the target.
    QCoreApplication::sendEvent(qt, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    // (22, 12) y-up in a 100-high window is Qt's (22, 78) from the top.
    EXPECT_EQ(query.value(Qt::ImCursorRectangle).toRectF(), QRectF(22, 78, 1, 10));
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("ä"));
    QCoreApplication::sendEvent(qt, &commit);
    EXPECT_EQ(target->commits, QStringList{QStringLiteral("ä")});
    window->orderOut();
}

// A wheel's notch arrives as lines, a touchpad's movement as points; both reach the view
// under the pointer with positive y towards the content's top, and a scroll beside every
// view ends at the window.
// Qt follows a second quick press with a double click event: the right button's two
// clicks are two downs, not three (a toggle would close and reopen at once).
TEST_F(WindowTest, AQuickSecondRightClickIsOneDown)
{
    window->makeKeyAndOrderFront();
    QWindow* qt = qtWindowNamed(QStringLiteral("test-window"));
    ASSERT_NE(qt, nullptr);
    const QPointF at(30, 80);
    // The held buttons describe the state after the event, so a release passes none and the other
    // types pass the right button.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, at, qt->mapToGlobal(at), Qt::RightButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(qt, &e);
    };
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(type, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton);
    // Five events go in: the two presses count, the double click must add nothing, and the target
    // does not record right button releases.
    ASSERT_EQ(target->events.size(), 2);
    EXPECT_EQ(target->events[0].type, MouseEvent::Type::RightMouseDown);
    EXPECT_EQ(target->events[1].type, MouseEvent::Type::RightMouseDown);
}

TEST_F(WindowTest, WheelAndTouchpadScrollsReachTheViewUnderThePointer)
{
    window->makeKeyAndOrderFront();
    QWindow* qt = qtWindowNamed(QStringLiteral("test-window"));
    ASSERT_NE(qt, nullptr);
    const QPointF inside(30, 80);
    // 120 units of angle are one notch of a common wheel. The pixel delta is left empty, which
    // marks the event as a wheel's and not a touchpad's.
    QWheelEvent notchDown(inside, qt->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qt, &notchDown);
    // Both deltas are given, as a touchpad does; the pixel one has to win, so 14 is expected below
    // and nothing derived from 40.
    QWheelEvent swipeUp(inside, qt->mapToGlobal(inside), QPoint(0, 14), QPoint(0, 40), Qt::NoButton, Qt::NoModifier,
                        Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(qt, &swipeUp);
    // Qt's (150, 10) is (150, 90) from the bottom, outside the target, so the third scroll must
    // not show up in its list.
    const QPointF outside(150, 10);
    QWheelEvent beside(outside, qt->mapToGlobal(outside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qt, &beside);

    ASSERT_EQ(target->scrolls.size(), 2);
    // One notch scrolls as many lines as the desktop is set to, so the expected value is read from
    // Qt and not written as a number.
    const double lines = QGuiApplication::styleHints()->wheelScrollLines();
    EXPECT_FALSE(target->scrolls[0].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(target->scrolls[0].scrollingDeltaY, -lines);
    EXPECT_EQ(target->scrolls[0].locationInWindow, Point(30, 20));
    EXPECT_EQ(target->scrolls[0].window, window.get());
    EXPECT_TRUE(target->scrolls[1].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(target->scrolls[1].scrollingDeltaY, 14);
    window->orderOut();
}

// Ordered out, a window keeps neither its backing store nor its layers' kept images;
// the next show makes both again and draws the same.
TEST_F(WindowTest, AnOrderedOutWindowHoldsNoPixelsUntilItShowsAgain)
{
    window->contentView()->layer().setBackgroundColor(Color::white());
    target->layer().setBackgroundColor(Color(0.2, 0.4, 0.8));
    // Rasterizing makes the layer keep an image of its own, the second kind of memory, beside the
    // backing store, that ordering out must give up.
    target->layer().setShouldRasterize(true);
    const auto showAndPaint = [&] {
        window->orderFront();
        QCoreApplication::processEvents(); // exposed, so the display really paints
        window->displayIfNeeded();
    };
    // Creating the window and setting its content is not enough to allocate anything; the first
    // paint does that.
    EXPECT_FALSE(window->holdsDrawingMemory());
    showAndPaint();
    EXPECT_TRUE(window->holdsDrawingMemory());
    EXPECT_TRUE(target->layer().hasRasterizedImage());

    window->orderOut();
    EXPECT_FALSE(window->holdsDrawingMemory());
    EXPECT_FALSE(target->layer().hasRasterizedImage());

    showAndPaint();
    EXPECT_TRUE(window->holdsDrawingMemory());
    EXPECT_TRUE(target->layer().hasRasterizedImage());
    const QImage image = window->renderToImage();
    // Row 70 from the top is about 30 from the bottom, inside the target. The colour's parts fall
    // on whole 8-bit values (51, 102 and 204), so an exact comparison holds.
    EXPECT_EQ(image.pixelColor(40, 70), QColor::fromRgbF(0.2f, 0.4f, 0.8f));
    window->orderOut();
}

TEST_F(WindowTest, FramesPostMoveAndResizeOnceAndUnchangedFramesNothing)
{
    QStringList posted;
    auto& center = NotificationCenter::defaultCenter();
    auto moved = center.addObserver(WindowNotification::didMove, window.get(), [&](const auto&) { posted << "move"; });
    auto resized = center.addObserver(WindowNotification::didResize, window.get(), [&](const auto&) { posted << "resize"; });
    auto closing = center.addObserver(WindowNotification::willClose, window.get(), [&](const auto&) { posted << "close"; });

    // The same frame the window was created with, so neither notification may be posted.
    window->setFrame(Rect(100, 100, 200, 100));
    EXPECT_TRUE(posted.isEmpty());
    // The point names the top edge: 500 less the height of 100 puts the origin at y 400. The size
    // is unchanged, so this posts a move alone.
    window->setFrameTopLeftPoint(Point(10, 500));
    EXPECT_EQ(window->frame(), Rect(10, 400, 200, 100));
    // Keeping the top at 500 with a height of 50 shifts the origin from 400 to 450, so one call
    // posts both a move and a resize, in that order.
    window->setContentSize({300, 50});
    EXPECT_EQ(window->frame(), Rect(10, 450, 300, 50)); // the top edge stays
    EXPECT_EQ(window->contentView()->frame(), Rect(0, 0, 300, 50));
    window->orderFront();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(posted, (QStringList{"move", "move", "resize", "close"}));
}

TEST_F(WindowTest, ResignKeyIsPostedForTheWindowThatLostIt)
{
    Window other(Rect(0, 0, 50, 50), WindowStyle::titled);
    Window borderless(Rect(0, 0, 50, 50), WindowStyle::borderless);
    QStringList posted;
    auto& center = NotificationCenter::defaultCenter();
    auto a = center.addObserver(WindowNotification::didResignKey, window.get(), [&](const auto&) { posted << "window"; });
    auto b = center.addObserver(WindowNotification::didResignKey, &other, [&](const auto&) { posted << "other"; });

    // Each observer is tied to one sender, so the recorded names show which window gave up key
    // status and not merely that one did.
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(Application::shared().isActive());
    other.makeKeyAndOrderFront();
    EXPECT_EQ(posted, QStringList{"window"});
    EXPECT_TRUE(other.isKeyWindow());
    EXPECT_FALSE(window->isKeyWindow());

    // A borderless window does not take key status.
    borderless.makeKeyAndOrderFront();
    EXPECT_TRUE(borderless.isVisible());
    EXPECT_FALSE(borderless.isKeyWindow());
    EXPECT_TRUE(other.isKeyWindow());
    other.orderOut();
    EXPECT_EQ(posted, (QStringList{"window", "other"}));
    // The first window is still on screen, yet key status does not fall back to it when the key
    // window is ordered out.
    EXPECT_EQ(Window::keyWindow(), nullptr);
    window->orderOut();
    borderless.orderOut();
}

// Differs from a plain panel just in its answer to canBecomeKeyWindow, so the next test shows that
// this answer overrides what the borderless style would decide.
class KeyablePanel : public Panel {
public:
    using Panel::Panel;
    bool canBecomeKeyWindow() const override { return true; }
};

TEST_F(WindowTest, ABorderlessPanelThatSaysSoBecomesKey)
{
    Panel plain(Rect(0, 0, 50, 50), WindowStyle::borderless);
    KeyablePanel keyable(Rect(0, 0, 50, 50), WindowStyle::borderless);
    plain.makeKeyAndOrderFront();
    EXPECT_FALSE(plain.isKeyWindow());
    keyable.makeKeyAndOrderFront();
    EXPECT_TRUE(keyable.isKeyWindow());
    keyable.orderOut();
    plain.orderOut();
}

TEST_F(WindowTest, RepaintsOnlyTheDirtyRegion)
{
    window->setBackgroundColor(Color::white());
    target->layer().setBackgroundColor(Color(1, 0, 0, 1));
    window->makeKeyAndOrderFront();
    // Gets the first, complete paint out of the way; otherwise the target's dirty area would be
    // lost in it.
    clock.runPosted();
    target->setNeedsDisplay();
    clock.runPosted();
    // The target and at most a pixel of antialiasing margin around it.
    const Rect repainted = window->lastRepaintedRect();
    EXPECT_EQ(repainted.intersected(Rect(20, 10, 50, 40)), Rect(20, 10, 50, 40));
    // 50 by 40 plus one pixel on either side gives 52 by 42.
    EXPECT_LE(repainted.width(), 52);
    EXPECT_LE(repainted.height(), 42);

    const QImage image = window->renderToImage();
    // Row 85 is about 15 from the bottom and hits the target; row 40 is about 60 from the bottom,
    // above the target's top edge at 50, and shows the background.
    EXPECT_EQ(image.pixelColor(25, 85), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(25, 40), QColor(Qt::white));
    window->orderOut();
}

// Counts its draws.
class DrawCounter : public View {
public:
    using View::View;
    // Counts calls whatever the dirty area is, so an unchanged count proves that a repaint skipped
    // the view altogether.
    void draw(platform::graphics::DrawingContext& context, const Rect& dirty) override
    {
        View::draw(context, dirty);
        ++draws;
        context.fillRect(bounds(), Color(0, 0, 1, 1));
    }
    int draws = 0;
};

TEST_F(WindowTest, ChangesFarApartRepaintTwoPiecesNotTheBoxAroundThem)
{
    // Like the drag's oval and popover at opposite ends of the screen: the view in the
    // middle is in neither piece and is not drawn again.
    window->setFrame(Rect(0, 0, 400, 300));
    auto& left = window->contentView()->addSubview(std::make_unique<DrawCounter>(Rect(0, 0, 20, 20)));
    auto& middle = window->contentView()->addSubview(std::make_unique<DrawCounter>(Rect(190, 140, 20, 20)));
    auto& right = window->contentView()->addSubview(std::make_unique<DrawCounter>(Rect(380, 280, 20, 20)));
    window->makeKeyAndOrderFront();
    // Nothing is painted before the window is exposed, and that may take several rounds of events.
    // The loop is bounded, so a desktop that never exposes the window fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 20 && left.draws == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // until Qt exposes it
    clock.runPosted();
    ASSERT_GT(left.draws, 0);
    // Compared relative to these values because the number of paints during showing is not fixed.
    const int middleBefore = middle.draws;
    const int leftBefore = left.draws, rightBefore = right.draws;

    left.setNeedsDisplay();
    right.setNeedsDisplay();
    clock.runPosted();
    EXPECT_EQ(left.draws, leftBefore + 1);
    EXPECT_EQ(right.draws, rightBefore + 1);
    EXPECT_EQ(middle.draws, middleBefore);
    ASSERT_EQ(window->lastRepaintedRects().size(), 2u);
    // A 20 by 20 view with up to two pixels of margin on each side. One box around both views
    // would be 400 by 300.
    for (const Rect& piece : window->lastRepaintedRects())
        EXPECT_LE(piece.width() * piece.height(), 24.0 * 24.0);

    // Overlapping changes join into one piece; more than the window keeps in pieces are
    // folded into the nearest, never dropped.
    left.setNeedsDisplayInRect(Rect(0, 0, 10, 10));
    left.setNeedsDisplayInRect(Rect(5, 5, 10, 10));
    clock.runPosted();
    EXPECT_EQ(window->lastRepaintedRects().size(), 1u);
    // Forty strips 5 wide with gaps of 5 between them, so none overlap. The last spans 390 to 395,
    // hence a union of 395 by 5 that must stay complete even though at most 16 pieces are kept.
    for (int i = 0; i < 40; ++i)
        window->setNeedsDisplayInRect(Rect(i * 10, 0, 5, 5));
    window->displayIfNeeded();
    EXPECT_LE(window->lastRepaintedRects().size(), 16u);
    EXPECT_EQ(window->lastRepaintedRect(), Rect(0, 0, 395, 5));
    window->orderOut();
}

TEST_F(WindowTest, AResizedWindowRepaintsWhollyThenOnlyWhatChangesAgain)
{
    window->setBackgroundColor(Color::white());
    auto& left = window->contentView()->addSubview(std::make_unique<DrawCounter>(Rect(0, 0, 20, 20)));
    // A rasterizing layer keeps its image across repaints: a change inside it while the
    // window repaints all must still reach that image.
    auto& cached = window->contentView()->addSubview(std::make_unique<View>(Rect(100, 0, 40, 40)));
    cached.layer().setShouldRasterize(true);
    auto& inner = cached.addSubview(std::make_unique<View>(Rect(0, 0, 40, 40)));
    inner.layer().setBackgroundColor(Color(1, 0, 0, 1));
    window->makeKeyAndOrderFront();
    for (int i = 0; i < 20 && left.draws == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // until Qt exposes it
    clock.runPosted();
    ASSERT_GT(left.draws, 0);
    EXPECT_EQ(window->renderToImage().pixelColor(120, 80), QColor(255, 0, 0));

    // A new size and, in the same turn, views that move and change: one whole repaint.
    window->setFrame(Rect(100, 100, 300, 120));
    left.setFrame(Rect(10, 10, 20, 20));
    // Changes the child, while the kept image belongs to its parent; the change has to travel up
    // to that image or the old red would be drawn again.
    inner.layer().setBackgroundColor(Color(0, 0, 1, 1));
    clock.runPosted();
    EXPECT_EQ(window->lastRepaintedRect(), Rect(0, 0, 300, 120));
    EXPECT_EQ(window->renderToImage().pixelColor(120, 100), QColor(0, 0, 255));

    // Then a change repaints its own area only, and a change in the cached image shows.
    left.setNeedsDisplay();
    clock.runPosted();
    // The view is 20 wide, so 22 allows a pixel on each side; the 42 below does the same for the
    // 40 wide cached view. Larger values would mean that the whole-window repaint was still in
    // force.
    EXPECT_LE(window->lastRepaintedRect().width(), 22);
    EXPECT_LE(window->lastRepaintedRect().height(), 22);
    inner.layer().setBackgroundColor(Color(0, 1, 0, 1));
    clock.runPosted();
    EXPECT_LE(window->lastRepaintedRect().width(), 42);
    EXPECT_EQ(window->renderToImage().pixelColor(120, 100), QColor(0, 255, 0));
    window->orderOut();
}

TEST_F(WindowTest, DebugSwitchShowsShieldingPanelsAsNormalWindows)
{
    window->setLevel(WindowLevel::shielding);
    ::unsetenv("QUILLORY_PANELS_AS_WINDOWS");
    // The level is set once while the variable changes between the checks, so the environment has
    // to be consulted on each call and not remembered. The variable is cleared first so that an
    // inherited value cannot decide this check.
    EXPECT_EQ(window->effectiveLevel(), WindowLevel::shielding);
    ::setenv("QUILLORY_PANELS_AS_WINDOWS", "1", 1);
    EXPECT_EQ(window->effectiveLevel(), WindowLevel::normal);
    ::unsetenv("QUILLORY_PANELS_AS_WINDOWS");
    window->setLevel(WindowLevel::keepAbove);
    EXPECT_EQ(window->effectiveLevel(), WindowLevel::keepAbove);
}

// Keeps both calls in one list, so that their order and any repeats can be checked.
class RecordingDelegate : public ApplicationDelegate {
public:
    void applicationDidBecomeActive() override { calls << QStringLiteral("active"); }
    void applicationDidResignActive() override { calls << QStringLiteral("inactive"); }
    QStringList calls;
};

TEST_F(WindowTest, HideOrdersOutOurWindowsButTheExcludedAndUnhideBringsThemBack)
{
    Window statusItem(Rect(0, 0, 20, 20), WindowStyle::borderless);
    Application& app = Application::shared();
    // The exclusion is kept by the shared application, which outlives this window, so it is taken
    // back before the test ends.
    app.setExcludedFromHide(statusItem, true);
    auto doomed = std::make_unique<Window>(Rect(0, 0, 20, 20), WindowStyle::borderless);
    window->orderFront();
    statusItem.orderFront();
    doomed->orderFront();

    app.hide();
    EXPECT_TRUE(app.isHidden());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(doomed->isVisible());
    EXPECT_TRUE(statusItem.isVisible());
    // hide put this window away, and unhide must bring back the others without touching the one
    // that is gone.
    doomed.reset(); // a window may go while hidden
    app.unhide();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(app.isHidden());
    app.setExcludedFromHide(statusItem, false);
    window->orderOut();
    statusItem.orderOut();
}

TEST_F(WindowTest, KeyStateMakesTheApplicationActive)
{
    RecordingDelegate delegate;
    Application& app = Application::shared();
    app.setDelegate(&delegate);
    // Focus going to a window that is not one of ours makes the application inactive.
    QWindow foreign;
    foreign.resize(10, 10);
    foreign.show();
    // The request takes effect through Qt's event queue, so events are processed before the state
    // is checked.
    auto focusForeign = [&] {
        foreign.requestActivate();
        QCoreApplication::processEvents();
    };
    focusForeign();
    EXPECT_FALSE(app.isActive());
    // Going inactive at the start may already have been recorded, depending on the state the
    // previous test left.
    delegate.calls.clear();

    window->makeKeyAndOrderFront();
    EXPECT_TRUE(app.isActive());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isKeyWindow());
    focusForeign();
    EXPECT_FALSE(app.isActive());
    EXPECT_FALSE(window->isKeyWindow());
    // One call each way: the focus event that follows makeKeyAndOrderFront must not report the
    // application active a second time.
    EXPECT_EQ(delegate.calls, (QStringList{"active", "inactive"}));
    // The shared application would otherwise keep a pointer to a local object.
    app.setDelegate(nullptr);
    window->orderOut();
}

// Qt reports none of our windows when a focus-out is not followed at once by a focus-in:
// on a slow desktop that is also the gap while the window manager hands the keyboard
// from one of our windows to the one just made key. That one stays key through the gap,
// and goes if the keyboard is still elsewhere once the hand-over time is over.
TEST_F(WindowTest, AWindowJustMadeKeyWaitsForTheKeyboardThroughAGap)
{
    // Emits Qt's own signal with null, which produces the gap on demand without depending on a
    // window manager.
    const auto noneOfOurs = [] { Q_EMIT qApp->focusWindowChanged(nullptr); };
    int resigned = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(WindowNotification::didResignKey, window.get(),
                                                                 [&](const auto&) { ++resigned; });
    Window first(Rect(400, 100, 100, 100), WindowStyle::titled);
    first.makeKeyAndOrderFront();
    QCoreApplication::processEvents();

    // The keyboard arrives after the gap.
    window->makeKeyAndOrderFront();
    // No events have been processed since the window was made key, so the keyboard has not reached
    // it yet and this counts as the gap.
    noneOfOurs();
    EXPECT_TRUE(window->isKeyWindow()) << "resigned in the hand-over";
    QCoreApplication::processEvents();
    // Goes past the hand-over time after the keyboard has arrived, to show that the pending wait
    // no longer takes key status away.
    clock.advance(Window::focusHandOverSeconds + 1);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(resigned, 0);

    // With the keyboard, a window leaves at once.
    noneOfOurs();
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(resigned, 1);

    // The keyboard never comes: it goes after the hand-over time.
    first.makeKeyAndOrderFront();
    QCoreApplication::processEvents();
    // Without processEvents after this line the keyboard stays away, which is the difference from
    // the first case.
    window->makeKeyAndOrderFront();
    noneOfOurs();
    // Stops 0.1 seconds short of the limit, and the next step ends 0.1 seconds past it, so the
    // pair brackets the moment of resigning.
    clock.advance(Window::focusHandOverSeconds - 0.1);
    EXPECT_TRUE(window->isKeyWindow());
    clock.advance(0.2);
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(resigned, 2);
    token.remove();
    first.orderOut();
    window->orderOut();
    // Lets Qt deliver the focus changes still queued here, and not in the middle of a later test.
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(WindowTest, AnActivationTheDesktopDoesNotAnswerIsLoggedOnce)
{
    std::vector<QString> lines;
    // The sink is process-wide and the lambda refers to a local vector, so the previous one is put
    // back at the end.
    const auto previous = platform::foundation::SystemLog::setSink([&](const QString& line) { lines.push_back(line); });
    window->setTitle(QStringLiteral("Timers"));
    // The four ways a request to activate can end: only the unanswered one may leave a line in the
    // log.
    enum class Then { FocusArrives, NoAnswer, Closed, Destroyed };
    for (const Then then : {Then::FocusArrives, Then::NoAnswer, Then::Closed, Then::Destroyed}) {
        SCOPED_TRACE(int(then));
        lines.clear();
        if (!window) {
            window = std::make_unique<Window>(Rect(100, 100, 200, 100), WindowStyle::titled);
            window->setTitle(QStringLiteral("Timers"));
        }
        window->orderFront();
        QCoreApplication::processEvents();
        {
            // Another program had the keyboard last: none of our windows has it when we ask.
            QWindow elsewhere;
            // This window takes the focus and is destroyed at the end of the block, which leaves
            // Qt with no focus window at all.
            elsewhere.resize(10, 10);
            elsewhere.show();
            elsewhere.requestActivate();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);

        Application::shared().activateIgnoringOtherApps();
        switch (then) {
        case Then::FocusArrives:
            QCoreApplication::processEvents(); // the offscreen desktop grants it
            EXPECT_EQ(QGuiApplication::focusWindow(), window->qtWindow());
            EXPECT_EQ(clock.pendingTaskCount(), 0u) << "the check goes once the answer came";
            break;
        case Then::NoAnswer: break; // no events handled: the keyboard never comes
        case Then::Closed: window->close(); break;
        case Then::Destroyed: window.reset(); break;
        }
        // Closing or destroying the window has to withdraw the check itself, not just keep it
        // quiet, as the task count is taken before the clock moves.
        if (then != Then::NoAnswer)
            EXPECT_EQ(clock.pendingTaskCount(), 0u) << "nothing left to check";
        // Just past the bound the refusal is due; the further ten seconds would reveal a check
        // that repeats itself.
        clock.advance(Application::activationBound + 0.1);
        clock.advance(10);
        const std::vector<QString> expected =
            then == Then::NoAnswer ? std::vector<QString>{QStringLiteral("window: the desktop refused to activate “Timers”")}
                                   : std::vector<QString>{};
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(clock.pendingTaskCount(), 0u);
        // In the unanswered case the activation request is still in Qt's queue and is handled only
        // now, after the line was logged.
        QCoreApplication::processEvents(); // a late grant changes nothing
        EXPECT_EQ(lines, expected);
        if (window)
            window->orderOut();
    }
    platform::foundation::SystemLog::setSink(previous);
}

TEST_F(WindowTest, ATitledWindowHasOnlyTheFramePartsItsStyleAsksFor)
{
    window->setStyleMask(WindowStyle::titled | WindowStyle::closable);
    // Fetched once and used to the end, so the second style change has to act on the same QWindow
    // and not replace it.
    QWindow* qt = window->qtWindow();
    EXPECT_TRUE(qt->flags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(qt->flags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(qt->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(qt->flags() & Qt::WindowMaximizeButtonHint);
    // Without the resizable style the size is pinned by equal minimum and maximum, and both must
    // follow when the program itself sets a new frame.
    EXPECT_EQ(qt->minimumSize(), QSize(200, 100));
    EXPECT_EQ(qt->maximumSize(), QSize(200, 100));
    window->setFrame(Rect(100, 100, 398, 250));
    EXPECT_EQ(qt->minimumSize(), QSize(398, 250));
    EXPECT_EQ(qt->maximumSize(), QSize(398, 250));

    window->setStyleMask(WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable);
    EXPECT_TRUE(qt->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(qt->flags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(qt->minimumSize(), QSize(0, 0));
    EXPECT_EQ(qt->maximumSize(), QSize(kNoMaximumSize, kNoMaximumSize));
}

TEST_F(WindowTest, CentresOnTheScreenOfTheStatusItem)
{
    FakeScreenSource source;
    source.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("primary")},
                      {QRect(1920, 0, 1280, 1024), 1.0, QStringLiteral("side")}};
    ScopedScreenSource scope{source};
    // The side screen spans y 56...1080 in screen space.
    Screens::setStatusItemLocator([] { return std::optional<Rect>(Rect(3000, 1050, 22, 22)); });
    window->center();
    // Across: 1920 + (1280 - 200) / 2 = 2460. Upwards the window sits above the middle, with two
    // thirds of the free height below it: 56 + (1024 - 100) * 2 / 3 = 672.
    EXPECT_EQ(window->frame(), Rect(2460, 672, 200, 100));
    // Without a locator the primary screen is used: (1920 - 200) / 2 = 860, and 980 * 2 / 3 gives
    // 653 after dropping the fraction. Clearing it also keeps the locator from reaching later
    // tests.
    Screens::setStatusItemLocator(nullptr);
    window->center();
    EXPECT_EQ(window->frame(), Rect(860, 653, 200, 100));
}

namespace {

// A view whose press closes and destroys its own window, while the window handles it.
TEST(WindowEvents, AWindowDestroyedMidEventLeavesTheApplicationNoEventOfIt)
{
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock scope(clock);
    auto window = std::make_unique<Window>(Rect(100, 100, 200, 100), WindowStyle::borderless);
    window->setContentView(std::make_unique<View>());
    // Hands the press to a callback set after construction, since the callback needs the window
    // that owns this view.
    struct Destroyer : View {
        using View::View;
        std::function<void()> onDown;
        void mouseDown(const MouseEvent&) override { onDown(); }
    };
    auto& view = static_cast<Destroyer&>(window->contentView()->addSubview(std::make_unique<Destroyer>(Rect(0, 0, 200, 100))));
    MouseEvent::Type seenInside = MouseEvent::Type::None;
    view.onDown = [&] {
        // Read before the reset, to show that the application does offer the event while it is
        // being handled.
        seenInside = Application::shared().currentEvent().type;
        window.reset();
    };
    MouseEvent press;
    press.type = MouseEvent::Type::LeftMouseDown;
    press.locationInWindow = Point(10, 10);
    // Called directly and not through a Qt event, so the only frames above the destroyed window
    // are its own dispatch and this test.
    window->sendMouseEvent(press);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(seenInside, MouseEvent::Type::LeftMouseDown);
    // Dispatch has to clear the current event even though the window that started it no longer
    // exists when the handler returns.
    EXPECT_EQ(Application::shared().currentEvent().type, MouseEvent::Type::None);
}

} // namespace
