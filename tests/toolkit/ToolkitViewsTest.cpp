#include "toolkit/ToolkitViews.h"

#include "toolkit/DrawingExtensions.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::Color;
using platform::graphics::Rect;

TEST(QLRSeparatorViewTest, SolidLineInTheSecondaryLabelColourUntilAnotherIsSet)
{
    QLRSeparatorView separator(Rect(0, 0, 40, 2));
    const QImage solid = separator.renderToImage(1.0);
    const Color secondary = Color::system(platform::graphics::SystemColor::SecondaryLabel);
    EXPECT_EQ(separator.backgroundColor(), secondary);
    EXPECT_NEAR(solid.pixelColor(2, 1).alphaF(), secondary.alpha(), 0.02);
    EXPECT_NEAR(solid.pixelColor(38, 1).alphaF(), secondary.alpha(), 0.02);

    separator.setBackgroundColor(Color(1, 0, 0, 1));
    EXPECT_EQ(separator.renderToImage(1.0).pixelColor(20, 1).red(), 255);
    separator.setBackgroundColor(std::nullopt);
    EXPECT_EQ(separator.backgroundColor(), secondary);
}

TEST(QLRSeparatorViewTest, FadingLineFadesAcrossItsWidthEvenWhenTall)
{
    QLRSeparatorView separator(Rect(0, 0, 20, 60));
    separator.setUseSolidLineSeparator(false);
    separator.setBackgroundColor(Color(0, 0, 1, 1));
    const QImage image = separator.renderToImage(1.0);
    for (int y : {2, 30, 57}) {
        EXPECT_LT(image.pixelColor(0, y).alpha(), 40) << "transparent at the left edge, row " << y;
        EXPECT_GT(image.pixelColor(10, y).alpha(), 220) << "full in the middle, row " << y;
        EXPECT_LT(image.pixelColor(19, y).alpha(), 40) << "transparent at the right edge, row " << y;
    }
}

TEST(QLRViewControllerTest, BuildsAnEmptyViewOfZeroSize)
{
    QLRViewController controller;
    EXPECT_EQ(controller.view().frame(), Rect());
    EXPECT_TRUE(controller.view().subviews().empty());
}

TEST(CustomPanelTest, BecomesKeyWithoutTitleBar)
{
    CustomPanel custom(Rect(0, 0, 50, 50), platform::ui::WindowStyle::borderless);
    EXPECT_TRUE(custom.canBecomeKeyWindow());
    VibrantView vibrant;
    EXPECT_TRUE(vibrant.allowsVibrancy());
}

TEST(WindowExtensionTest, ScreenPointIntoTheContentView)
{
    platform::ui::Window window(Rect(100, 200, 50, 40), platform::ui::WindowStyle::borderless);
    EXPECT_EQ(convertScreenPointToWindow(window, {110, 210}), Point()) << "no content view: zero";
    window.setContentView(std::make_unique<platform::ui::View>(Rect(0, 0, 50, 40)));
    const Point p = convertScreenPointToWindow(window, {110, 215});
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 15);
}
