/*
 * Checks how vector paths are built, compared, measured and cut. Paths come from a Builder chain,
 * a shape factory such as roundedRect or ellipse, or trimmed, and the tests then read their
 * elements, bounds, length and current point. typesOf reduces a path to its element kinds so that
 * a whole structure compares at once. LogCapture replaces the shared log sink and has to put it
 * back when its scope ends.
 */
#include "platform/graphics/Path.h"

#include "platform/foundation/SystemLog.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;
namespace SystemLog = platform::foundation::SystemLog;
using Type = Path::ElementType;

namespace {

class LogCapture {
public:
    // The sink captures this, so the object must stay where it was built until the destructor has
    // restored the previous sink.
    LogCapture() { m_previous = SystemLog::setSink([this](const QString& l) { lines.push_back(l); }); }
    ~LogCapture() { SystemLog::setSink(m_previous); }
    std::vector<QString> lines;

private:
    SystemLog::Sink m_previous;
};

std::vector<Type> typesOf(const Path& p)
{
    std::vector<Type> t;
    for (const auto& e : p.elements())
        t.push_back(e.type);
    return t;
}

} // namespace

TEST(Path, CurveWithoutCurrentPointIsIgnoredWithALogLine)
{
    LogCapture log;
    // Three segments come before the first moveTo: each is dropped and logged once, which gives
    // the 3 lines, and the pair after moveTo survives.
    const Path p = Path::Builder().quadTo({1, 1}, {2, 0}).cubicTo({0, 1}, {1, 1}, {1, 0}).lineTo({5, 5}).moveTo({0, 0}).lineTo({1, 0}).build();
    EXPECT_EQ(typesOf(p), (std::vector<Type>{Type::MoveTo, Type::LineTo}));
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(p.currentPoint(), Point(1, 0));
    EXPECT_FALSE(Path().currentPoint().has_value());
}

TEST(Path, IsAnImmutableValue)
{
    Path::Builder b;
    b.moveTo({0, 0}).lineTo({10, 0});
    const Path first = b.build();
    // build() leaves the builder usable: it goes on from two elements to three while the path
    // already built keeps its two.
    b.lineTo({10, 10});
    const Path second = b.build();
    EXPECT_EQ(first.elementCount(), 2u);
    EXPECT_EQ(second.elementCount(), 3u);
    const Path copy = first;
    EXPECT_EQ(copy, first);
    // Extending a copy leaves the original alone.
    const Path extended = Path::Builder(copy).lineTo({0, 10}).close().build();
    EXPECT_EQ(first.elementCount(), 2u);
    EXPECT_EQ(extended.elementCount(), 4u);
    EXPECT_EQ(extended.currentPoint(), Point(0, 0)); // a close returns to the subpath's start
}

TEST(Path, BoundsIncludeControlPoints)
{
    const Path p = Path::Builder().moveTo({0, 0}).cubicTo({0, 10}, {10, 10}, {10, 0}).build();
    EXPECT_EQ(p.bounds(), Rect(0, 0, 10, 10));
    // With both control heights at 10, y(t) = 30t(1 - t), which is 7.5 at t = 0.5.
    EXPECT_NEAR(p.pathBounds().height(), 7.5, 1e-6); // the curve itself peaks at 3/4
}

TEST(Path, RoundedRectWithChosenCorners)
{
    const Rect r(0, 0, 40, 20);
    const Path plain = Path::roundedRect(r, 0, Size(5, 5));
    // With no corner chosen the corner size has no effect: four straight sides and a close.
    EXPECT_EQ(typesOf(plain), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::LineTo, Type::LineTo, Type::LineTo, Type::Close}));

    // Bits or-ed in on top of AllCorners must not add curves: the count stays at one cubic for
    // each of the four corners.
    const Path all = Path::roundedRect(r, Path::AllCorners | 0x30, Size(5, 4));
    int cubics = 0;
    for (const auto& e : all.elements()) {
        if (e.type != Type::CubicTo)
            continue;
        ++cubics;
        EXPECT_EQ(e.points[1], e.points[2]); // second control point on the end point
    }
    EXPECT_EQ(cubics, 4);
    EXPECT_EQ(all.elements().front().points[0], Point(5, 0));

    // Lower right only: the curve runs from (35, 0) around (40, 0) to (40, 4).
    const Path lowerRight = Path::roundedRect(r, Path::LowerRight, Size(5, 4));
    // Fatal on failure, because the lines below index elements 1 and 2.
    ASSERT_GE(lowerRight.elementCount(), 3u);
    EXPECT_EQ(lowerRight.elements()[1].points[0], Point(35, 0));
    EXPECT_EQ(lowerRight.elements()[2].type, Type::CubicTo);
    EXPECT_EQ(lowerRight.elements()[2].points[0], Point(40, 0));
    EXPECT_EQ(lowerRight.elements()[2].points[2], Point(40, 4));
}

TEST(Path, TrimmingFollowsArcLength)
{
    // An L of two legs, 30 then 10 long.
    const Path l = Path::Builder().moveTo({0, 0}).lineTo({30, 0}).lineTo({30, 10}).build();
    EXPECT_NEAR(l.length(), 40, 1e-9);

    // Half of 40 is 20, which ends on the first leg at (20, 0).
    const Path half = l.trimmed(0, 0.5);
    EXPECT_NEAR(half.length(), 20, 1e-6);
    ASSERT_TRUE(half.currentPoint().has_value());
    EXPECT_NEAR(half.currentPoint()->x, 20, 1e-9);
    EXPECT_NEAR(half.currentPoint()->y, 0, 1e-9);

    // The rest is 10 of the first leg plus the 10 of the second.
    const Path tail = l.trimmed(0.5, 1);
    EXPECT_NEAR(tail.elements().front().points[0].x, 20, 1e-9);
    EXPECT_NEAR(tail.length(), 20, 1e-6);

    EXPECT_TRUE(l.trimmed(0.6, 0.6).isEmpty());
    EXPECT_TRUE(l.trimmed(0.8, 0.2).isEmpty());
    // Fractions outside 0 to 1 are clamped, so this range gives back an equal path, whereas an
    // empty or reversed range gives an empty one.
    EXPECT_EQ(l.trimmed(-1, 2), l);

    // A circle's arc length, trimmed to a quarter.
    const Path circle = Path::ellipse(Rect(-10, -10, 20, 20));
    EXPECT_NEAR(circle.length(), 2 * M_PI * 10, 0.05);
    EXPECT_NEAR(circle.trimmed(0, 0.25).length(), M_PI * 5, 0.05);
}

TEST(Path, QuadraticCurveTracesTheSameCurveAsItsCubicForm)
{
    const Point p0(0, 0), c(10, 20), e(20, 0);
    const Path quad = Path::Builder().moveTo(p0).quadTo(c, e).build();
    // Raising the degree puts each cubic control two thirds of the way from an end to c: about
    // (6.67, 13.33) and (13.33, 13.33).
    const Path cubic = Path::Builder().moveTo(p0).cubicTo(p0 + (c - p0) * (2.0 / 3), e + (c - e) * (2.0 / 3), e).build();
    const QPainterPath a = quad.toQPainterPath(), b = cubic.toQPainterPath();
    for (double t : {0.1, 0.3, 0.5, 0.9}) {
        EXPECT_NEAR(a.pointAtPercent(t).x(), b.pointAtPercent(t).x(), 1e-3);
        EXPECT_NEAR(a.pointAtPercent(t).y(), b.pointAtPercent(t).y(), 1e-3);
    }
}
