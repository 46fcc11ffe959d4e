#include "platform/layers/Layer.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

#include <cstdlib>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;
using platform::x11::FakeCompositor;
using platform::x11::FakeKeyboard;
using platform::x11::FakeWindowShaper;
using platform::x11::FakeWindowStacking;
using platform::x11::PixelRect;

namespace {

class KeyPanel final : public Panel {
public:
    using Panel::Panel;
    bool canBecomeKeyWindow() const override { return keyCapable; }
    bool keyCapable = true;
};

// The hooks over fake X pieces, installed for one test.
class DesktopWindowHooksTest : public testsupport::ManualClockTest {
protected:
    DesktopWindowHooksTest()
    {
        auto c = std::make_unique<FakeCompositor>();
        auto s = std::make_unique<FakeWindowShaper>();
        auto st = std::make_unique<FakeWindowStacking>();
        auto k = std::make_unique<FakeKeyboard>();
        compositor = c.get();
        shaper = s.get();
        stacking = st.get();
        keyboard = k.get();
        hooks = std::make_unique<DesktopWindowHooks>(std::move(c), std::move(s), std::move(st), std::move(k));
        previous = Window::systemHooks();
        Window::setSystemHooks(hooks.get());
    }
    ~DesktopWindowHooksTest() override { Window::setSystemHooks(previous); }

    // The drag panel as the coordinator sets it up, with one painted square.
    std::unique_ptr<KeyPanel> makeShield()
    {
        auto panel = std::make_unique<KeyPanel>(Rect(0, 0, 400, 300), WindowStyle::borderless);
        panel->setBackgroundColor(Color::clear());
        panel->setLevel(WindowLevel::shielding);
        panel->setOpaque(false);
        panel->setIgnoresMouseEvents(true);
        auto content = std::make_unique<View>(Rect(0, 0, 400, 300));
        auto square = std::make_unique<View>(Rect(100, 50, 20, 20)); // y-up
        square->layer().setBackgroundColor(Color(0.1, 0.1, 0.1, 1));
        content->addSubview(std::move(square));
        panel->setContentView(std::move(content));
        return panel;
    }

    FakeCompositor* compositor = nullptr;
    FakeWindowShaper* shaper = nullptr;
    FakeWindowStacking* stacking = nullptr;
    FakeKeyboard* keyboard = nullptr;
    std::unique_ptr<DesktopWindowHooks> hooks;
    WindowSystemHooks* previous = nullptr;
};

TEST_F(DesktopWindowHooksTest, WithoutACompositorTheShieldShowsOnlyWhatItPaints)
{
    auto shield = makeShield();
    shield->orderFront();
    const auto id = platform::x11::WindowId(shield->nativeWindowId());
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(hooks->isShaped(id));
    EXPECT_TRUE(shaper->clickThrough[id]);
    ASSERT_EQ(stacking->raised.size(), 1u);
    EXPECT_EQ(stacking->raised.front(), id);

    // Each repaint reaches the hooks (this headless platform paints without alpha, so
    // there the whole window counts as painted).
    QCoreApplication::processEvents(); // exposed
    shield->displayIfNeeded();
    ASSERT_TRUE(shaper->visible.count(id));
    EXPECT_FALSE(shaper->visible[id].empty());

    // On the desktop the pixels carry alpha: only the painted square shows.
    QImage pixels(400, 300, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter(&pixels).fillRect(QRect(100, 230, 20, 20), Qt::black);
    hooks->windowDidPaint(*shield, id, pixels, pixels.rect());
    EXPECT_EQ(shaper->visible[id], (platform::x11::PixelRects{PixelRect{100, 230, 20, 20}}));

    // It moves: the shape follows from the repainted part alone.
    pixels.fill(Qt::transparent);
    QPainter(&pixels).fillRect(QRect(200, 130, 20, 20), Qt::black);
    hooks->windowDidPaint(*shield, id, pixels, QRect(100, 130, 120, 120));
    EXPECT_EQ(shaper->visible[id], (platform::x11::PixelRects{PixelRect{200, 130, 20, 20}}));

    shield->orderOut();
    EXPECT_FALSE(hooks->isShaped(id));
}

TEST_F(DesktopWindowHooksTest, WithACompositorTheShieldIsWholeAndTranslucent)
{
    compositor->active = true;
    auto shield = makeShield();
    shield->orderFront();
    const auto id = platform::x11::WindowId(shield->nativeWindowId());
    shield->displayIfNeeded();
    EXPECT_FALSE(hooks->isShaped(id));
    EXPECT_FALSE(shaper->visible.count(id));
    EXPECT_TRUE(shaper->clickThrough[id]);
}

// A shield that takes the mouse (the tutorial's) and is cut to its pixels gets an
// input-only window of its size just below it while it shows, so a press in the cut-away
// parts reaches no other window. With a compositor it is whole and needs none; a shield
// that lets the pointer through needs none either. The compositor is asked each time.
TEST_F(DesktopWindowHooksTest, AShapedShieldThatTakesTheMouseHasAnInputOnlyWindowBelow)
{
    auto shield = makeShield();
    shield->setIgnoresMouseEvents(false);
    EXPECT_FALSE(hooks->isCompositing());
    EXPECT_FALSE(Window::isCompositing());
    shield->orderFront();
    const auto id = platform::x11::WindowId(shield->nativeWindowId());
    EXPECT_FALSE(shaper->clickThrough[id]);
    ASSERT_EQ(stacking->blockers.size(), 1u);
    const auto& blocker = stacking->blockers.begin()->second;
    EXPECT_EQ(blocker.below, id);
    EXPECT_EQ(blocker.area.width, 400);
    EXPECT_EQ(blocker.area.height, 300);
    EXPECT_TRUE(hooks->hasInputBlocker(id));
    shield->orderOut();
    EXPECT_TRUE(stacking->blockers.empty());

    compositor->active = true;
    EXPECT_TRUE(Window::isCompositing());
    shield->orderFront();
    EXPECT_TRUE(stacking->blockers.empty());
    shield->orderOut();

    compositor->active = false;
    auto clickThrough = makeShield();
    clickThrough->orderFront();
    EXPECT_TRUE(stacking->blockers.empty());
}

TEST_F(DesktopWindowHooksTest, TheShieldHoldsTheKeyboardOnlyWhileItShows)
{
    auto shield = makeShield();
    shield->orderFront();
    const auto id = platform::x11::WindowId(shield->nativeWindowId());
    EXPECT_TRUE(hooks->holdsKeyboard(id));
    EXPECT_EQ(keyboard->grabbedWindow, id);
    shield->orderOut();
    EXPECT_FALSE(hooks->holdsKeyboard(id));
    EXPECT_EQ(keyboard->grabbedWindow, 0u);
    EXPECT_EQ(keyboard->grabsReleased, 1);

    // Shown again, and never hidden: the watchdog gives the keyboard back.
    shield->orderFront();
    EXPECT_EQ(keyboard->grabsTaken, 2);
    clock.advance(DesktopWindowHooks::keyboardWatchdogSeconds + 0.1);
    EXPECT_EQ(keyboard->grabbedWindow, 0u);
    EXPECT_FALSE(hooks->holdsKeyboard(id));
    shield->orderOut();
    EXPECT_EQ(keyboard->grabsReleased, 2);

    // A shield destroyed while showing gives the keyboard back at once.
    {
        auto other = makeShield();
        shield->orderOut();
        other->orderFront();
        EXPECT_NE(keyboard->grabbedWindow, 0u);
    }
    EXPECT_EQ(keyboard->grabbedWindow, 0u);

    // A refused grab leaves the shield showing, without the keys.
    keyboard->refuseGrabs = true;
    shield->orderFront();
    EXPECT_FALSE(hooks->holdsKeyboard(id));
    EXPECT_TRUE(shield->isVisible());
}

TEST_F(DesktopWindowHooksTest, WindowsThatCannotBeKeyOrAreNotShieldingTakeNoKeyboard)
{
    auto shield = makeShield();
    shield->keyCapable = false;
    shield->orderFront();
    EXPECT_EQ(keyboard->grabsTaken, 0);
    EXPECT_EQ(stacking->raised.size(), 1u);

    KeyPanel floating(Rect(0, 0, 50, 50), WindowStyle::borderless);
    floating.setLevel(WindowLevel::keepAbove);
    floating.orderFront();
    const auto id = platform::x11::WindowId(floating.nativeWindowId());
    EXPECT_TRUE(stacking->floating[id]);
    EXPECT_EQ(keyboard->grabsTaken, 0);
    EXPECT_EQ(stacking->raised.size(), 1u);
    EXPECT_FALSE(hooks->isShaped(id));
}

TEST_F(DesktopWindowHooksTest, AnyTranslucentWindowIsCutToWhatItPaintsWithoutACompositor)
{
    // A popover-like window: clear around what it draws, at an ordinary level.
    for (const bool composited : {false, true}) {
        compositor->active = composited;
        KeyPanel popover(Rect(0, 0, 60, 40), WindowStyle::borderless);
        popover.setBackgroundColor(Color::clear());
        popover.setOpaque(false);
        popover.orderFront();
        const auto id = platform::x11::WindowId(popover.nativeWindowId());
        ASSERT_NE(id, 0u);
        EXPECT_EQ(hooks->isShaped(id), !composited);
        EXPECT_EQ(keyboard->grabsTaken, 0);
        EXPECT_TRUE(stacking->raised.empty());
        if (!composited) {
            QImage pixels(60, 40, QImage::Format_ARGB32_Premultiplied);
            pixels.fill(Qt::transparent);
            QPainter(&pixels).fillRect(QRect(0, 10, 60, 30), Qt::white);
            hooks->windowDidPaint(popover, id, pixels, pixels.rect());
            EXPECT_EQ(shaper->visible[id], (platform::x11::PixelRects{PixelRect{0, 10, 60, 30}}));
        }
        popover.orderOut();
        EXPECT_FALSE(hooks->isShaped(id));
    }
}

TEST_F(DesktopWindowHooksTest, ThePanelsAsWindowsSwitchLeavesTheShieldAlone)
{
    ::setenv("QUILLORY_PANELS_AS_WINDOWS", "1", 1);
    auto shield = makeShield();
    shield->orderFront();
    const auto id = platform::x11::WindowId(shield->nativeWindowId());
    ::unsetenv("QUILLORY_PANELS_AS_WINDOWS");
    EXPECT_TRUE(stacking->raised.empty());
    EXPECT_EQ(keyboard->grabsTaken, 0);
    // Still translucent with nothing to blend it, so still cut to what it paints.
    EXPECT_TRUE(hooks->isShaped(id));
}

} // namespace

TEST_F(DesktopWindowHooksTest, ATitledWindowOffersOnlyTheFrameFunctionsItsStyleHas)
{
    using Functions = FakeWindowStacking::FrameFunctions;
    struct Case { std::uint32_t style; std::optional<Functions> functions; };
    const Case cases[] = {
        {WindowStyle::titled | WindowStyle::closable, Functions{true, false, false}},
        {WindowStyle::titled, Functions{false, false, false}},
        {WindowStyle::titled | WindowStyle::closable | WindowStyle::resizable | WindowStyle::miniaturizable,
         Functions{true, true, true}},
        {WindowStyle::borderless, std::nullopt},
    };
    for (const Case& c : cases) {
        Window window(Rect(0, 0, 100, 80), c.style);
        window.orderFront();
        const auto id = platform::x11::WindowId(window.nativeWindowId());
        ASSERT_NE(id, 0u);
        const auto it = stacking->frameFunctions.find(id);
        EXPECT_EQ(it != stacking->frameFunctions.end(), c.functions.has_value()) << c.style;
        if (c.functions && it != stacking->frameFunctions.end())
            EXPECT_EQ(it->second, *c.functions) << c.style;
        window.orderOut();
        stacking->frameFunctions.clear();
    }
}
