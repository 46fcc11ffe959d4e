/*
 * Checks the tutorial's parts one at a time, without playing a run: one step of the simulated
 * drag, the layout of arrow and label, the images chosen by theme, and the window the handler
 * builds. Steps are made by setting an animation's progress by hand, which reaches the scene
 * through the animation's delegate. Images are compared as pixels after rasterizing. The theme is
 * set before a themed part is built, and some tests change it afterwards to see whether the part
 * follows.
 */
#include "TutorialFixture.h"

#include "statusitem/StatusItemImages.h"
#include "statusitem/TimePopoverView.h"
#include "statusitem/TimerDisplayViewController.h"
#include "tutorial/FakeStatusItemView.h"
#include "tutorial/SimulationAnimation.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace quillory;
using namespace tutorialtest;
using platform::graphics::Color;
using platform::graphics::Image;

namespace {

// The simulated drag at given progress values, on two screen heights.
TEST_F(TutorialTest, EachProgressStepMovesTheSceneAndCountsUpTheDueTime)
{
    struct Case {
        double screenHeight;
        float progress;
        Point translation;
        bool popover;
        double secondsAhead;
    };
    // The drag covers (-10, -400) in all, so 0.125 of it is (-1.25, -50), too short for the
    // popover and for more than the starting 60 seconds. The full way counts for less time on a
    // taller screen: 8403 × 900 and 7002.5 × 1080 are both 7562700.
    const Case cases[] = {
        {1080, 0.0f, Point(0, 0), false, 60},
        {1080, 0.125f, Point(-1.25, -50), false, 60},
        {900, 1.0f, Point(-10, -400), true, 8403.0},
        {1080, 1.0f, Point(-10, -400), true, 7002.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenHeight << " at " << c.progress);
        mainScreen = Rect(0, 0, 1920, c.screenHeight);
        screens.screens = {{QRect(0, 0, 1920, int(c.screenHeight)), 1.0, QString()}};
        const Rect item(1800, c.screenHeight - 22, 21, 22);
        make(item);
        panel().window();
        // Never started, only told its progress, so the clock stands still and one step can be
        // looked at alone.
        SimulationAnimation simulation(1.5, platform::layers::TimingFunction::easeInEaseOut());
        simulation.setDelegate(&tutorial());
        panel().statusItemView().setToggleState(true);
        simulation.setCurrentProgress(c.progress);
        EXPECT_EQ(simulation.currentProgress(), c.progress);
        EXPECT_TRUE(panel().statusItemView().toggleState());
        EXPECT_EQ(panel().draggedView().frame().origin, item.origin + c.translation);
        EXPECT_EQ(panel().timerDisplayPopover().isShown(), c.popover);
        ASSERT_TRUE(panel().timerDisplayViewController().date());
        // The clock has not moved since the step, so the difference is the time counted up.
        // Dividing the milliseconds by 1000.0 keeps the half second of 7002.5.
        EXPECT_DOUBLE_EQ(clock.now().msecsTo(*panel().timerDisplayViewController().date()) / 1000.0, c.secondsAhead);
        EXPECT_EQ(tutorial().fakeMouseCursor().frame().origin,
                  item.center() + c.translation - QuilloryTutorial::fakeCursorOffset);
        handler.reset();
    }
}

TEST_F(TutorialTest, WithoutATutorialAsDelegateAStepDoesNothing)
{
    make();
    // Implements the delegate without being a tutorial. At full progress a tutorial would have
    // moved the oval by (-10, -400) from the item, so one still at zero shows that the step was
    // passed over.
    struct Other final : SimulationAnimationDelegate {
        void animationDidEnd(SimulationAnimation&) override {}
    } other;
    SimulationAnimation simulation(1.5, platform::layers::TimingFunction::easeInEaseOut());
    simulation.setDelegate(&other);
    simulation.setCurrentProgress(1.0f);
    EXPECT_EQ(panel().draggedView().frame().origin, Rect(0, 0, 22, 22).origin);
    EXPECT_FALSE(panel().statusItemView().toggleState());
}

// The arrow's box hangs below and left of the status item, the label ends where it begins.
TEST_F(TutorialTest, TheArrowAndLabelPointAtTheStatusItem)
{
    make(Rect(1200, 878, 30, 22));
    panel().view();
    ASSERT_TRUE(panel().arrowImageView() && panel().tutorialText());
    // The box is 205 by 120 with its upper right corner at the item's lower left: 1200 - 205 = 995
    // and 878 - 120 = 758.
    EXPECT_EQ(panel().arrowImageView()->frame(), Rect(995, 758, 205, 120));
    const Rect label = panel().tutorialText()->frame();
    EXPECT_DOUBLE_EQ(label.maxX(), 995);
    EXPECT_DOUBLE_EQ(label.midY(), 758 + 4);
    EXPECT_EQ(panel().tutorialText()->stringValue(), QStringLiteral("Drag & Drop"));
    // Both above the dragged oval, which lies above the fake status item.
    const auto& subviews = panel().view().subviews();
    // The place of a view among its siblings, where a later one is drawn over an earlier one.
    auto index = [&](const platform::ui::View* v) {
        return std::find_if(subviews.begin(), subviews.end(), [&](const auto& s) { return s.get() == v; })
               - subviews.begin();
    };
    EXPECT_LT(index(handler->fakeStatusItemView()), index(&panel().draggedView()));
    EXPECT_LT(index(&panel().draggedView()), index(panel().arrowImageView()));
    EXPECT_LT(index(panel().arrowImageView()), index(panel().tutorialText()));
}

// The opaque pixels' colour of an image: white or black.
Color inkOf(const Image& image)
{
    const QImage pixels = image.rasterized(1);
    // Takes the first fully opaque pixel, row by row. Half covered pixels at the edge of a shape
    // are passed over, as their colour may not be the pure one.
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pixels.pixel(x, y)) == 255)
                return Color(qRed(pixels.pixel(x, y)) / 255.0, qGreen(pixels.pixel(x, y)) / 255.0,
                             qBlue(pixels.pixel(x, y)) / 255.0, 1);
    return Color::clear();
}

TEST_F(TutorialTest, TheArrowIsWhiteOnTheDarkThemeAndBlackOnTheLight)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.set(dark, std::nullopt);
        make();
        panel().view();
        const Color ink = inkOf(panel().arrowImageView()->image());
        EXPECT_DOUBLE_EQ(ink.red(), dark ? 1.0 : 0.0);
        // Tells real black ink from the clear colour that inkOf() gives when no opaque pixel is
        // found.
        EXPECT_DOUBLE_EQ(ink.alpha(), 1.0);
        // Chosen once: a later theme change leaves the arrow as it was.
        appearance.set(!dark, std::nullopt);
        EXPECT_DOUBLE_EQ(inkOf(panel().arrowImageView()->image()).red(), dark ? 1.0 : 0.0);
        handler.reset();
    }
}

TEST_F(TutorialTest, TheFakeStatusItemShowsThePlainIconOfTheThemeAtEveryToggle)
{
    struct Case {
        bool dark;
        bool toggle;
        const char* image;
    };
    const Case cases[] = {
        {false, false, "MenubarNormalBlack"},
        {false, true, "MenubarActiveBlack"},
        {true, false, "MenubarNormalWhite"},
        {true, true, "MenubarActiveWhite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        appearance.set(c.dark, std::nullopt);
        FakeStatusItemView view(Rect(0, 0, 21, 22));
        view.setToggleState(c.toggle);
        const Image shown = view.imageView()->image();
        // A template image is recoloured when drawn, which would override the black or white
        // picked for the theme.
        EXPECT_FALSE(shown.isTemplate());
        EXPECT_EQ(shown.rasterized(2), statusItemImage(QString::fromLatin1(c.image)).rasterized(2));
    }
    // Setting the value it already has still reads the theme again.
    appearance.set(false, std::nullopt);
    FakeStatusItemView view(Rect(0, 0, 21, 22));
    EXPECT_EQ(view.imageView()->image().rasterized(1), statusItemImage(QStringLiteral("MenubarNormalBlack")).rasterized(1));
    appearance.set(true, std::nullopt);
    view.setToggleState(false);
    EXPECT_EQ(view.imageView()->image().rasterized(1), statusItemImage(QStringLiteral("MenubarNormalWhite")).rasterized(1));
}

TEST_F(TutorialTest, TheHandlerBuildsAShieldingWindowThatTakesTheMouse)
{
    make(Rect(1700, 1058, 24, 22));
    platform::ui::Window* window = handler->tutorialPanelWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->level(), platform::ui::WindowLevel::shielding);
    // Not opaque, so that the desktop can show through, yet it takes mouse events itself rather
    // than passing them to what lies below.
    EXPECT_FALSE(window->isOpaque());
    EXPECT_FALSE(window->ignoresMouseEvents());
    EXPECT_TRUE(window->canBecomeKeyWindow());
    EXPECT_FALSE(window->isVisible()) << "the tutorial shows it";
    // The main screen's origin is (0, 0), so the item's place in the panel equals its place on the
    // screen.
    EXPECT_EQ(handler->fakeStatusItemView()->frame(), Rect(1700, 1058, 24, 22));
    EXPECT_EQ(handler->fakeStatusItemView()->superview(), &panel().view());
    EXPECT_EQ(tutorial().delegate(), &delegate);
    EXPECT_TRUE(handler->hasTutorial());
    // The rectangle is read once: a later one does not move the fake status item.
    handler->setStatusItemRect(Rect(10, 10, 21, 22));
    EXPECT_EQ(handler->statusItemRect(), Rect(10, 10, 21, 22));
    EXPECT_EQ(handler->fakeStatusItemView()->frame(), Rect(1700, 1058, 24, 22));
}

} // namespace
