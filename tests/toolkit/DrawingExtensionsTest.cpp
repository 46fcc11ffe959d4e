/*
 * Checks helpers that convert paths, round chosen corners, tint images and move a layer's anchor
 * point. Path results are compared element by element, while shapes and tints are rendered off
 * screen and probed at single pixels in y-up coordinates. Each test builds its own input, so no
 * order among them is needed.
 */
#include "toolkit/DrawingExtensions.h"

#include "platform/foundation/SystemLog.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillory;
using platform::graphics::Color;
using platform::graphics::DrawingContext;
using platform::graphics::Image;
using platform::graphics::Rect;
using platform::graphics::Size;
using platform::layers::Layer;
using platform::layers::Renderer;
using platform::layers::ShapeLayer;
using ElementType = Path::ElementType;

namespace {

// Reduces a path to its element kinds in order, so one comparison covers both sequence and count.
std::vector<ElementType> typesOf(const Path& path)
{
    std::vector<ElementType> types;
    for (const auto& e : path.elements())
        types.push_back(e.type);
    return types;
}

// Three elements with no close, for the tests of what a conversion adds.
Path openTriangle() { return Path::Builder().moveTo({0, 0}).lineTo({10, 0}).lineTo({0, 10}).build(); }

// Pixel of an image read in y-up points (row 0 of a QImage is the top edge).
QColor pixelAt(const QImage& image, double x, double y)
{
    // At two pixels per point a 40 point image has 80 rows, so y = 39 reads row 80 - 1 - 78 = 1
    // and y = 0 reads the last row, 79. Without the -1, y = 0 would fall outside the image.
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(x * scale), int(image.height() - 1 - y * scale));
}

} // namespace

TEST(PathConversionTest, QuartzPathClosesWhatIsLeftOpenAndCgPathDoesNot)
{
    // An empty path converts to no value at all, so a caller has to test the result before using
    // it; cgPath returns an empty path instead.
    EXPECT_FALSE(quartzPath(Path()));
    EXPECT_TRUE(cgPath(Path()).isEmpty());
    const auto closed = quartzPath(openTriangle());
    ASSERT_TRUE(closed);
    EXPECT_EQ(typesOf(*closed), (std::vector{ElementType::MoveTo, ElementType::LineTo, ElementType::LineTo, ElementType::Close}));
    EXPECT_EQ(typesOf(cgPath(openTriangle())), (std::vector{ElementType::MoveTo, ElementType::LineTo, ElementType::LineTo}));
    const Path alreadyClosed = Path::Builder(openTriangle()).close().build();
    // The three elements plus the existing close make four. With the trailing move below it is
    // five, as a move alone leaves no figure to close.
    EXPECT_EQ(quartzPath(alreadyClosed)->elementCount(), 4u) << "no second close";
    const Path moveAfterClose = Path::Builder(alreadyClosed).moveTo({5, 5}).build();
    EXPECT_EQ(quartzPath(moveAfterClose)->elementCount(), 5u) << "a trailing move opens nothing";
}

TEST(PathConversionTest, QuadraticCurvesBecomeTheExactCubic)
{
    const Path quad = Path::Builder().moveTo({0, 0}).quadTo({3, 6}, {6, 0}).build();
    const Path cubic = setCGPath(quad);
    ASSERT_EQ(typesOf(cubic), (std::vector{ElementType::MoveTo, ElementType::CubicTo}));
    const auto& c = cubic.elements()[1];
    // Each cubic control point lies two thirds of the way from an end point to the quadratic one.
    // From (0, 0) towards (3, 6) that is (2, 4); from (6, 0) towards (3, 6) it is (4, 4).
    EXPECT_DOUBLE_EQ(c.points[0].x, 2);
    EXPECT_DOUBLE_EQ(c.points[0].y, 4);
    EXPECT_DOUBLE_EQ(c.points[1].x, 4);
    EXPECT_DOUBLE_EQ(c.points[1].y, 4);
    EXPECT_EQ(c.points[2], Point(6, 0));
    // Both trace the same curve: its middle lies at (3, 3).
    EXPECT_NEAR(cubic.toQPainterPath().pointAtPercent(0.5).y(), quad.toQPainterPath().pointAtPercent(0.5).y(), 1e-9);
    EXPECT_TRUE(setCGPath(Path()).isEmpty());

    QStringList log;
    auto previous = platform::foundation::SystemLog::setSink([&](const QString& line) { log << line; });
    Path::Builder noStart;
    // A curve needs a current point to start from. Without one the builder is left empty and a
    // single line is logged.
    addQuadCurveToPoint(noStart, {1, 1}, {2, 2});
    platform::foundation::SystemLog::setSink(previous);
    EXPECT_TRUE(noStart.build().isEmpty());
    EXPECT_EQ(log.size(), 1);
}

TEST(RoundedRectTest, MaskChoosesTheCornersWithOneCubicEach)
{
    const Rect rect(0, 0, 40, 20);
    struct Case { unsigned mask; int cubics; };
    // The mask has one bit per corner: 15 rounds four, 1 | 8 rounds two. In 16 + 4 the bit 16
    // names no corner, so one cubic is expected. The four lines are there whatever the mask.
    for (const Case& c : {Case{0, 0}, Case{15, 4}, Case{1 | 8, 2}, Case{16 + 4, 1}}) {
        const Path path = bezierPathWithRoundedRect(rect, c.mask, {5, 5});
        const auto types = typesOf(path);
        EXPECT_EQ(std::count(types.begin(), types.end(), ElementType::CubicTo), c.cubics) << c.mask;
        EXPECT_EQ(std::count(types.begin(), types.end(), ElementType::LineTo), 4);
        EXPECT_EQ(types.front(), ElementType::MoveTo);
        EXPECT_EQ(types.back(), ElementType::Close);
    }
    const Path plain = bezierPathWithRoundedRect(rect, 0, {5, 5});
    EXPECT_EQ(plain.elements()[0].points[0], Point(0, 0));
    // Unequal radii show which one goes where: the height 3 sets the curve's end at (40, 3) on the
    // right edge. Index 2 is the curve, after the opening move and the bottom line.
    const Path lowerRight = bezierPathWithRoundedRect(rect, Path::LowerRight, {5, 3});
    const auto& corner = lowerRight.elements()[2];
    ASSERT_EQ(corner.type, ElementType::CubicTo);
    EXPECT_EQ(corner.points[0], Point(40, 0));
    EXPECT_EQ(corner.points[1], Point(40, 3)) << "second control point at the end point";
    EXPECT_EQ(corner.points[2], Point(40, 3));
}

TEST(RoundedRectTest, RendersWithOnlyTheChosenCornersCut)
{
    auto root = Layer::make();
    root->setFrame(Rect(0, 0, 40, 40));
    auto shape = ShapeLayer::make();
    shape->setFrame(Rect(0, 0, 40, 40));
    shape->setPath(bezierPathWithRoundedRect(Rect(0, 0, 40, 40), Path::UpperLeft | Path::LowerRight, {12, 12}));
    shape->setFillColor(Color(1, 0, 0, 1));
    root->addSublayer(shape);
    const QImage image = Renderer::renderToImage(*root, 2.0);
    struct Probe { double x, y; bool filled; const char* where; };
    // Each corner is probed one point in from both edges, which lies in the cut-away part when
    // rounded by 12 and inside the shape when square. In y-up coordinates (1, 39) is the upper
    // left.
    const Probe probes[] = {
        {1, 39, false, "upper left, rounded"}, {39, 1, false, "lower right, rounded"},
        {39, 39, true, "upper right, square"}, {1, 1, true, "lower left, square"},
        {20, 20, true, "middle"},
    };
    // The threshold of 200 asks for nearly full cover, so a faint edge pixel does not count as
    // filled.
    for (const Probe& p : probes)
        EXPECT_EQ(pixelAt(image, p.x, p.y).alpha() > 200, p.filled) << p.where;
}

TEST(TintTest, KeepsTheShapeInTheTintColour)
{
    // A template of a filled disc on a transparent ground.
    const Image disc = Image::drawn(Size(20, 20), [](DrawingContext& context, const Rect&) {
        context.fill(Path::ellipse(Rect(0, 0, 20, 20)), Color(0, 0, 0, 1));
    }).asTemplate(true);
    const QImage tinted = tintWithColor(disc, Color(0, 0, 1, 1)).rasterized(2.0);
    // 20 points at scale 2; the pixel probes below rely on that size.
    ASSERT_EQ(tinted.width(), 40);
    const QColor centre = pixelAt(tinted, 10, 10);
    // The disc was drawn in black, so full blue with no red shows that the colour is replaced
    // while the alpha is kept.
    EXPECT_EQ(centre.blue(), 255);
    EXPECT_EQ(centre.red(), 0);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(pixelAt(tinted, 0.5, 0.5).alpha(), 0) << "outside the disc stays clear";
    // A template takes its colour from whoever draws it, so a result still marked as one could
    // lose the tint.
    EXPECT_FALSE(tintWithColor(disc, Color(0, 0, 1, 1)).isTemplate());

    // With no opaque pixel in the source there is nothing to colour. Filling the whole rectangle
    // would turn it red and fail at the first pixel.
    const Image clear = Image::empty(Size(8, 8));
    const QImage tintedClear = tintWithColor(clear, Color(1, 0, 0, 1)).rasterized(1.0);
    for (int y = 0; y < tintedClear.height(); ++y)
        for (int x = 0; x < tintedClear.width(); ++x)
            ASSERT_EQ(tintedClear.pixelColor(x, y).alpha(), 0);
}

// Moving an anchor point alone would shift the layer, so the helper changes the position to match.
// The frame, taken before and after, must agree for plain, scaled and flipped layers; the flip
// shows that the sign of the scale is carried into the shift.
TEST(AdjustedAnchorPointTest, MovesOnlyThePositionSoTheLayerStaysPut)
{
    struct Case { const char* name; Point scale; Point anchor; };
    const Case cases[] = {
        {"same anchor", {1, 1}, {0.5, 0.5}},
        {"untransformed", {1, 1}, {0, 0}},
        {"untransformed, top right", {1, 1}, {1, 1}},
        {"scaled 0.5", {0.5, 0.5}, {0, 0}},
        {"scaled 0.5, off centre", {0.5, 0.5}, {1, 0.25}},
        {"flipped", {1, -1}, {0, 1}},
    };
    for (const Case& c : cases) {
        auto layer = Layer::make();
        layer->setBounds(Rect(0, 0, 40, 20));
        layer->setPosition({100, 50});
        layer->setScale(c.scale);
        const Rect before = layer->frame();
        setAdjustedAnchorPoint(*layer, c.anchor);
        EXPECT_EQ(layer->anchorPoint(), c.anchor) << c.name;
        EXPECT_EQ(layer->bounds().size, Size(40, 20)) << c.name << ": the size is kept";
        const Rect after = layer->frame();
        EXPECT_NEAR(after.x(), before.x(), 1e-9) << c.name;
        EXPECT_NEAR(after.y(), before.y(), 1e-9) << c.name;
        EXPECT_NEAR(after.width(), before.width(), 1e-9) << c.name;
        EXPECT_NEAR(after.height(), before.height(), 1e-9) << c.name;
    }
    auto scaled = Layer::make();
    scaled->setBounds(Rect(0, 0, 40, 20));
    scaled->setPosition({100, 50});
    scaled->setScale(0.5, 0.5);
    setAdjustedAnchorPoint(*scaled, {0, 0});
    // The anchor moves by (-0.5, -0.5). Times the size 40 × 20 and the scale 0.5 that is (-10,
    // -5), which takes (100, 50) to (90, 45). Leaving out the scale would give (80, 40).
    EXPECT_EQ(scaled->position(), Point(90, 45)) << "Δanchor × size through the scale";
}
