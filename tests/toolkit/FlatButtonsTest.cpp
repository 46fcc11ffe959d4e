/*
 * Sends synthetic mouse events through a borderless window to flat and link buttons and checks the
 * colours, underline and tracking areas that result. The fixture puts one button in a content
 * view, hands that view to the window and then steers hover and press by window coordinates alone.
 * Pointer state carries over from one event to the next within a test, so the order of the moves
 * matters. The tests of the plain button and of cell set-up need no window.
 */
#include "toolkit/FlatButtons.h"
#include "toolkit/QLRColor.h"

#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::ui::MouseEvent;
using platform::ui::View;
using platform::ui::Window;

namespace {

// A cell that records what it could see when its set-up ran.
struct ProbeCell : platform::ui::ButtonCell {
    // Static because the factory creates the cell inside the Button constructor, which leaves the
    // test no instance to ask at that moment.
    static inline bool sawButton = false;
    void setUp() override { sawButton = controlView() != nullptr; }
};

struct CountingCell : FlatButtonCell {
    // Points at a count held by the test, so the number can still be read after the cell has been
    // replaced.
    int* entered;
    explicit CountingCell(int* counter) : entered(counter) {}
    void mouseEntered(const MouseEvent& event) override
    {
        ++*entered;
        // Forwarding keeps the flat cell's own hover handling running; the count is only an
        // addition to it.
        FlatButtonCell::mouseEntered(event);
    }
};

class FlatButtonTest : public ::testing::Test {
protected:
    FlatButtonTest()
    {
        auto content = std::make_unique<View>(Rect(0, 0, 100, 40));
        // Keeps a plain pointer to the button before the content view is moved into the window.
        // The move passes on ownership but leaves the view and its button at the same address, so
        // the pointer stays valid. The frame covers x 10 to 70 and y 10 to 30, which the test
        // points below rely on.
        button = &content->addSubview(std::make_unique<Button>(Rect(10, 10, 60, 20), Button::cellFactory<FlatButtonCell>()));
        button->setTitle("Rate");
        window.setContentView(std::move(content));
        window.displayIfNeeded();
    }

    // The cast is unchecked. It holds because the factory makes a FlatButtonCell and the tests
    // replace it only with a type derived from that.
    FlatButtonCell& cell() { return static_cast<FlatButtonCell&>(button->cell()); }
    // Takes window coordinates, which match the content view's because that view fills the window
    // from the origin. The type defaults to a move, and presses and releases go the same way.
    void moveTo(Point p, MouseEvent::Type type = MouseEvent::Type::MouseMoved)
    {
        MouseEvent event;
        event.type = type;
        event.locationInWindow = p;
        window.sendMouseEvent(event);
    }
    // Reads the first character's colour and dereferences it unchecked, so the title must be
    // non-empty and must already carry a colour.
    Color titleColor() const { return *button->attributedTitle().attributesAt(0).foregroundColor; }

    Window window{Rect(0, 0, 100, 40), platform::ui::WindowStyle::borderless};
    Button* button = nullptr;
};

} // namespace

TEST(ButtonExtensionTest, BackgroundOnTheButtonsOwnLayerAndTitleAttributesNotRemembered)
{
    Button button(Rect(0, 0, 50, 20));
    button.setTitle("Mail us");
    const auto* layer = &button.layer();
    setCustomBackgroundColor(button, Color(0, 0, 1, 1));
    // The same layer address before and after shows that the colour went onto the existing layer
    // and did not put a new one in its place.
    EXPECT_EQ(&button.layer(), layer);
    EXPECT_EQ(customBackgroundColor(button), Color(0, 0, 1, 1));
    EXPECT_DOUBLE_EQ(button.layer().cornerRadius(), 4.0);
    setCustomBackgroundColor(button, std::nullopt);
    EXPECT_FALSE(customBackgroundColor(button));

    const auto plain = button.attributedTitle();
    setUnderline(button, false);
    EXPECT_EQ(button.attributedTitle(), plain) << "removing an absent underline changes nothing";
    setTextColor(button, std::nullopt);
    EXPECT_EQ(button.attributedTitle(), plain);
    setTextColor(button, Color(1, 0, 0, 1));
    setUnderline(button, true);
    // The title has seven characters, so index 3 falls inside it and index 6 is its last: both
    // attributes cover the text to the end.
    EXPECT_EQ(button.attributedTitle().attributesAt(3).underlineStyle, 1);
    EXPECT_EQ(button.attributedTitle().attributesAt(6).foregroundColor, Color(1, 0, 0, 1));
    // The title now shows both attributes, yet the getters report none: what was set lives only in
    // the title text and is not read back.
    EXPECT_FALSE(textColor(button));
    EXPECT_FALSE(underline(button));
}

TEST(ButtonCellTest, CellIsAttachedBeforeItsSetUpRuns)
{
    // The flag outlives each cell, so it is cleared first; a true left by an earlier construction
    // would let the test pass for nothing.
    ProbeCell::sawButton = false;
    Button button(Rect(0, 0, 10, 10), Button::cellFactory<ProbeCell>());
    EXPECT_TRUE(ProbeCell::sawButton);
    EXPECT_EQ(button.cell().controlView(), &button);
}

TEST_F(FlatButtonTest, HoverAndPressSwapTheColoursAndLeavingOrReleasingRestoresThem)
{
    ASSERT_EQ(button->trackingAreas().size(), 1u) << "the cell's own area, added at set-up";
    EXPECT_FALSE(customBackgroundColor(*button)) << "nothing is painted before the first hover or press";
    EXPECT_TRUE(cell().refusesFirstResponder());
    // Inside the button, so this move counts as an entry: the background turns white and the title
    // takes the dark gray.
    moveTo({20, 20});
    EXPECT_EQ(customBackgroundColor(*button), Color::white());
    EXPECT_EQ(titleColor(), QLRColor().darkGray());
    // Beyond the right edge at 70 and the top edge at 30. Leaving paints the normal pair, dark
    // gray behind white; it does not return to the unpainted state seen at the start.
    moveTo({90, 35});
    EXPECT_EQ(customBackgroundColor(*button), QLRColor().darkGray());
    EXPECT_EQ(titleColor(), Color::white());

    moveTo({20, 20}, MouseEvent::Type::LeftMouseDown);
    EXPECT_EQ(customBackgroundColor(*button), Color::white());
    moveTo({20, 20}, MouseEvent::Type::LeftMouseUp);
    EXPECT_EQ(customBackgroundColor(*button), QLRColor().darkGray()) << "released over the button: normal";

    cell().setButtonBackgroundColor(Color(0, 0.5, 0, 1));
    // The pointer has to leave first, or the next move would not count as an entry. On hover the
    // title takes the button's background colour, here the new green.
    moveTo({90, 35});
    moveTo({20, 20});
    EXPECT_EQ(titleColor(), Color(0, 0.5, 0, 1)) << "changed colours are used at the next hover";
}

TEST_F(FlatButtonTest, AreaFollowsTheBoundsAndAReplacedCellHearsNothing)
{
    // Widens the button to x 10 to 90 and y 10 to 35. The old right edge was 70, so an entry at x
    // 85 proves that the tracking area was resized too.
    button->setFrame(Rect(10, 10, 80, 25));
    int oldEntered = 0;
    int newEntered = 0;
    button->setCell(std::make_unique<CountingCell>(&oldEntered));
    moveTo({85, 30}); // inside only the resized bounds
    EXPECT_EQ(oldEntered, 1);
    // Moves out before the cell is swapped, so that the following move is a fresh entry for the
    // new cell.
    moveTo({5, 5});
    button->setCell(std::make_unique<CountingCell>(&newEntered));
    EXPECT_EQ(button->trackingAreas().size(), 1u) << "the old cell's area went with it";
    moveTo({85, 30});
    EXPECT_EQ(oldEntered, 1);
    EXPECT_EQ(newEntered, 1);
}

TEST(LinkButtonTest, UnderlinedWhileHoveredAndHalfFadedWhilePressed)
{
    Window window(Rect(0, 0, 100, 40), platform::ui::WindowStyle::borderless);
    auto content = std::make_unique<View>(Rect(0, 0, 100, 40));
    auto& link = content->addSubview(std::make_unique<QLRAttributedCellWithHighlightButton>(Rect(0, 0, 50, 20)));
    link.setTitle("Contact");
    EXPECT_EQ(link.highlightCell().buttonTextColor(), Color::white()) << "until the owner sets one";
    link.highlightCell().setButtonTextColor(Color(0, 0, 1, 1));
    window.setContentView(std::move(content));
    window.displayIfNeeded();
    // Grows the link after the first display from 50 by 20 to 90 by 30. The event at (80, 25) lies
    // only in the new bounds, and the single area shows that the old one was not left beside it.
    link.setFrame(Rect(0, 0, 90, 30));
    EXPECT_EQ(link.trackingAreas().size(), 1u);

    MouseEvent event;
    event.type = MouseEvent::Type::MouseMoved;
    event.locationInWindow = {80, 25};
    window.sendMouseEvent(event);
    EXPECT_EQ(link.attributedTitle().attributesAt(0).underlineStyle, 1);
    // The same event object is reused, so the press and the release happen at (80, 25), still over
    // the link.
    event.type = MouseEvent::Type::LeftMouseDown;
    window.sendMouseEvent(event);
    // Half of the full alpha of the blue set above; the release brings back 1.0.
    EXPECT_DOUBLE_EQ(link.attributedTitle().attributesAt(0).foregroundColor->alpha(), 0.5);
    event.type = MouseEvent::Type::LeftMouseUp;
    window.sendMouseEvent(event);
    EXPECT_DOUBLE_EQ(link.attributedTitle().attributesAt(0).foregroundColor->alpha(), 1.0);
    event.type = MouseEvent::Type::MouseMoved;
    // Outside the 90 by 30 link but still within the 100 by 40 window.
    event.locationInWindow = {95, 38};
    window.sendMouseEvent(event);
    EXPECT_EQ(link.attributedTitle().attributesAt(0).underlineStyle, 0);
}
