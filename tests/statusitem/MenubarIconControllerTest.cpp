/*
 * Draws the menu bar icon into an image and reads single pixels to check its shape and colour.
 * render() gives the icon's container layer a 16 × 16 frame and paints it at four pixels a point;
 * alphaAt() turns a point of that square into a pixel. The second test also checks that the
 * container is built once and holds its three layers in order.
 */
#include "statusitem/MenubarIconController.h"

#include "platform/layers/Renderer.h"

#include <gtest/gtest.h>

#include <QImage>

using platform::graphics::Color;
using platform::graphics::Rect;
using platform::layers::Renderer;
using quillory::MenubarIconController;

namespace {

constexpr double kScale = 4;

// Alpha of the icon at a y-up point of its 16 × 16 square.
int alphaAt(const QImage& image, double x, double y)
{
    // Image rows count down from the top, so y is flipped: (8, 13) is read at pixel (32, 12). A y
    // of 0 would give row 64, just outside the 64-row image.
    return qAlpha(image.pixel(int(x * kScale), int((16 - y) * kScale)));
}

QImage render(MenubarIconController& icon)
{
    icon.menuBarLayer().setFrame(Rect(0, 0, 16, 16));
    return Renderer::renderToImage(icon.menuBarLayer(), kScale, Rect(0, 0, 16, 16));
}

TEST(MenubarIconControllerTest, DrawsTheDialWithItsOpenSectorHandAndBar)
{
    MenubarIconController icon;
    const QImage image = render(icon);
    struct Probe {
        const char* what;
        double x, y;
        bool filled;
    };
    const Probe probes[] = {
        {"ring at 6 o'clock", 8, 1, true},
        {"ring at 3 o'clock", 15, 8, true},
        {"ring at half past 4", 13.0, 3.0, true},
        {"ring at half past 1", 13.0, 13.0, true},
        {"open sector at half past 10", 2.9, 11.5, false},
        {"hand towards 9 o'clock", 5.5, 8, true},
        {"hub", 8.8, 8, true},
        {"inside the dial, right of the hub", 11.5, 8, false},
        {"bar at 12 o'clock", 8, 13, true},
        {"beside the bar", 5.5, 13, false},
        {"outside the dial", 0.5, 15.5, false},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        // The limits of 200 and 30 leave room for antialiased edges on both sides.
        if (p.filled)
            EXPECT_GT(alphaAt(image, p.x, p.y), 200);
        else
            EXPECT_LT(alphaAt(image, p.x, p.y), 30);
    }
}

TEST(MenubarIconControllerTest, ColourSetBeforeTheContainerExistsIsShown)
{
    MenubarIconController icon;
    // Comes before the first use of menuBarLayer(), so the colour has to reach layers that are not
    // yet in a container.
    icon.setColor(Color::rgb(1, 0, 0));
    for (const auto& layer : {icon.circlePathLayer(), icon.tickPathLayer(), icon.topIndicatorLayer()})
        EXPECT_EQ(layer->fillColor(), Color::rgb(1, 0, 0));
    const QImage image = render(icon);
    // Here y counts down from the top: row 60 is the ring at 6 o'clock, the point (8, 1) of the
    // other test.
    const QColor ring = QColor::fromRgba(image.pixel(int(8 * kScale), int(15 * kScale)));
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.green(), 30);
    // Two calls must give the same container, not a new one each time.
    EXPECT_EQ(&icon.menuBarLayer(), &icon.menuBarLayer());
    ASSERT_EQ(icon.menuBarLayer().sublayers().size(), 3u);
    EXPECT_EQ(icon.menuBarLayer().sublayers()[0], icon.circlePathLayer());
    EXPECT_EQ(icon.menuBarLayer().sublayers()[2], icon.topIndicatorLayer());
}

} // namespace
