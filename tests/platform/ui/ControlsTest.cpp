/*
 * Drives buttons, labels and image views in process and checks the state, layout and pixels that
 * result. The button tests share a fixture whose window holds one button; input goes in through
 * the window, as mouse or key events, and comes out as highlight, on/off state and a count of
 * actions. The layout and tint tests need no window: they render a lone control to an image and
 * sample pixels at chosen points. The label test compares measured heights with each other, so it
 * does not depend on the font's exact size.
 */
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::Path;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest()
    {
        auto content = std::make_unique<View>(Rect(0, 0, 100, 40));
        // The pointer is taken before the content view is handed over; moving the unique_ptr
        // leaves the view where it is, so the pointer stays good.
        button = &content->addSubview(std::make_unique<Button>(Rect(10, 10, 60, 20)));
        button->setTitle("OK");
        button->setAction([this](Button&) { ++actions; });
        window.setContentView(std::move(content));
        window.makeKeyAndOrderFront();
    }
    // Goes through the window rather than calling the button, so that routing of the events is
    // tested too. The button covers x 10 to 70 and y 10 to 30: {20, 20} is inside, {90, 35}
    // outside.
    void mouse(MouseEvent::Type type, platform::graphics::Point at)
    {
        MouseEvent event;
        event.type = type;
        event.locationInWindow = at;
        event.clickCount = 1;
        window.sendMouseEvent(event);
    }
    Window window{Rect(0, 0, 100, 40), WindowStyle::titled};
    Button* button = nullptr;
    int actions = 0;
};

} // namespace

TEST_F(ButtonTest, ClickOnReleaseInsideOnlyAndHighlightWhilePressed)
{
    mouse(MouseEvent::Type::LeftMouseDown, {20, 20});
    EXPECT_TRUE(button->cell().isHighlighted());
    mouse(MouseEvent::Type::LeftMouseDragged, {90, 35});
    EXPECT_FALSE(button->cell().isHighlighted());
    mouse(MouseEvent::Type::LeftMouseUp, {90, 35});
    EXPECT_EQ(actions, 0) << "released outside: no click";
    mouse(MouseEvent::Type::LeftMouseDown, {20, 20});
    // One point of movement between press and release still counts as a click, since both lie
    // inside.
    mouse(MouseEvent::Type::LeftMouseUp, {21, 20});
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(button->cell().isHighlighted());
}

TEST_F(ButtonTest, SpaceAndAccessibilityTakeTheClicksPath)
{
    // A switch flips its state with each press, so the state shows that both routes do the full
    // click: On after the space key, Off after the accessibility press.
    button->setButtonType(ButtonType::Switch);
    ASSERT_TRUE(window.makeFirstResponder(button));
    KeyEvent space;
    space.type = KeyEvent::Type::KeyDown;
    space.key = Key::Space;
    space.characters = " ";
    window.sendKeyEvent(space);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button->state(), ControlState::On);
    EXPECT_TRUE(button->accessibilityPerformPress());
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(button->state(), ControlState::Off);
    button->setEnabled(false);
    EXPECT_FALSE(button->accessibilityPerformPress());
    window.sendKeyEvent(space);
    EXPECT_EQ(actions, 2) << "a disabled button does nothing";
}

TEST_F(ButtonTest, CellThatRefusesFirstResponderKeepsTheButtonOutOfFocus)
{
    button->cell().setRefusesFirstResponder(true);
    EXPECT_FALSE(button->acceptsFirstResponder());
}

TEST(ButtonLayoutTest, ImageLeadsTheTitleByDirection)
{
    for (auto direction : {LayoutDirection::LeftToRight, LayoutDirection::RightToLeft}) {
        Button button(Rect(0, 0, 80, 20));
        button.setUserInterfaceLayoutDirection(direction);
        button.setButtonType(ButtonType::Switch);
        // The image is 16 wide in a button of 80, so x = 3 falls in it when it leads from the left
        // and x = 76 when it leads from the right. Both ends are checked in each direction.
        button.setImage(Image::drawn(Size(16, 14), [](DrawingContext& c, const Rect& r) { c.fillRect(r, Color(0, 0, 1, 1)); }));
        button.setImagePosition(ImagePosition::ImageLeading);
        const QImage image = button.renderToImage(1.0);
        const bool rtl = direction == LayoutDirection::RightToLeft;
        EXPECT_EQ(image.pixelColor(3, 10).blue() == 255, !rtl);
        EXPECT_EQ(image.pixelColor(76, 10).blue() == 255, rtl);
        EXPECT_GE(button.intrinsicContentSize().width, 16);
    }
}

TEST(LabelTest, OneClippedLineOrSeveralWrapped)
{
    Label label("Remind me in an hour");
    label.sizeToFit();
    EXPECT_FALSE(label.isTextClipped());
    const double natural = label.frame().width();
    label.setFrameSize({natural / 2, label.frame().height()});
    EXPECT_TRUE(label.isTextClipped());
    // Measured while the label is still limited to one line; the limit of 0 set next lifts that,
    // and the height then depends on the halved width.
    const double oneLine = label.intrinsicContentSize().height;
    label.setMaximumNumberOfLines(0);
    EXPECT_GT(label.intrinsicContentSize().height, oneLine * 1.5) << "wraps to more lines at half the width";
    EXPECT_FALSE(label.acceptsFirstResponder());

    // A line feed of the text starts a new line, also where the width would hold both.
    Label twoLines("Feedback\nTell us", Rect(0, 0, 400, 10));
    twoLines.setMaximumNumberOfLines(0);
    EXPECT_GT(twoLines.intrinsicContentSize().height, oneLine * 1.5);
    EXPECT_EQ(twoLines.stringValue(), QStringLiteral("Feedback\nTell us")) << "the text as set";
}

TEST(ImageViewTest, TemplateImageIsDrawnInTheTint)
{
    const Image disc = Image::drawn(Size(10, 10), [](DrawingContext& c, const Rect&) {
        c.fill(Path::ellipse(Rect(0, 0, 10, 10)), Color(0, 0, 0, 1));
    }).asTemplate(true);
    ImageView view(disc);
    EXPECT_EQ(view.frame(), Rect(0, 0, 10, 10)) << "natural size at the origin";
    // The disc is drawn black, so green at its centre can only come from the tint: 0.5 * 255 =
    // 127.5, rounded to 128.
    view.setContentTintColor(Color(0, 0.5, 0, 1));
    // At scale 2 the view of 10 by 10 gives 20 by 20 pixels, so pixel (10, 10) is the centre and
    // (0, 0) a corner outside the disc.
    const QImage image = view.renderToImage(2.0);
    const QColor centre = image.pixelColor(10, 10);
    EXPECT_EQ(centre.green(), 128);
    EXPECT_EQ(centre.red(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    view.setHitTestingEnabled(false);
    EXPECT_EQ(view.hitTest({5, 5}), nullptr);
}
