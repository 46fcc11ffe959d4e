/*
 * Checks regionOfRects against a plain reference, the same rectangles added to a QRegion one at a
 * time. Chosen edge cases, a long diagonal and seeded random sets all go through one comparison,
 * which looks at the area covered and at how the result is cut into rectangles.
 */
#include "platform/layers/RectUnion.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using platform::layers::regionOfRects;

namespace {

QRegion slowUnion(const std::vector<QRect>& rects)
{
    QRegion r;
    for (const QRect& rect : rects)
        r += rect;
    return r;
}

void expectSameArea(const std::vector<QRect>& rects)
{
    const QRegion fast = regionOfRects(rects);
    const QRegion slow = slowUnion(rects);
    EXPECT_TRUE(fast.xored(slow).isEmpty());
    // Whatever Qt does with the region next relies on disjoint rectangles.
    int area = 0;
    // Summing the pieces catches overlaps: a 10 × 10 square stored twice would give 200 instead of
    // 100.
    for (const QRect& r : fast)
        area += r.width() * r.height();
    int expected = 0;
    for (const QRect& r : slow)
        expected += r.width() * r.height();
    EXPECT_EQ(area, expected);
    // Pieces are told apart by address, not by value, so two equal rectangles in the region still
    // count as an overlap.
    for (const QRect& a : fast)
        for (const QRect& b : fast)
            if (&a != &b)
                EXPECT_FALSE(a.intersects(b));
}

} // namespace

TEST(RectUnionTest, MatchesTheRegionOfTheRectanglesAddedOneByOne)
{
    const std::vector<std::vector<QRect>> cases = {
        {},
        {QRect(3, 4, 10, 10)},
        {QRect(0, 0, 10, 10), QRect(0, 0, 10, 10)},                       // the same twice
        {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)},                      // touching sideways
        {QRect(0, 0, 10, 10), QRect(0, 10, 10, 10)},                      // touching above
        {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)},                       // overlapping corners
        {QRect(0, 0, 30, 30), QRect(10, 10, 5, 5)},                       // one inside another
        {QRect(0, 0, 10, 10), QRect(40, 40, 10, 10)},                     // far apart
        {QRect(0, 0, 10, 0), QRect(2, 2, 4, 4), QRect(1, 1, -3, 5)},      // empty ones ignored
        {QRect(0, 0, 4, 20), QRect(8, 0, 4, 20), QRect(0, 5, 12, 2)},     // an H
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameArea(cases[i]);
    }
}

TEST(RectUnionTest, PiecesAlongADiagonalAndRandomRectangles)
{
    std::vector<QRect> staircase;
    // Each step goes 14 left and 19 down, less than the 40 × 46 size, so a piece overlaps the next
    // two but not the third, which is 42 to the left.
    for (int i = 0; i < 40; ++i)
        staircase.emplace_back(1000 - 14 * i, 600 + 19 * i, 40, 46);
    expectSameArea(staircase);

    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    // Sizes start at 0, so empty rectangles can turn up among the others.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<QRect> rects;
        const int n = random.bounded(1, 30);
        for (int k = 0; k < n; ++k)
            rects.emplace_back(random.bounded(-50, 200), random.bounded(-50, 200), random.bounded(0, 80), random.bounded(0, 80));
        SCOPED_TRACE(round);
        expectSameArea(rects);
    }
}
