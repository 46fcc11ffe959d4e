#include "platform/layers/Layer.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/StraightStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform::graphics;
using namespace platform::layers;

namespace {

struct Difference {
    int worst = 0;
    int over = 0; // pixels off by more than the bulk tolerance
};

Difference compare(const QImage& a, const QImage& b, int bulk)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.worst = std::max(d.worst, off);
            d.over += off > bulk;
        }
    return d;
}

struct LineCase {
    const char* name;
    Point from, to;
    LineCap cap;
    double width;
    double scale;
};

QImage renderLine(const LineCase& c, bool asGroup, const Color& background)
{
    auto root = Layer::make();
    root->setAnchorPoint({0, 0});
    root->setBounds({0, 0, 120, 120});
    if (background.alpha() > 0)
        root->setBackgroundColor(background);
    auto line = ShapeLayer::make();
    line->setPath(Path::line(c.from, c.to));
    line->setFillColor(std::nullopt);
    line->setStrokeColor(Color::rgb(0.1, 0.1, 0.1, 0.9));
    line->setLineWidth(c.width);
    line->setLineCap(c.cap);
    Shadow shadow;
    shadow.opacity = 0.5;
    line->setShadow(shadow);
    if (asGroup) // a sublayer that draws nothing makes it a group like any other
        line->addSublayer(Layer::make());
    root->addSublayer(line);
    return Renderer::renderToImage(*root, c.scale);
}

} // namespace

TEST(StraightStroke, AShadowedLineLooksAsTheSameLineDrawnAsAGroup)
{
    // The renderer paints a lone shadowed segment itself; it must look as the general
    // path (the stroke drawn into an image, its alpha blurred) makes it look.
    const LineCase cases[] = {
        {"diagonal", {15, 20}, {100, 105}, LineCap::Round, 2, 1},
        {"steep", {60, 10}, {75, 110}, LineCap::Round, 2, 1},
        {"flat", {10, 60.5}, {110, 60.5}, LineCap::Butt, 2, 1},
        {"upright", {40.3, 10}, {40.3, 110}, LineCap::Square, 3, 1},
        {"backwards", {105, 30}, {20, 95}, LineCap::Round, 2, 1},
        {"short", {50, 50}, {54, 53}, LineCap::Round, 2, 1},
        {"nearly a dot", {60, 60}, {61, 61}, LineCap::Round, 4, 1},
        {"doubled", {15, 20}, {100, 85}, LineCap::Round, 2, 2},
    };
    for (const LineCase& c : cases) {
        for (const Color& background : {Color::clear(), Color::white()}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(background.alpha() > 0 ? "on white" : "on nothing");
            const QImage straight = renderLine(c, false, background);
            const QImage group = renderLine(c, true, background);
            const Difference d = compare(straight, group, 12);
            // A missing or misplaced shadow is off by 40 and more over hundreds of pixels;
            // the caps are drawn as flat ends of the same area, a few pixels off.
            EXPECT_LE(d.over, 8) << "worst " << d.worst;
            EXPECT_LE(d.worst, 70);
        }
    }
}

TEST(StraightStroke, ALineInsideAMaskingLayerStaysInsideIt)
{
    auto root = Layer::make();
    root->setAnchorPoint({0, 0});
    root->setBounds({0, 0, 120, 120});
    auto mask = Layer::make();
    mask->setFrame({0, 0, 50, 50});
    mask->setMasksToBounds(true);
    auto line = ShapeLayer::make();
    line->setPath(Path::line({10, 10}, {110, 110}));
    line->setFillColor(std::nullopt);
    line->setStrokeColor(Color::black());
    line->setLineWidth(2);
    Shadow shadow;
    shadow.opacity = 0.5;
    line->setShadow(shadow);
    mask->addSublayer(line);
    root->addSublayer(mask);
    const QImage img = Renderer::renderToImage(*root);
    EXPECT_GT(qAlpha(img.pixel(30, 120 - 30)), 200); // on the line, inside
    EXPECT_EQ(qAlpha(img.pixel(80, 120 - 80)), 0);   // on the line, outside the mask
    EXPECT_EQ(qAlpha(img.pixel(80, 120 - 77)), 0);   // its shadow, outside
}

TEST(StraightStroke, AnEndOffInInfinityDrawsNothing)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (const double far : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        StraightStroke s;
        s.from = {10, 10};
        s.to = {far, 20};
        s.width = 2;
        s.blurRadius = 2;
        s.color = qRgba(0, 0, 0, 255);
        EXPECT_TRUE(paintStraightStroke(image, QRegion(image.rect()), s));
    }
    EXPECT_EQ(image, [] {
        QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        return clear;
    }());
}
