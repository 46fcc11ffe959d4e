/*
 * Compares the pixel rectangles of a region with an independent geometric test of the same shape.
 * Each covering test builds a region from segments, discs or rectangles and passes expectCovers()
 * a predicate that says whether a point is inside. That helper walks a pixel area somewhat larger
 * than the shape, so both missing and surplus pixels are counted. Other tests bound the number of
 * rectangles or check that degenerate input adds nothing.
 */
#include "platform/x11/ShapeRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::x11::PixelRect;
using platform::x11::PixelRects;
using platform::x11::ShapeRegion;

namespace {

double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double l2 = dx * dx + dy * dy;
    // The projection onto the line, as a fraction of its length, is clamped below to the segment,
    // which gives round ends. A zero-length segment would divide by zero, so t is 0 and the
    // distance is taken to the start point.
    double t = l2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / l2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(x0 + t * dx - px, y0 + t * dy - py);
}

int coverCount(const PixelRects& rects, int x, int y)
{
    int n = 0;
    // Counts instead of stopping at the first hit, so that overlapping rectangles show up as 2.
    for (const PixelRect& r : rects)
        n += r.contains(x, y) ? 1 : 0;
    return n;
}

// Every pixel of the window is covered exactly once where the shape holds its centre,
// and not at all elsewhere.
void expectCovers(const ShapeRegion& region, const std::function<bool(double, double)>& inside, PixelRect area)
{
    const PixelRects rects = region.rects();
    int mismatches = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            // A pixel is judged by its centre: pixel 10 is tested at 10.5.
            const bool want = inside(x + 0.5, y + 0.5);
            const int count = coverCount(rects, x, y);
            // The rectangles and contains() are checked against the same answer, so they cannot
            // drift apart unnoticed.
            if (count != (want ? 1 : 0) || region.contains(x, y) != want)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

struct SegmentCase {
    const char* name;
    double x0, y0, x1, y1, width;
};

class ShapeRegionSegments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ShapeRegionSegments, CoversExactlyThePixelsWithinHalfTheWidth)
{
    const SegmentCase c = GetParam();
    ShapeRegion region;
    region.addSegment(c.x0, c.y0, c.x1, c.y1, c.width);
    const double r = c.width / 2;
    // The area leaves 3 pixels around the stroke, enough to absorb the truncation to int. For
    // "diagonal", r is 1, so x starts at 10 - 1 - 3 = 6 and runs for 80 + 2 + 6 = 88 pixels, while
    // the stroke spans 9 to 91.
    expectCovers(region,
                 [&](double px, double py) { return distanceToSegment(px, py, c.x0, c.y0, c.x1, c.y1) <= r; },
                 PixelRect{int(std::fmin(c.x0, c.x1) - r - 3), int(std::fmin(c.y0, c.y1) - r - 3),
                           int(std::fabs(c.x1 - c.x0) + 2 * r + 6), int(std::fabs(c.y1 - c.y0) + 2 * r + 6)});
}

// The names become test name suffixes, so they must be unique and made of letters, digits or
// underscores. "point" has no length and so yields a disc of radius 11.
INSTANTIATE_TEST_SUITE_P(Table, ShapeRegionSegments,
                         ::testing::Values(SegmentCase{"diagonal", 10, 10, 90, 60, 2},
                                           SegmentCase{"steep", 40.3, 5.7, 44.1, 95.2, 3},
                                           SegmentCase{"horizontal", 5, 20.5, 80, 20.5, 2},
                                           SegmentCase{"vertical", 30.5, 4, 30.5, 70, 4},
                                           SegmentCase{"backwards", 90, 80, 12, 8, 6},
                                           SegmentCase{"point", 25, 25, 25, 25, 22},
                                           SegmentCase{"subpixel", 50.2, 50.2, 50.9, 51.3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeRegion, DiscOfTheDraggedOvalIsRoundAndMergesRowsIntoFewRects)
{
    ShapeRegion region;
    region.addDisc(111, 211, 11);
    expectCovers(region, [](double px, double py) { return std::hypot(px - 111, py - 211) <= 11; },
                 PixelRect{95, 195, 32, 32});
    // 22 rows, but equal rows near the equator share one rectangle.
    EXPECT_LT(region.rects().size(), 22u);
    // The centre (100.5, 200.5) lies about 14.8 from (111, 211), beyond the radius of 11.
    EXPECT_FALSE(region.contains(100, 200)); // corner of the bounding square
    EXPECT_TRUE(region.contains(111, 211));
}

TEST(ShapeRegion, OverlappingPiecesUniteWithoutDoubleCover)
{
    ShapeRegion region;
    region.addRect({0, 0, 40, 10});
    region.addRect({20, 5, 40, 10});
    region.addDisc(30, 8, 6);
    region.addSegment(0, 30, 60, 30, 2);
    auto inside = [](double px, double py) {
        return (px >= 0 && px < 40 && py >= 0 && py < 10) || (px >= 20 && px < 60 && py >= 5 && py < 15) ||
               std::hypot(px - 30, py - 8) <= 6 || distanceToSegment(px, py, 0, 30, 60, 30) <= 1;
    };
    // Pixel (30, 8) lies in both rectangles and the disc, yet must be covered once. The area
    // starts at -5 because the segment's round end reaches to x = -1.
    expectCovers(region, inside, PixelRect{-5, -5, 75, 45});
}

TEST(ShapeRegion, NothingAddedOrDegenerateGivesAnEmptyShape)
{
    ShapeRegion region;
    // Zero width, an empty rectangle and a negative radius add nothing, unlike a zero-length
    // segment that has a width.
    region.addSegment(0, 0, 50, 50, 0);
    region.addRect({3, 3, 0, 10});
    region.addDisc(5, 5, -1);
    EXPECT_TRUE(region.isEmpty());
    EXPECT_TRUE(region.rects().empty());
}

TEST(ShapeRegion, ALongLineStaysFewRectsPerRow)
{
    // The fallback panel reshapes on every pointer move; a full-screen line must stay cheap.
    ShapeRegion region;
    region.addSegment(1900, 10, 20, 1070, 2);
    const auto rects = region.rects();
    // The stroke spans y from 9 to 1071, which is 1062 rows, so the bound allows about one
    // rectangle per row.
    EXPECT_LE(rects.size(), 1064u);
}

} // namespace
