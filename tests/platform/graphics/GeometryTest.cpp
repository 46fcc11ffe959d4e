/*
 * Checks the arithmetic of rectangles and affine transforms with values that can be worked out by
 * hand. Exact comparison is used where the numbers allow it, and a small tolerance where sines and
 * cosines bring in rounding.
 */
#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;

TEST(Rect, MinMidMaxOfStandardisedRectangle)
{
    struct Case {
        Rect r;
        double minX, midX, maxX, minY, midY, maxY;
    };
    // The second rectangle is the first one given from its opposite corner: x 40 with width -30
    // spans 10 to 40, so every result must be the same.
    const Case cases[] = {
        {{10, 20, 30, 40}, 10, 25, 40, 20, 40, 60},
        {{40, 60, -30, -40}, 10, 25, 40, 20, 40, 60},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.minX(), c.minX);
        EXPECT_EQ(c.r.midX(), c.midX);
        EXPECT_EQ(c.r.maxX(), c.maxX);
        EXPECT_EQ(c.r.minY(), c.minY);
        EXPECT_EQ(c.r.midY(), c.midY);
        EXPECT_EQ(c.r.maxY(), c.maxY);
        EXPECT_EQ(c.r.center(), Point(c.midX, c.midY));
    }
}

TEST(Rect, UnionIgnoresEmptyAndIntersectionOfDisjointIsEmpty)
{
    EXPECT_EQ(Rect(0, 0, 10, 10).united(Rect()), Rect(0, 0, 10, 10));
    // An empty rectangle adds nothing. If its origin counted, the union would stretch from (0, 0)
    // to (6, 6).
    EXPECT_EQ(Rect().united(Rect(5, 5, 1, 1)), Rect(5, 5, 1, 1));
    // x runs from 0 to 25 and y from -5 to 10, which makes 25 by 15.
    EXPECT_EQ(Rect(0, 0, 10, 10).united(Rect(20, -5, 5, 5)), Rect(0, -5, 25, 15));
    // The two share the edge at x = 10, and an overlap of zero width counts as empty.
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersected(Rect(10, 0, 5, 5)).isEmpty());
    EXPECT_EQ(Rect(0, 0, 10, 10).intersected(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    // The insets are top, left, bottom, right. With y up, the bottom inset 3 moves the origin, the
    // width loses 2 + 4 and the height 1 + 3.
    EXPECT_EQ(Rect(0, 0, 100, 50).insetBy(EdgeInsets(1, 2, 3, 4)), Rect(2, 3, 94, 46));
    // Grows outward to whole numbers: x from 0.5 to 1.5 becomes 0 to 2, and y from 0.2 to 1.2
    // likewise.
    EXPECT_EQ(Rect(0.5, 0.2, 1, 1).integral(), Rect(0, 0, 2, 2));
}

TEST(AffineTransform, RotationIsCounterClockwiseAndOrderIsFirstThen)
{
    const Point p = AffineTransform::rotation(M_PI / 2).map({1, 0});
    // The cosine of M_PI / 2 is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // Scale first, then translate: (1, 1) -> (2, 3) -> (12, 3).
    const AffineTransform t = AffineTransform::scale(2, 3).concatenated(AffineTransform::translation(10, 0));
    EXPECT_EQ(t.map({1, 1}), Point(12, 3));
    // translated() puts the translation first, as in the layer transform helpers.
    EXPECT_EQ(AffineTransform::scale(2, 3).translated(10, 0).map({1, 1}), Point(22, 3));
}

TEST(AffineTransform, InverseUndoesNegativeScaleRotationAndTranslation)
{
    const AffineTransform t = AffineTransform::scale(-2, 0.5).concatenated(AffineTransform::rotation(0.3)).concatenated(AffineTransform::translation(5, -7));
    const AffineTransform inv = t.inverted();
    for (const Point p : {Point(0, 0), Point(3, 4), Point(-10, 2.5)}) {
        const Point back = inv.map(t.map(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // A scale of 0 flattens the plane and has no inverse. The identity is returned instead, so
    // callers get no division by zero.
    EXPECT_TRUE(AffineTransform::scale(0, 1).inverted().isIdentity());
    EXPECT_EQ(AffineTransform::scale(2, 2).mapRect(Rect(1, 1, 2, 3)), Rect(2, 2, 4, 6));
}
