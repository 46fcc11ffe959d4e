/*
 * Passes pointer-entered and pointer-exited events to a menu item by hand and compares the colours
 * of its background, title and round indicator after each one. The fixture gets its item from the
 * factory function, and the tests reach the two subviews through it. Another item is constructed
 * directly, to cover hovering without those subviews. The closing test also renders the item to an
 * image and looks at single pixels.
 */
#include "platform/layers/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"
#include "support/ManualClockFixture.h"
#include "timerlist/MenuItemWithIndicatorView.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::Color;
using platform::graphics::SystemColor;
using platform::ui::MouseEvent;

namespace {

class IndicatorItem : public testsupport::ManualClockTest {
protected:
    std::unique_ptr<MenuItemWithIndicatorView> view = makeMenuItemWithIndicatorView(QStringLiteral("Sound"));
    // Dereferences without a check, as title() does, so both are only for items from the factory;
    // the first test asserts that these have the two subviews.
    platform::ui::View& indicator() { return *view->indicatorView(); }
    platform::ui::TextField& title() { return *view->menuTitle(); }
};

TEST_F(IndicatorItem, IsSetUpAsARoundIndicatorWithAHoverArea)
{
    ASSERT_NE(view->indicatorView(), nullptr);
    ASSERT_NE(view->menuTitle(), nullptr);
    EXPECT_EQ(indicator().frame().width(), 10);
    // Half the width of 10, so the rounded corners meet in a circle.
    EXPECT_EQ(indicator().layer().cornerRadius(), 5);
    EXPECT_EQ(indicator().layer().backgroundColor(), Color::system(SystemColor::SelectedMenuItem));
    ASSERT_EQ(view->trackingAreas().size(), 1u);
    const auto& area = *view->trackingAreas().front();
    EXPECT_TRUE(area.has(platform::ui::TrackingArea::MouseEnteredAndExited));
    EXPECT_TRUE(area.has(platform::ui::TrackingArea::ActiveInKeyWindow));
    // The owner receives the enter and exit events, so it has to be the item itself.
    EXPECT_EQ(area.owner(), view.get());
}

TEST_F(IndicatorItem, ThePointerHighlightsTheItemAndLeavingRestoresIt)
{
    struct Case {
        const char* what;
        bool disabled;
        Color titleAfterExit;
    } cases[] = {
        {"enabled", false, Color::system(SystemColor::Label)},
        {"disabled", true, Color::system(SystemColor::DisabledControlText)},
    };
    for (const Case& c : cases) {
        // A new item for each case, so that no colour left by the case before can satisfy a check.
        view = makeMenuItemWithIndicatorView(QStringLiteral("Sound"));
        // Being disabled does not suppress the hover look; it only changes the title colour that
        // the exit brings back.
        view->setDisabled(c.disabled);
        view->mouseEntered(MouseEvent());
        EXPECT_TRUE(view->highlight()) << c.what;
        EXPECT_EQ(view->layer().backgroundColor(), Color::system(SystemColor::SelectedMenuItem).withAlpha(1.0))
            << c.what;
        EXPECT_EQ(title().textColor(), Color::system(SystemColor::SelectedMenuItemText)) << c.what;
        EXPECT_EQ(indicator().layer().backgroundColor(), Color::white()) << c.what;

        view->mouseExited(MouseEvent());
        EXPECT_FALSE(view->highlight()) << c.what;
        EXPECT_EQ(title().textColor(), c.titleAfterExit) << c.what;
    }
    // Enabled, the exit clears the background and gives the indicator its colour back.
    view = makeMenuItemWithIndicatorView(QStringLiteral("Sound"));
    view->mouseEntered(MouseEvent());
    view->mouseExited(MouseEvent());
    EXPECT_EQ(view->layer().backgroundColor(), std::nullopt);
    EXPECT_EQ(indicator().layer().backgroundColor(), Color::system(SystemColor::SelectedMenuItem));
}

TEST_F(IndicatorItem, ANewIndicatorColourShowsAtOnceEvenWhileHighlighted)
{
    const Color green = Color::rgb(0, 0.8, 0.2);
    view->setIndicatorHighlightColor(Color::rgb(1, 1, 0));
    view->mouseEntered(MouseEvent());
    EXPECT_EQ(indicator().layer().backgroundColor(), Color::rgb(1, 1, 0));
    // Set in mid-hover, the normal colour replaces the highlight colour at once, and the exit then
    // has to keep green and not bring back an older colour.
    view->setIndicatorColor(green);
    EXPECT_EQ(indicator().layer().backgroundColor(), green);
    view->mouseExited(MouseEvent());
    EXPECT_EQ(indicator().layer().backgroundColor(), green);
}

TEST_F(IndicatorItem, WithoutItsOutletsItStillHighlightsItself)
{
    MenuItemWithIndicatorView bare(platform::graphics::Rect(0, 0, 100, 22));
    bare.awakeFromNib();
    // There is no indicator to colour here, so the call only has to get through.
    bare.setIndicatorColor(Color::white());
    bare.mouseEntered(MouseEvent());
    EXPECT_EQ(bare.layer().backgroundColor(), Color::system(SystemColor::SelectedMenuItem).withAlpha(1.0));
    bare.mouseExited(MouseEvent());
    EXPECT_EQ(bare.layer().backgroundColor(), std::nullopt);
}

} // namespace

namespace {

// Leaving a disabled item takes its hover look away, as drawn.
TEST_F(IndicatorItem, LeavingADisabledItemClearsItsHighlight)
{
    view->setDisabled(true);
    view->mouseEntered(MouseEvent());
    view->mouseExited(MouseEvent());
    EXPECT_EQ(view->layer().backgroundColor(), std::nullopt);
    EXPECT_EQ(indicator().layer().backgroundColor(), Color::system(SystemColor::SelectedMenuItem));
    EXPECT_EQ(title().textColor(), Color::system(SystemColor::DisabledControlText));
    // In pixels: no highlight left behind the title's right part.
    const QImage image = view->renderToImage(1.0);
    const QRgb highlight = Color::system(SystemColor::SelectedMenuItem).toQColor().rgb();
    int highlighted = 0;
    // Row 1 is ten rows above the pixel read at the end, so a 10 point indicator covering row 11
    // cannot reach it and add its own pixels of the same colour to the count.
    for (int x = 0; x < image.width(); ++x)
        highlighted += image.pixel(x, 1) == highlight ? 1 : 0;
    EXPECT_EQ(highlighted, 0);
    EXPECT_EQ(image.pixel(19, 11), highlight) << "the indicator keeps its colour";
}

} // namespace
