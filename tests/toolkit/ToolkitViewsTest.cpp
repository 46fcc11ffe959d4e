/*
 * Draws, lays out and types into the toolkit's small views and checks the result from outside. The
 * separator is judged by its colour and the pixels of a rendered image, the view controllers by
 * the frames and subviews they end up with, the panels by key state and by what a text field holds
 * after a key event. Each test builds its own views and windows, so none depends on another having
 * run. View coordinates go up from the bottom while image rows count down from the top.
 */
#include "toolkit/ToolkitViews.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "toolkit/DrawingExtensions.h"

#include <QImage>
#include <QPainter>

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
    // Pixels near both ends, x 2 and 38 of 40, must be equally strong, which tells a solid line
    // from a fading one. An image may keep alpha in steps of 1/255, about 0.004, so 0.02 leaves
    // room for rounding.
    EXPECT_NEAR(solid.pixelColor(2, 1).alphaF(), secondary.alpha(), 0.02);
    EXPECT_NEAR(solid.pixelColor(38, 1).alphaF(), secondary.alpha(), 0.02);

    separator.setBackgroundColor(Color(1, 0, 0, 1));
    EXPECT_EQ(separator.renderToImage(1.0).pixelColor(20, 1).red(), 255);
    separator.setBackgroundColor(std::nullopt);
    EXPECT_EQ(separator.backgroundColor(), secondary);
}

TEST(QLRSeparatorViewTest, FadingLineFadesAcrossItsWidthEvenWhenTall)
{
    // The view is three times as tall as it is wide, so a gradient laid along the longer side
    // would show full colour at x 0 in row 30 and fail.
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

TEST(QLRSeparatorViewTest, SolidFillsOnlyTheDirtyPartAndFadingDrawsTheWholeGradient)
{
    // Draws the view straight into an image (y-up) with only `dirty` to be drawn.
    auto drawDirty = [](QLRSeparatorView& view, const Rect& dirty) {
        QImage image(int(view.bounds().width()), int(view.bounds().height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, image.height()));
        platform::graphics::DrawingContext context(painter, dirty, 1.0);
        view.draw(context, dirty);
        return image;
    };
    const Rect leftQuarter(0, 0, 10, 4);
    QLRSeparatorView solid(Rect(0, 0, 40, 4));
    solid.setBackgroundColor(Color(0, 0, 1, 1));
    const QImage solidImage = drawDirty(solid, leftQuarter);
    EXPECT_EQ(solidImage.pixelColor(5, 2).alpha(), 255);
    EXPECT_EQ(solidImage.pixelColor(30, 2).alpha(), 0) << "outside the dirty part";

    QLRSeparatorView fading(Rect(0, 0, 40, 4));
    fading.setUseSolidLineSeparator(false);
    fading.setBackgroundColor(Color(0, 0, 1, 1));
    // The fade is spread over the whole width whatever part is dirty; fitted to the 10 dirty
    // points, it would leave x 20 empty.
    const QImage fadingImage = drawDirty(fading, leftQuarter);
    EXPECT_GT(fadingImage.pixelColor(20, 2).alpha(), 220) << "the middle of the gradient, outside the dirty part";
    EXPECT_LT(fadingImage.pixelColor(39, 2).alpha(), 20);
}

TEST(QLRViewControllerTest, BuildsAnEmptyViewOfZeroSize)
{
    QLRViewController controller;
    EXPECT_EQ(controller.view().frame(), Rect());
    EXPECT_TRUE(controller.view().subviews().empty());
}

TEST(QLRViewControllerTest, ButtonItemControllerIsFilledByItsButton)
{
    auto button = std::make_unique<platform::ui::Button>(Rect(3, 4, 10, 10));
    // Taken before the move, since the unique_ptr is empty afterwards; the view owns the button
    // from then on.
    platform::ui::Button* added = button.get();
    auto controller = buttonItemViewController(std::move(button));
    platform::ui::View& view = controller->view();
    ASSERT_EQ(view.subviews().size(), 1u);
    EXPECT_EQ(view.subviews().front().get(), added);
    // The item sizes the view; the button follows it.
    view.setFrame(Rect(0, 0, 72, 30));
    view.layoutSubtreeIfNeeded();
    EXPECT_EQ(added->frame(), Rect(0, 0, 72, 30));
    EXPECT_FALSE(added->translatesAutoresizingMaskIntoConstraints());
}

TEST(CustomPanelTest, BecomesKeyWithoutTitleBarWherePlainPanelsStayNonKey)
{
    struct Case { const char* name; bool custom; bool becomesKey; };
    for (const Case c : {Case{"plain panel", false, false}, Case{"custom panel", true, true}}) {
        // The two arms give different types; the CustomPanel pointer converts to the Panel one, so
        // panel is a pointer to the base and the calls below reach the custom behaviour through
        // it.
        auto panel = c.custom ? std::make_unique<CustomPanel>(Rect(0, 0, 80, 30), platform::ui::WindowStyle::borderless)
                              : std::make_unique<platform::ui::Panel>(Rect(0, 0, 80, 30), platform::ui::WindowStyle::borderless);
        auto content = std::make_unique<platform::ui::View>(Rect(0, 0, 80, 30));
        auto& field = content->addSubview(std::make_unique<platform::ui::TextField>(Rect(5, 5, 70, 20)));
        panel->setContentView(std::move(content));
        panel->makeKeyAndOrderFront();
        EXPECT_EQ(panel->isKeyWindow(), c.becomesKey) << c.name;
        if (!c.becomesKey)
            continue;
        ASSERT_TRUE(panel->makeFirstResponder(&field));
        platform::ui::KeyEvent key;
        key.type = platform::ui::KeyEvent::Type::KeyDown;
        key.characters = key.charactersIgnoringModifiers = QStringLiteral("a");
        panel->sendKeyEvent(key);
        EXPECT_EQ(field.stringValue(), QStringLiteral("a")) << c.name << ": its field takes typing";
        panel->orderOut();
    }
    VibrantView vibrant;
    EXPECT_TRUE(vibrant.allowsVibrancy());
}

TEST(WindowExtensionTest, ScreenPointIntoTheContentView)
{
    platform::ui::Window window(Rect(100, 200, 50, 40), platform::ui::WindowStyle::borderless);
    // The point lies 10 right of and 10 above the window's origin, so a zero result can only mean
    // that the missing content view was noticed.
    EXPECT_EQ(convertScreenPointToWindow(window, {110, 210}), Point()) << "no content view: zero";
    window.setContentView(std::make_unique<platform::ui::View>(Rect(0, 0, 50, 40)));
    // (110, 215) less the window's origin (100, 200) is (10, 15); the unequal axes would show a
    // swap or a flipped y, which would give 25.
    const Point p = convertScreenPointToWindow(window, {110, 215});
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 15);
}
