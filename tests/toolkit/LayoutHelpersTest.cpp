/*
 * Checks the helper that pins a subview to its parent's edges and the typed anchors that build
 * single constraints. Pinning is tested twice, by the computed frame and by the rendered pixels,
 * in both layout directions. The anchor tests read back the parts of inactive constraints, then
 * show that mixed axes are stopped by the compiler where the types are known and refused at run
 * time where they are not.
 */
#include "toolkit/LayoutAnchor.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/Application.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::EdgeInsets;
using platform::graphics::Rect;
using platform::ui::LayoutDirection;

namespace {

// Turns "this call compiles" into a compile-time truth value, so a static_assert can require that
// a mix of anchor types has no matching overload.
template <class A, class B>
concept CanEqual = requires(const A& a, const B& b) { a.constraintEqualTo(b); };
template <class A, class B>
concept CanBeAtMost = requires(const A& a, const B& b) { a.constraintLessThanOrEqualTo(b, 2.0); };

// The view owns the subview, which is only pointed at. The member order matters: the subview's
// initialiser uses the view, so the view must come first.
struct Pinned {
    std::unique_ptr<View> view = std::make_unique<View>(Rect(0, 0, 100, 50));
    View* subview = &view->addSubview(std::make_unique<View>());
};

} // namespace

TEST(LayoutWithSubviewTest, InsetsMoveTheEdgesInwardsFromLeadingToTrailing)
{
    struct Case { EdgeInsets insets; LayoutDirection direction; Rect expected; };
    // Insets read top, leading, bottom, trailing, and y runs upwards. For {1, 2, 3, 4} the size is
    // 100 - 2 - 4 = 94 by 50 - 1 - 3 = 46 and y is the bottom inset 3. Left to right, x is the
    // leading 2; right to left, the trailing edge is on the left and x becomes 4.
    const Case cases[] = {
        {{0, 0, 0, 0}, LayoutDirection::LeftToRight, {0, 0, 100, 50}},
        {{0, 0, 0, 0}, LayoutDirection::RightToLeft, {0, 0, 100, 50}},
        {{1, 2, 3, 4}, LayoutDirection::LeftToRight, {2, 3, 94, 46}},
        {{1, 2, 3, 4}, LayoutDirection::RightToLeft, {4, 3, 94, 46}},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, so constraints from one case cannot pile up on the next.
        Pinned pinned;
        pinned.view->setUserInterfaceLayoutDirection(c.direction);
        layoutWithSubview(*pinned.view, *pinned.subview, c.insets);
        pinned.view->layoutSubtreeIfNeeded();
        EXPECT_EQ(pinned.subview->frame(), c.expected);
        EXPECT_FALSE(pinned.view->translatesAutoresizingMaskIntoConstraints());
        EXPECT_FALSE(pinned.subview->translatesAutoresizingMaskIntoConstraints());
    }
}

TEST(LayoutWithSubviewTest, RendersTheSubviewWhereTheLayoutPutIt)
{
    for (auto direction : {LayoutDirection::LeftToRight, LayoutDirection::RightToLeft}) {
        Pinned pinned;
        pinned.view->setUserInterfaceLayoutDirection(direction);
        pinned.subview->layer().setBackgroundColor(platform::graphics::Color(1, 0, 0, 1));
        // Leaves the subview y 5 to 40, with x 20 to 100 left to right or x 0 to 80 right to left.
        // The points probed below sit within the strips this leaves free, plus one in the middle.
        layoutWithSubview(*pinned.view, *pinned.subview, EdgeInsets(10, 20, 5, 0));
        // At scale 1.0 one point is one pixel, so the image has 50 rows, with row 0 at the top.
        const QImage image = pinned.view->renderToImage(1.0);
        const bool rtl = direction == LayoutDirection::RightToLeft;
        // y-up points: row = 49 - y.
        auto red = [&](int x, int y) { return image.pixelColor(x, 49 - y).alpha() > 200; };
        EXPECT_EQ(red(5, 25), rtl) << "the left-hand strip is the inset only left to right";
        EXPECT_EQ(red(95, 25), !rtl) << "the right-hand strip is the inset only right to left";
        EXPECT_FALSE(red(50, 2)) << "bottom inset";
        EXPECT_FALSE(red(50, 45)) << "top inset";
        EXPECT_TRUE(red(50, 25));
    }
}

TEST(AnchorsTest, MakeInactiveConstraintsWithTheReceiverFirst)
{
    Pinned pinned;
    const auto width = Anchors{pinned.view.get()}.width().constraintEqualToConstant(14.0);
    EXPECT_EQ(width->firstItem(), pinned.view.get());
    EXPECT_EQ(width->firstAttribute(), LayoutAttribute::Width);
    // A comparison with a constant has no second side, which shows as a null item together with
    // NotAnAttribute.
    EXPECT_EQ(width->secondItem(), nullptr);
    EXPECT_EQ(width->secondAttribute(), LayoutAttribute::NotAnAttribute);
    EXPECT_DOUBLE_EQ(width->multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(width->constant(), 14.0);
    EXPECT_FALSE(width->isActive());
    EXPECT_DOUBLE_EQ(width->priority(), 1000);

    const Anchors a{pinned.subview};
    const Anchors b{pinned.view.get()};
    // Reads as subview height <= 0.5 * view height + 3, which for the 50-point view would allow at
    // most 28.
    const auto half = a.height().constraintLessThanOrEqualToMultiplied(b.height(), 0.5, 3);
    EXPECT_EQ(half->relation(), platform::ui::LayoutRelation::LessThanOrEqual);
    EXPECT_EQ(half->secondItem(), pinned.view.get());
    EXPECT_DOUBLE_EQ(half->multiplier(), 0.5);
    EXPECT_DOUBLE_EQ(half->constant(), 3);
    const auto top = a.top().constraintGreaterThanOrEqualTo(b.top(), 2);
    EXPECT_EQ(top->relation(), platform::ui::LayoutRelation::GreaterThanOrEqual);
    EXPECT_EQ(top->secondAttribute(), LayoutAttribute::Top);
}

TEST(AnchorsTest, MixingAxesIsRefusedWithALogLine)
{
    QStringList log;
    // The sink writes into a local list by reference, so the previous sink must be put back before
    // this test returns.
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& line) { log << line; });
    Pinned pinned;
    const Anchors a{pinned.subview};
    const Anchors b{pinned.view.get()};
    static_assert(!CanEqual<LayoutXAxisAnchor, LayoutYAxisAnchor>, "axes are types");
    static_assert(!CanEqual<LayoutDimension, LayoutXAxisAnchor>);
    static_assert(!CanBeAtMost<LayoutYAxisAnchor, LayoutDimension>);
    static_assert(CanEqual<LayoutYAxisAnchor, LayoutYAxisAnchor> && CanBeAtMost<LayoutDimension, LayoutDimension>);
    // Through base references the mix compiles and is refused when made.
    const LayoutAnchor& top = b.top();
    const auto mixedAxes = a.leading().constraintEqualTo(top);
    // Both anchors are horizontal, so this compiles without a base reference. It is still refused,
    // because leading depends on the layout direction and left does not.
    const auto mixedKinds = a.leading().constraintEqualTo(b.left());
    platform::foundation::SystemLog::setSink(previous);
    EXPECT_FALSE(mixedAxes->isValid());
    EXPECT_FALSE(mixedKinds->isValid());
    // Activating a refused constraint has no effect. The sink is already restored here, so a line
    // logged by this call would not be counted below.
    mixedAxes->setActive(true);
    EXPECT_FALSE(mixedAxes->isActive());
    EXPECT_GE(log.size(), 2);
}
