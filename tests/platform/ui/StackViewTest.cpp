/*
 * Pins a stack of fixed-size blocks inside a 300 x 200 root, runs the layout and compares the
 * resulting frames, once for a column in each alignment and once for a row. Frames are y-up and
 * relative to the superview, so the first view of a column has the larger y.
 */
#include "platform/ui/StackView.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// A view of a fixed intrinsic size.
class Block : public View {
public:
    explicit Block(Size size) : m_size(size) {}
    Size intrinsicContentSize() const override { return m_size; }

private:
    Size m_size;
};


} // namespace

// A column centred by default, leading or trailing when asked; the stack hugs its widest
// view and its length is the views plus the spacing.
TEST(StackViewTest, ColumnsPlaceTheirViewsInOrderAndAlignThemAcross)
{
    // The small block is 40 narrower than the wide one, so its x is 0 when leading, 40 when
    // trailing and 20 when centred. Without a value setAlignment is not called, which tests the
    // default.
    struct Case { std::optional<LayoutAttribute> alignment; double smallX; };
    for (const Case& c : {Case{std::nullopt, 20}, Case{LayoutAttribute::Leading, 0}, Case{LayoutAttribute::Trailing, 40},
                          Case{LayoutAttribute::CenterX, 20}}) {
        View root(Rect(0, 0, 300, 200));
        auto& stack = root.addSubview(std::make_unique<StackView>(LayoutOrientation::Vertical));
        stack.setTranslatesAutoresizingMaskIntoConstraints(false);
        if (c.alignment)
            stack.setAlignment(*c.alignment);
        Constraint::activate({stack.topAnchor().constraintEqualTo(root.topAnchor(), 10),
                              stack.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 5)});
        View& wide = stack.addArrangedSubview(std::make_unique<Block>(Size(80, 20)));
        View& small = stack.addArrangedSubview(std::make_unique<Block>(Size(40, 10)));
        root.layoutSubtreeIfNeeded();
        EXPECT_EQ(stack.spacing(), 8);
        // The height is 20 + 8 + 10 = 38, and the top offset of 10 counts downward, so y is 152.
        EXPECT_EQ(stack.frame(), Rect(5, 200 - 10 - 38, 80, 38));
        // It stands above the small block and the gap: 10 + 8 = 18.
        EXPECT_EQ(wide.frame(), Rect(0, 18, 80, 20)) << "first at the top";
        EXPECT_EQ(small.frame(), Rect(c.smallX, 0, 40, 10));
    }
}

TEST(StackViewTest, RowsCentreVerticallyAndFillTheirWidthWhenPinned)
{
    View root(Rect(0, 0, 300, 200));
    auto& row = root.addSubview(std::make_unique<StackView>());
    row.setTranslatesAutoresizingMaskIntoConstraints(false);
    row.setSpacing(3);
    Constraint::activate({row.topAnchor().constraintEqualTo(root.topAnchor()),
                          row.centerXAnchor().constraintEqualTo(root.centerXAnchor())});
    View& tall = row.addArrangedSubview(std::make_unique<Block>(Size(100, 100)));
    View& label = row.addArrangedSubview(std::make_unique<Block>(Size(50, 30)));
    root.layoutSubtreeIfNeeded();
    // The width is 100 + 3 + 50 = 153, centred at (300 - 153) / 2 = 73.5; the tallest block gives
    // the height.
    EXPECT_EQ(row.frame(), Rect(73.5, 100, 153, 100));
    EXPECT_EQ(tall.frame(), Rect(0, 0, 100, 100));
    // It starts after the tall block and the gap, at 103, and is centred at (100 - 30) / 2 = 35.
    EXPECT_EQ(label.frame(), Rect(103, 35, 50, 30));

    // Leaving the superview also takes the block off the arranged list, and its spacing goes with
    // it: the width falls to 100, not 103.
    label.removeFromSuperview();
    EXPECT_EQ(row.arrangedSubviews().size(), 1u);
    root.layoutSubtreeIfNeeded();
    EXPECT_EQ(row.frame().width(), 100);
}
