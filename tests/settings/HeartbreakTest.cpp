#include "settings/Heartbreak.h"

#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quillory;
using platform::graphics::Color;
using platform::graphics::Path;
using platform::graphics::Rect;

namespace {

struct PathCase {
    const char* name;
    std::function<Path()> make;
    std::size_t elements;
    bool closed;
    Rect bounds; // control points included
};

const PathCase kPaths[] = {
    {"heart", &Heartbreak::heartPath, 12, true, Rect(0, -0.05, 32, 30.09)},
    {"left half", &Heartbreak::leftHeartPath, 11, true, Rect(0, -0.04, 19.27, 30.08)},
    {"right half", &Heartbreak::rightHeartPath, 12, true, Rect(13.27, 0.12, 18.73, 29.92)},
    {"crack", &Heartbreak::breakingLinePath, 4, false, Rect(13.27, 0, 6, 27)},
    {"star", &Heartbreak::starPath, 12, true, Rect(0, 0, 32, 32)},
};

TEST(Heartbreak, EachPathHasItsElementsAndBounds)
{
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.name);
        const Path path = c.make();
        EXPECT_EQ(path.elementCount(), c.elements);
        EXPECT_EQ(path.elements().front().type, Path::ElementType::MoveTo);
        EXPECT_EQ(path.elements().back().type == Path::ElementType::Close, c.closed);
        const Rect b = path.bounds();
        EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-9);
        EXPECT_NEAR(b.maxX(), c.bounds.maxX(), 1e-9);
        EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-9);
        EXPECT_NEAR(b.maxY(), c.bounds.maxY(), 1e-9);
        EXPECT_EQ(c.make(), path) << "each call gives the same outline";
    }
    // The crack: one move and three lines through the halves' shared corners.
    const Path crack = Heartbreak::breakingLinePath();
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(crack.elements()[i].type, Path::ElementType::LineTo);
    const Path star = Heartbreak::starPath();
    for (std::size_t i = 1; i < 11; ++i)
        EXPECT_EQ(star.elements()[i].type, Path::ElementType::LineTo);
}

// The shape filled at 4 device pixels a point, over the 32 × 32 box.
QImage filled(const Path& path)
{
    auto root = platform::layers::Layer::make();
    root->setFrame(Rect(0, 0, 32, 32));
    auto shape = platform::layers::ShapeLayer::make();
    shape->setPath(path);
    shape->setFillColor(Color(1, 0, 0, 1));
    root->addSublayer(shape);
    return platform::layers::Renderer::renderToImage(*root, 4.0);
}

// Alpha at a point of y-up icon space.
int alphaAt(const QImage& image, double x, double y)
{
    return qAlpha(image.pixel(int(x * 4), int((32 - y) * 4)));
}

TEST(Heartbreak, ThePathsFillTheirOutlinesAndTheHalvesCoverTheHeart)
{
    const QImage heart = filled(Heartbreak::heartPath());
    ASSERT_EQ(heart.size(), QSize(128, 128));
    // Inside: the lobes and the middle; outside: the notch, the corners, beside the tip.
    for (const auto& [x, y] : {std::pair{8.0, 24.0}, {24.0, 24.0}, {16.0, 12.0}, {16.0, 2.5}})
        EXPECT_EQ(alphaAt(heart, x, y), 255) << x << "," << y;
    for (const auto& [x, y] : {std::pair{16.0, 28.0}, {1.0, 1.0}, {31.0, 1.0}, {10.0, 2.0}, {1.0, 30.0}})
        EXPECT_EQ(alphaAt(heart, x, y), 0) << x << "," << y;
    const QImage star = filled(Heartbreak::starPath());
    EXPECT_EQ(alphaAt(star, 16, 16), 255);
    EXPECT_EQ(alphaAt(star, 16, 30), 255) << "the top point";
    EXPECT_EQ(alphaAt(star, 16, 2), 0) << "between the lower points";
    EXPECT_EQ(alphaAt(star, 2, 2), 0);

    // The halves together cover the heart: every pixel the heart covers fully is covered
    // by one half or the other, but for the antialiased seam within a point of the crack.
    const auto nearCrack = [](double x, double y) {
        const std::pair<double, double> corners[] = {{16.27, 27}, {13.27, 18}, {19.27, 11}, {16.27, 0}};
        for (int i = 0; i < 3; ++i) {
            const auto [ax, ay] = corners[i];
            const auto [bx, by] = corners[i + 1];
            const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
            if (std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 1.0)
                return true;
        }
        return false;
    };
    const QImage left = filled(Heartbreak::leftHeartPath());
    const QImage right = filled(Heartbreak::rightHeartPath());
    int heartPixels = 0, uncovered = 0;
    for (int y = 0; y < heart.height(); ++y)
        for (int x = 0; x < heart.width(); ++x) {
            if (qAlpha(heart.pixel(x, y)) < 255)
                continue;
            ++heartPixels;
            const int together = qAlpha(left.pixel(x, y)) + qAlpha(right.pixel(x, y));
            if (together < 250 && !nearCrack((x + 0.5) / 4, 32 - (y + 0.5) / 4))
                ++uncovered;
        }
    EXPECT_GT(heartPixels, 8000);
    EXPECT_EQ(uncovered, 0) << "of " << heartPixels;
    // And each stays on its side of the crack: the left half leaves the right lobe.
    EXPECT_EQ(alphaAt(left, 26, 24), 0);
    EXPECT_EQ(alphaAt(right, 6, 24), 0);
}

} // namespace
