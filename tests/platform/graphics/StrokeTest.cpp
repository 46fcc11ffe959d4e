/*
 * Draws the same single segment twice, once through DrawingContext::stroke and once through
 * QPainter::strokePath, and compares the alpha of the two images. Each table row gives a colour,
 * two end points and a width. The comparison tolerates small antialiasing differences but neither
 * a pixel that is far off nor a drift in total ink.
 */
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::graphics;

namespace {

// A lone round-capped segment, drawn by the context and by Qt's own stroker: the same
// ink to within antialiasing, translucent or not, the caps included.
struct StrokeCase {
    const char* name;
    Color color;
    Point from;
    Point to;
    double width;
};

class LoneSegmentStroke : public ::testing::TestWithParam<StrokeCase> {};

QImage blank()
{
    // A new QImage has uninitialised pixels, so the fill is needed before their alpha means
    // anything.
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST_P(LoneSegmentStroke, InksWhatQtsRoundCappedStrokeInks)
{
    const StrokeCase& c = GetParam();
    QImage ours = blank();
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&ours);
        p.setRenderHint(QPainter::Antialiasing);
        DrawingContext ctx(p, Rect(0, 0, 120, 90), 1);
        ctx.stroke(Path::line(c.from, c.to), c.color, c.width, LineCap::Round, LineJoin::Round);
    }
    QImage qt = blank();
    {
        QPainter p(&qt);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(c.from.x, c.from.y);
        path.lineTo(c.to.x, c.to.y);
        // The join is left at its default, as a single segment has no corner to join.
        p.strokePath(path, QPen(c.color.toQColor(), c.width, Qt::SolidLine, Qt::RoundCap));
    }
    int inked = 0, far = 0;
    long total = 0, totalQt = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            const int a = qAlpha(ours.pixel(x, y)), b = qAlpha(qt.pixel(x, y));
            total += a;
            totalQt += b;
            inked += b > 0 ? 1 : 0;
            far += std::abs(a - b) > 64 ? 1 : 0;
        }
    }
    // Two blank images would pass both checks below, so some ink is required first.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(far, 0);
    EXPECT_NEAR(double(total), double(totalQt), 0.08 * double(totalQt));
    // The caps reach beyond both ends along the line.
    const Point u = (c.to - c.from) * (1.0 / c.from.distanceTo(c.to));
    // Each probe lies half a pixel inside the cap's tip. For the vertical row u is (0, 1) and the
    // width 4, which gives y = 10 - 1.5 = 8.5 and 80 + 1.5 = 81.5.
    for (const Point end : {c.from - u * (c.width / 2 - 0.5), c.to + u * (c.width / 2 - 0.5)})
        EXPECT_GT(qAlpha(ours.pixel(int(end.x), int(end.y))), 0) << end.x << "," << end.y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoneSegmentStroke,
    ::testing::Values(StrokeCase{"TranslucentDiagonal", Color(0, 0, 0, 0.7), Point(10, 80), Point(110, 8), 2},
                      StrokeCase{"TranslucentWide", Color(0.2, 0.4, 0.8, 0.5), Point(20, 20), Point(100, 70), 9},
                      StrokeCase{"OpaqueDiagonal", Color(0, 0, 0, 1), Point(10, 80), Point(110, 8), 2},
                      StrokeCase{"TranslucentVertical", Color(0, 0, 0, 0.7), Point(60, 10), Point(60, 80), 4}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
