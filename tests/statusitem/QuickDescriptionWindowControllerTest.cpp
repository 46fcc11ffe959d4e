#include "statusitem/QuickDescriptionWindowController.h"

#include "QuickDescriptionFakes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillory;
using namespace testsupport;

namespace {

class QuickDescriptionTest : public ManualClockTest {
protected:
    // An 800 x 600 screen with the icon in the bar at its top.
    platform::ui::FakeScreenSource screens = [] {
        platform::ui::FakeScreenSource s;
        s.screens = {{QRect(0, 0, 800, 600), 1.0, QStringLiteral("screen")}};
        return s;
    }();
    platform::ui::ScopedScreenSource screenScope{screens};
    FakePanel anchor; // only for its icon window
    FakeContent* content = nullptr;
    RecordingDelegate delegate;
    std::unique_ptr<QuickDescriptionWindowController> controller;

    void SetUp() override
    {
        auto made = std::make_unique<FakeContent>();
        content = made.get();
        controller = std::make_unique<QuickDescriptionWindowController>(std::move(made));
        controller->setDelegate(&delegate);
        controller->showRelativeToRect(anchor.icon->bounds(), *anchor.icon);
    }
    // Lets the pop-in spring come to rest.
    void popIn() { clock.advance(1.5); }
};

} // namespace

TEST_F(QuickDescriptionTest, HangsCentredUnderTheIconAndCountsDownFromFive)
{
    // The icon sits near the right edge: the window moves left to end at the screen's edge.
    const auto screen = platform::ui::Screens::main();
    ASSERT_TRUE(screen);
    auto frame = controller->window().frame();
    EXPECT_DOUBLE_EQ(frame.maxY(), 578);
    EXPECT_DOUBLE_EQ(frame.maxX(), screen->frame.maxX());

    // Elsewhere it is centred under the icon; resizing centres it again.
    anchor.iconWindow.setFrameOrigin({300, 578});
    controller->window().setContentSize({300, 150});
    frame = controller->window().frame();
    EXPECT_DOUBLE_EQ(frame.midX(), 310.5);
    EXPECT_DOUBLE_EQ(frame.maxY(), 578);
    EXPECT_EQ(controller->window().level(), 20);
    EXPECT_EQ(content->title, "Close (5)");
    EXPECT_FALSE(controller->isCountingDown());
    popIn();
    EXPECT_TRUE(controller->isCountingDown());
    clock.advance(2.05);
    EXPECT_EQ(content->title, "Close (3)");
}

// The pop-in and the pop-out grow from and shrink into the content's centre: frame by
// frame, the centre of the content as drawn stays where the unscaled content has it.
TEST_F(QuickDescriptionTest, ContentScalesAboutItsCentre)
{
    auto& layer = controller->window().contentView()->layer();
    const auto drawnCentre = [&] {
        const auto& state = layer.presentation();
        return state.transformToSuperlayer().map(state.bounds.center());
    };
    const platform::graphics::Point centre(130, 75);
    bool sawTenth = false, sawHalf = false, sawWhole = false;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60);
            const double scale = layer.presentation().scale.x;
            sawTenth |= std::abs(scale - 0.1) < 0.05;
            sawHalf |= std::abs(scale - 0.5) < 0.05;
            sawWhole |= std::abs(scale - 1) < 0.01;
            const auto drawn = drawnCentre();
            EXPECT_NEAR(drawn.x, centre.x, 0.5) << "at scale " << scale;
            EXPECT_NEAR(drawn.y, centre.y, 0.5) << "at scale " << scale;
        }
    };
    frames(90);
    EXPECT_TRUE(sawHalf && sawWhole);
    controller->dismissWindow(nullptr);
    frames(180);
    EXPECT_TRUE(controller->isClosed());
    EXPECT_TRUE(sawTenth);
}

TEST_F(QuickDescriptionTest, WithoutInputItDismissesItselfAndSavesNothing)
{
    popIn();
    clock.advance(6.2);
    EXPECT_TRUE(controller->isDismissing());
    clock.advance(3);
    EXPECT_TRUE(controller->isClosed());
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_TRUE(delegate.saved.isEmpty());
    EXPECT_EQ(delegate.calls, (QStringList{"willDismiss", "didDismiss"}));
}

// Typing while the window still pops in used to be forgotten: the count-down started
// anyway and its dismissal emptied the field.
TEST_F(QuickDescriptionTest, TypingDuringThePopInKeepsTheWindowOpen)
{
    clock.advance(0.05);
    content->type("b");
    EXPECT_EQ(content->title, "Close");
    popIn();
    EXPECT_FALSE(controller->isCountingDown());
    clock.advance(20);
    EXPECT_FALSE(controller->isDismissing());
    EXPECT_EQ(content->text, "b");
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(QuickDescriptionTest, ActivityAfterThePopInStopsTheCountdownForGood)
{
    popIn();
    clock.advance(1);
    controller->quickDescriptionDidShowActivity(); // the pointer moved over it
    EXPECT_FALSE(controller->isCountingDown());
    EXPECT_EQ(content->title, "Close");
    clock.advance(20);
    EXPECT_FALSE(controller->isDismissing());
}

// Only its own window's loss of key status closes it, keeping the typed text.
TEST_F(QuickDescriptionTest, OnlyItsOwnResignKeyClosesItAndKeepsTheText)
{
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    popIn();
    content->type("  walk the dog ");
    center.post(platform::ui::WindowNotification::didResignKey, &anchor.iconWindow);
    EXPECT_FALSE(controller->isDismissing());

    center.post(platform::ui::WindowNotification::didResignKey, &controller->window());
    EXPECT_EQ(delegate.saved, QStringList{"  walk the dog "});
    EXPECT_TRUE(controller->isDismissing());
    clock.advance(3);
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(content->text, QString());
    // One dismissal: no second will-dismiss when the window is ordered out.
    EXPECT_EQ(delegate.calls, (QStringList{"save", "willDismiss", "didDismiss"}));
}

TEST_F(QuickDescriptionTest, BlankTextIsNotSaved)
{
    popIn();
    content->type(" \t ");
    controller->quickDescriptionDidDismiss();
    EXPECT_TRUE(delegate.saved.isEmpty());
    EXPECT_TRUE(controller->isDismissing());
}

TEST_F(QuickDescriptionTest, CancelReportsAndDismisses)
{
    popIn();
    controller->quickDescriptionDidCancelReminder();
    clock.advance(3);
    EXPECT_EQ(delegate.calls, (QStringList{"cancel", "willDismiss", "didDismiss"}));
}

namespace {
// Keeps where each window stood when it was about to be mapped.
struct MapRecorder : platform::ui::WindowSystemHooks {
    std::vector<std::pair<platform::ui::Window*, platform::graphics::Rect>> mapped;
    void windowWillShow(platform::ui::Window& window, quintptr) override { mapped.emplace_back(&window, window.frame()); }
};
} // namespace

// From an icon in a bar at the bottom the window opens above it, inside the screen, and
// it stands there before it is mapped: XWayland's window manager takes a window's place
// from its first map.
TEST_F(QuickDescriptionTest, FromABottomBarItOpensAboveTheIconPlacedBeforeItIsMapped)
{
    controller.reset();
    MapRecorder recorder;
    platform::ui::Window::setSystemHooks(&recorder);
    anchor.iconWindow.setFrameOrigin({770, 0});
    auto made = std::make_unique<FakeContent>();
    QuickDescriptionWindowController below(std::move(made));
    below.showRelativeToRect(anchor.icon->bounds(), *anchor.icon);
    platform::ui::Window::setSystemHooks(nullptr);
    const auto frame = below.window().frame();
    EXPECT_DOUBLE_EQ(frame.minY(), 22) << "above the icon";
    EXPECT_DOUBLE_EQ(frame.maxX(), 800) << "moved in from the screen's right edge";
    EXPECT_GE(frame.minX(), 0);
    EXPECT_LE(frame.maxY(), 600);
    ASSERT_FALSE(recorder.mapped.empty());
    EXPECT_EQ(recorder.mapped.front().first, &below.window());
    EXPECT_EQ(recorder.mapped.front().second, frame) << "mapped where it stands";
}
