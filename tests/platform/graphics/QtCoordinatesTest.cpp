/*
 * Checks the conversion between a y-up space and Qt's y-down coordinates for points, rectangles
 * and affine transforms. A QtCoordinates is built from a reference rectangle whose lower-left
 * corner is the y-up origin, then toQt and fromQt are tried against tables of expected pairs.
 * Transforms have no expected Qt matrix. They are tested by agreement instead: converting a point
 * and mapping it in Qt must land where mapping it y-up and then converting does.
 */
#include "platform/graphics/QtCoordinates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;

namespace {

struct PointCase {
    const char* name;
    QRectF reference; // Qt rectangle whose lower-left corner is the y-up origin
    Point yUp;
    QPointF qt;
};

// In the last row x is 10 - 1290 = -1280 and y is (20 + 1080) - 300 = 800. Points outside the
// reference convert by the same rule, without clamping.
const PointCase kPointCases[] = {
    {"window origin is the lower-left corner", QRectF(0, 0, 200, 100), {0, 0}, {0, 100}},
    {"window top-left", QRectF(0, 0, 200, 100), {0, 100}, {0, 0}},
    {"window inside", QRectF(0, 0, 200, 100), {30, 20}, {30, 80}},
    {"outside above", QRectF(0, 0, 200, 100), {5, 130}, {5, -30}},
    {"fractional", QRectF(0, 0, 200, 100.5), {1.25, 0.5}, {1.25, 100}},
    // Screen space: the first screen at (10, 20) in Qt's virtual desktop, 1920 × 1080.
    {"screen lower-left", QRectF(10, 20, 1920, 1080), {0, 0}, {10, 1100}},
    {"screen top edge", QRectF(10, 20, 1920, 1080), {100, 1080}, {110, 20}},
    {"second screen left of the first", QRectF(10, 20, 1920, 1080), {-1290, 300}, {-1280, 800}},
};

// A rectangle's Qt top comes from its upper y-up edge: qt.y = reference.bottom - (y + height).
// Width and height carry over.
struct RectCase {
    const char* name;
    QRectF reference;
    Rect yUp;
    QRectF qt;
};

// The window in the first screen has its top at 1100 - (500 + 200) = 400. The row with negative
// sizes stands for {0, 0, 50, 10}, hence its Qt top at 100 - 10 = 90.
const RectCase kRectCases[] = {
    {"bottom strip", QRectF(0, 0, 200, 100), {0, 0, 50, 10}, {0, 90, 50, 10}},
    {"top strip", QRectF(0, 0, 200, 100), {0, 90, 50, 10}, {0, 0, 50, 10}},
    {"negative size is standardised", QRectF(0, 0, 200, 100), {50, 10, -50, -10}, {0, 90, 50, 10}},
    {"whole space", QRectF(0, 0, 200, 100), {0, 0, 200, 100}, {0, 0, 200, 100}},
    {"empty rect keeps its place", QRectF(0, 0, 200, 100), {20, 30, 0, 0}, {20, 70, 0, 0}},
    // Window frames in screen space, the first screen at (10, 20), 1920 × 1080.
    {"window in the first screen", QRectF(10, 20, 1920, 1080), {100, 500, 300, 200}, {110, 400, 300, 200}},
    {"window hanging from the top edge", QRectF(10, 20, 1920, 1080), {0, 1058, 21, 22}, {10, 20, 21, 22}},
    {"window on a screen below the first", QRectF(10, 20, 1920, 1080), {0, -768, 1024, 768}, {10, 1100, 1024, 768}},
    {"fractional edges", QRectF(0, 0, 100, 50), {0.5, 10.25, 2.5, 4.5}, {0.5, 35.25, 2.5, 4.5}},
};

struct TransformCase {
    const char* name;
    AffineTransform yUp;
};

// The mirror and the unequal scales matter here: a sign error in the flip that a plain translation
// hides shows up in them.
const TransformCase kTransformCases[] = {
    {"identity", AffineTransform()},
    {"quarter turn counter-clockwise", AffineTransform::rotation(M_PI / 2)},
    {"mirror in y", AffineTransform::scale(1, -1)},
    {"scale about the origin", AffineTransform::scale(0.5, 2)},
    {"translation up and right", AffineTransform::translation(10, 20)},
    {"rotate, scale, translate", AffineTransform::rotation(0.3).scaled(2, 3).translated(-5, 7)},
};

} // namespace

TEST(QtCoordinates, PointsMapBothWays)
{
    for (const auto& c : kPointCases) {
        SCOPED_TRACE(c.name);
        const QtCoordinates space(c.reference);
        EXPECT_EQ(space.toQt(c.yUp), c.qt);
        EXPECT_EQ(space.fromQt(c.qt), c.yUp);
    }
}

TEST(QtCoordinates, RectanglesSwapTopAndBottom)
{
    for (const auto& c : kRectCases) {
        SCOPED_TRACE(c.name);
        const QtCoordinates space(c.reference);
        EXPECT_EQ(space.toQt(c.yUp), c.qt);
        // Qt's side holds the standardised rectangle, so the way back cannot restore a negative
        // size.
        EXPECT_EQ(space.fromQt(c.qt), c.yUp.standardized());
    }
}

TEST(QtCoordinates, FlipTransformAgreesWithPointMapping)
{
    // An offset reference exercises both parts of the mapping: (0, 0) goes to (10, 220) and (-4,
    // 250) to (6, -30).
    const QtCoordinates space(QRectF(10, 20, 300, 200));
    for (const Point p : {Point(0, 0), Point(5, 7), Point(300, 200), Point(-4, 250)})
        EXPECT_EQ(space.flipTransform().map(toQPointF(p)), space.toQt(p));
}

TEST(QtCoordinates, TransformsAreConjugated)
{
    // A counter-clockwise quarter turn in y-up space is clockwise on Qt's screen.
    const QtCoordinates space(100);
    const AffineTransform ccw = AffineTransform::rotation(M_PI / 2);
    const QTransform qt = space.toQt(ccw);
    const Point p(10, 0);
    // The Qt matrix takes Qt points, so p is converted before it is mapped.
    const QPointF mapped = qt.map(space.toQt(p));
    const QPointF expected = space.toQt(ccw.map(p)); // (0, 10) y-up
    EXPECT_NEAR(mapped.x(), expected.x(), 1e-9);
    EXPECT_NEAR(mapped.y(), expected.y(), 1e-9);
    // A fixed number as well, so that two equally wrong conversions cannot agree unnoticed: 100 -
    // 10 = 90.
    EXPECT_NEAR(expected.y(), 90, 1e-9);

    const AffineTransform back = space.fromQt(qt);
    EXPECT_NEAR(back.a, ccw.a, 1e-12);
    EXPECT_NEAR(back.b, ccw.b, 1e-12);
    EXPECT_NEAR(back.c, ccw.c, 1e-12);
    EXPECT_NEAR(back.d, ccw.d, 1e-12);
    // The flip moves the height of the space into the offsets and out again, so rounding is larger
    // here than in a to d.
    EXPECT_NEAR(back.tx, 0, 1e-9);
    EXPECT_NEAR(back.ty, 0, 1e-9);
}

TEST(QtCoordinates, EveryTransformMapsTheSamePointsInBothSpaces)
{
    const QtCoordinates space(QRectF(10, 20, 300, 200));
    for (const auto& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        const QTransform qt = space.toQt(c.yUp);
        for (const Point p : {Point(0, 0), Point(5, 7), Point(300, 200), Point(-4, 250)}) {
            const QPointF viaQt = qt.map(space.toQt(p));
            // The other way round the square: transform in y-up space first, convert last.
            const QPointF viaYUp = space.toQt(c.yUp.map(p));
            EXPECT_NEAR(viaQt.x(), viaYUp.x(), 1e-9);
            EXPECT_NEAR(viaQt.y(), viaYUp.y(), 1e-9);
        }
        // The round trip has to give back all six coefficients, not just the same images of four
        // points.
        const AffineTransform back = space.fromQt(qt);
        for (double got : {back.a - c.yUp.a, back.b - c.yUp.b, back.c - c.yUp.c, back.d - c.yUp.d,
                           back.tx - c.yUp.tx, back.ty - c.yUp.ty})
            EXPECT_NEAR(got, 0, 1e-9);
    }
}
