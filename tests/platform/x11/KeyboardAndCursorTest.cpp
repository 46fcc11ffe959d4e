/*
 * Checks keyboard grabs, cursor hiding and the behaviour away from X11, using fakes in place of a
 * display server. The grab tests take a grab from the fake keyboard, move a manual clock past or
 * just short of its time limit, and read back the fake's grabbed window and release count. The
 * cursor test does the same with a hide count and a count of server calls. The last test uses the
 * real factories on a platform that has none of these services.
 */
#include "platform/x11/Compositor.h"
#include "platform/x11/CursorVisibility.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/SystemTray.h"
#include "platform/x11/WindowShaper.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

using namespace platform::x11;

namespace {

class KeyboardGrabTest : public testsupport::ManualClockTest {
protected:
    FakeKeyboard keyboard;
};

TEST_F(KeyboardGrabTest, DroppingTheGrabReleasesTheKeyboardOnce)
{
    {
        auto grab = keyboard.grab(7, 5.0);
        ASSERT_TRUE(grab);
        EXPECT_EQ(keyboard.grabbedWindow, 7u);
        grab->release();
        EXPECT_FALSE(grab->isHeld());
    }
    // The grab object is destroyed at the brace above, after its explicit release, and the count
    // of 1 shows that the destructor did not release again.
    EXPECT_EQ(keyboard.grabbedWindow, 0u);
    EXPECT_EQ(keyboard.grabsReleased, 1);
}

TEST_F(KeyboardGrabTest, WatchdogReleasesAForgottenGrab)
{
    auto grab = keyboard.grab(7, 5.0);
    ASSERT_TRUE(grab);
    int watchdogRuns = 0;
    grab->onWatchdogRelease = [&] { ++watchdogRuns; };
    clock.advance(4.9);
    EXPECT_TRUE(grab->isHeld());
    // 4.9 + 0.2 = 5.1 passes the limit of 5.0, so the watchdog fires within this step.
    clock.advance(0.2);
    EXPECT_FALSE(grab->isHeld());
    EXPECT_EQ(watchdogRuns, 1);
    EXPECT_EQ(keyboard.grabbedWindow, 0u);
    grab.reset();
    EXPECT_EQ(keyboard.grabsReleased, 1);
    // A new gesture can take the keyboard again.
    EXPECT_TRUE(keyboard.grab(8, 5.0));
}

TEST_F(KeyboardGrabTest, ReleasedGrabDisarmsItsWatchdog)
{
    auto grab = keyboard.grab(7, 5.0);
    int watchdogRuns = 0;
    grab->onWatchdogRelease = [&] { ++watchdogRuns; };
    grab->release();
    auto next = keyboard.grab(9, 5.0);
    // Both grabs were taken at the same clock time, so a watchdog left over from the first would
    // also run in this step and raise watchdogRuns.
    clock.advance(5.5);
    EXPECT_EQ(watchdogRuns, 0);
    EXPECT_FALSE(next->isHeld()); // its own watchdog, not the first one's
    EXPECT_EQ(keyboard.grabsReleased, 2);
}

TEST(CursorVisibility, HidesAndShowsBalanced)
{
    FakeCursorVisibility cursor;
    cursor.show(); // unbalanced show: ignored
    EXPECT_FALSE(cursor.hidden);
    cursor.hide();
    cursor.hide();
    EXPECT_TRUE(cursor.hidden);
    cursor.show();
    EXPECT_TRUE(cursor.hidden);
    cursor.show();
    EXPECT_FALSE(cursor.hidden);
    cursor.show();
    EXPECT_EQ(cursor.hideCount(), 0);
    // Two hides and two matching shows reach the server twice: on the first hide and on the last
    // show. Nested and unbalanced calls add nothing.
    EXPECT_EQ(cursor.serverCalls, 2);
}

TEST(HeadlessDesktop, OffX11EveryPieceDegradesQuietly)
{
    // Tests run on the offscreen platform: no tray, no compositor, no grabs.
    auto tray = makeSystemTray();
    EXPECT_FALSE(tray->hasManager());
    EXPECT_FALSE(tray->dock(42, {22, 22}));
    EXPECT_FALSE(tray->globalRect());
    EXPECT_FALSE(makeCompositor()->isActive());
    EXPECT_EQ(makeKeyboard()->grab(42, 1.0), nullptr);
    EXPECT_EQ(makeKeyboard()->modifiers(), ModifierState{});
    auto cursor = makeCursorVisibility();
    // No expectations here: the calls just have to return without a display server.
    cursor->hide();
    cursor->show();
    makeWindowShaper()->makeClickThrough(42);
}

} // namespace
