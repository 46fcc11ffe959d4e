#include "platform/graphics/Image.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::graphics;
using namespace platform::layers;

namespace {

// A root of w × h at the origin, to render at scale 1 (one pixel per point).
LayerPtr rootOf(double w, double h)
{
    auto root = Layer::make();
    root->setAnchorPoint({0, 0});
    root->setBounds({0, 0, w, h});
    return root;
}

// The pixel at y-up point (x, y) of an image rendered from a root of height h.
QColor at(const QImage& img, double x, double y)
{
    const double dpr = img.devicePixelRatio();
    return img.pixelColor(int(x * dpr), int(img.height() - 1 - y * dpr));
}

LayerPtr solid(const Rect& frame, Color c)
{
    auto l = Layer::make();
    l->setFrame(frame);
    l->setBackgroundColor(c);
    return l;
}

} // namespace

TEST(Render, LayersAreDrawnYUpInTheirFrames)
{
    auto root = rootOf(100, 50);
    root->addSublayer(solid({0, 0, 10, 10}, Color::rgb(1, 0, 0)));
    const QImage img = Renderer::renderToImage(*root);
    ASSERT_EQ(img.size(), QSize(100, 50));
    EXPECT_EQ(at(img, 5, 5), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 45), QColor(255, 0, 0)); // lower left of the Qt image
    EXPECT_EQ(img.pixelColor(5, 5).alpha(), 0);
}

TEST(Render, RoundedRectangleWithChosenCorners)
{
    auto root = rootOf(40, 40);
    auto shape = ShapeLayer::make();
    shape->setPath(Path::roundedRect(Rect(0, 0, 40, 40), Path::UpperLeft | Path::LowerRight, Size(15, 15)));
    shape->setFillColor(Color::black());
    root->addSublayer(shape);
    const QImage img = Renderer::renderToImage(*root, 2);
    // Rounded: the very corners stay clear.
    EXPECT_EQ(at(img, 1, 39).alpha(), 0);  // upper left
    EXPECT_EQ(at(img, 39, 1).alpha(), 0);  // lower right
    // Square: filled right into the corner.
    EXPECT_EQ(at(img, 39, 39).alpha(), 255); // upper right
    EXPECT_EQ(at(img, 0.5, 0.5).alpha(), 255); // lower left
    EXPECT_EQ(at(img, 20, 20).alpha(), 255);
}

TEST(Render, ShapeStrokeEndDrawsThatFractionAndNothingAtZero)
{
    struct Case {
        double end;
        bool left, middle, right;
    };
    const Case cases[] = {{0, false, false, false}, {0.5, true, false, false}, {1, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        auto root = rootOf(100, 20);
        auto shape = ShapeLayer::make(); // zero bounds, unclipped path
        shape->setPath(Path::line({0, 10}, {100, 10}));
        shape->setFillColor(std::nullopt);
        shape->setStrokeColor(Color::black());
        shape->setLineWidth(4);
        shape->setLineCap(LineCap::Round);
        shape->setStrokeEnd(c.end);
        root->addSublayer(shape);
        const QImage img = Renderer::renderToImage(*root);
        EXPECT_EQ(at(img, 25, 10).alpha() == 255, c.left);
        EXPECT_EQ(at(img, 60, 10).alpha() == 255, c.middle);
        EXPECT_EQ(at(img, 97, 10).alpha() == 255, c.right);
        if (c.end == 0) {
            EXPECT_EQ(at(img, 0.5, 10).alpha(), 0); // no round cap dot
        }
        if (c.end == 0.5) {
            EXPECT_GT(at(img, 51, 10).alpha(), 200); // the round cap beyond the end
            EXPECT_EQ(at(img, 53.5, 10).alpha(), 0);
            EXPECT_EQ(at(img, 51.5, 12.5).alpha(), 0); // round, not square
        }
    }
}

TEST(Render, TransformAndOpacityApplyToTheWholeSubtree)
{
    auto root = rootOf(100, 100);
    auto parent = Layer::make();
    parent->setBounds({0, 0, 20, 20});
    parent->setPosition({50, 50}); // anchor at the centre
    auto child = solid({0, 0, 10, 10}, Color::rgb(0, 0, 1));
    auto sibling = solid({5, 5, 10, 10}, Color::rgb(0, 0, 1)); // overlaps the child
    parent->addSublayer(child);
    parent->addSublayer(sibling);
    root->addSublayer(parent);
    parent->setScale(2, 2);
    parent->setOpacity(0.5);
    const QImage img = Renderer::renderToImage(*root);
    // Scaled about the centre: the child's (0, 0, 10, 10) now covers (30, 30)…(50, 50).
    EXPECT_NEAR(at(img, 32, 32).alpha(), 128, 2);
    // Where the two overlap the group's opacity is applied once, not twice.
    EXPECT_NEAR(at(img, 45, 45).alpha(), 128, 2);
    EXPECT_EQ(at(img, 28, 28).alpha(), 0);
    EXPECT_EQ(at(img, 65, 65).alpha(), 0);

    parent->setOpacity(1.7); // kept as set, drawn as 1
    EXPECT_EQ(parent->opacity(), 1.7);
    EXPECT_EQ(at(Renderer::renderToImage(*root), 32, 32).alpha(), 255);
    parent->setOpacity(-0.3);
    EXPECT_EQ(at(Renderer::renderToImage(*root), 32, 32).alpha(), 0);
}

TEST(Render, MaskedRoundedLayerClipsItsSublayersAndBorderLiesAbove)
{
    auto root = rootOf(20, 20);
    auto box = solid({0, 0, 20, 20}, Color::rgb(0, 1, 0));
    box->setCornerRadius(8);
    box->setMasksToBounds(true);
    box->setBorderWidth(2);
    box->setBorderColor(Color::rgb(1, 0, 0));
    box->addSublayer(solid({0, 0, 20, 20}, Color::rgb(0, 0, 1)));
    root->addSublayer(box);
    const QImage img = Renderer::renderToImage(*root, 2);
    EXPECT_EQ(at(img, 0.3, 0.3).alpha(), 0);          // corner clipped
    EXPECT_EQ(at(img, 10, 10), QColor(0, 0, 255));    // sublayer inside
    EXPECT_EQ(at(img, 10, 0.5), QColor(255, 0, 0));   // border above the sublayer
}

TEST(Render, TintedTemplateImageAsContents)
{
    QImage shape(10, 10, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter(&shape).fillRect(0, 5, 10, 5, Qt::black); // lower half in Qt's image
    auto root = rootOf(10, 10);
    auto icon = Layer::make();
    icon->setFrame({0, 0, 10, 10});
    icon->setContents(Image::fromQImage(shape).tinted(Color::rgb(1, 1, 0)));
    root->addSublayer(icon);
    const QImage img = Renderer::renderToImage(*root);
    EXPECT_EQ(at(img, 5, 2), QColor(255, 255, 0));
    EXPECT_EQ(at(img, 5, 8).alpha(), 0);
}

TEST(Render, ShadowIsCastFromTheSubtreeBelowIt)
{
    auto root = rootOf(60, 60);
    auto l = solid({20, 20, 20, 20}, Color::white());
    Shadow s;
    s.opacity = 1;
    s.radius = 0;
    s.offset = Size(0, -10);
    l->setShadow(s);
    root->addSublayer(l);
    const QImage img = Renderer::renderToImage(*root);
    EXPECT_EQ(at(img, 30, 30), QColor(255, 255, 255));
    EXPECT_EQ(at(img, 30, 15), QColor(0, 0, 0)); // below the layer: y-up offset downwards
    EXPECT_EQ(at(img, 30, 45).alpha(), 0);
}

TEST(Render, OnlyDirtyRegionsArePainted)
{
    auto root = rootOf(100, 100);
    auto moving = solid({0, 0, 10, 10}, Color::rgb(1, 0, 0));
    root->addSublayer(moving);
    std::vector<Rect> dirty;
    root->setInvalidationHandler([&](const Rect& r) { dirty.push_back(r); });
    moving->setPosition({55, 55}); // frame now (50, 50, 10, 10)

    Rect region;
    for (const Rect& r : dirty)
        region = region.united(r);
    EXPECT_TRUE(region.intersects(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(region.intersects(Rect(50, 50, 10, 10)));
    EXPECT_LE(region.width() * region.height(), 70.0 * 70.0); // the union of old and new, not the window

    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(0, 255, 0));
    {
        QPainter p(&target);
        Renderer::render(p, *root, 100, {Rect(50, 50, 10, 10)});
    }
    EXPECT_EQ(at(target, 55, 55), QColor(255, 0, 0));
    EXPECT_EQ(at(target, 5, 5), QColor(0, 255, 0)); // outside the dirty rect: untouched
}

TEST(Render, DevicePixelRatioIsHonoured)
{
    auto root = rootOf(10, 10);
    root->addSublayer(solid({0, 0, 5, 10}, Color::black()));
    const QImage img = Renderer::renderToImage(*root, 2);
    EXPECT_EQ(img.size(), QSize(20, 20));
    EXPECT_EQ(img.devicePixelRatio(), 2);
    EXPECT_EQ(img.pixelColor(9, 10).alpha(), 255);
    EXPECT_EQ(img.pixelColor(10, 10).alpha(), 0);
}

TEST(Render, RepaintingInPiecesMatchesAWholeRepaint)
{
    // A shadowed diagonal line and a translucent group, repainted through overlapping
    // dirty pieces, must come out as a repaint of everything would: shadows reach into a
    // piece from outside it, and a translucent group is blended once where pieces overlap.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto root = rootOf(120, 100);
        root->setBackgroundColor(Color::white());
        auto line = ShapeLayer::make();
        line->setPath(Path::line({10, 10}, {110, 90}));
        line->setFillColor(std::nullopt);
        line->setStrokeColor(Color::rgb(0, 0, 1));
        line->setLineWidth(3);
        Shadow shadow;
        shadow.opacity = 0.5;
        shadow.radius = 3;
        line->setShadow(shadow);
        root->addSublayer(line);
        // A shadow thrown further than it blurs: what the pieces read of it lies beyond
        // what they read of the line itself.
        auto far = ShapeLayer::make();
        far->setPath(Path::line({20, 80}, {60, 60}));
        far->setFillColor(std::nullopt);
        far->setStrokeColor(Color::rgb(0, 0.5, 0));
        far->setLineWidth(2);
        Shadow thrown;
        thrown.opacity = 0.8;
        thrown.radius = 1;
        thrown.offset = {9, -9};
        far->setShadow(thrown);
        root->addSublayer(far);
        auto group = solid({30, 40, 40, 30}, Color::rgb(1, 0, 0));
        group->setOpacity(0.5);
        group->addSublayer(solid({10, 10, 20, 10}, Color::rgb(0, 1, 0)));
        root->addSublayer(group);

        const QImage whole = Renderer::renderToImage(*root, scale);
        {
            // Something opaque and shadowed drawn in between, so that any image the
            // renderer keeps between repaints holds something else than transparency.
            auto other = rootOf(120, 100);
            auto cover = solid({0, 0, 120, 100}, Color::rgb(1, 1, 0));
            cover->setShadow(shadow);
            other->addSublayer(cover);
            (void)Renderer::renderToImage(*other, scale);
        }
        // Wipe the pieces, then repaint only them.
        const std::vector<Rect> pieces = {Rect(20, 20, 30, 30), Rect(40, 35, 30, 30), Rect(85, 60, 20, 25),
                                          Rect(30, 50, 40, 16)};
        QImage partial = whole.copy();
        {
            QPainter p(&partial);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const Rect& r : pieces)
                p.fillRect(QRectF(r.x(), 100 - r.maxY(), r.width(), r.height()), QColor(255, 0, 255));
        }
        {
            QPainter p(&partial);
            Renderer::render(p, *root, 100, pieces);
        }
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QColor a = whole.pixelColor(x, y), b = partial.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            }
        // Qt rasterizes a path cut by a small buffer a few levels differently on its
        // antialiased edge; a missing shadow margin or a double blend is off by 50 and more.
        EXPECT_LE(worst, 8);
    }
}

TEST(Render, AGroupsShadowReachesIntoAPieceFromSublayersOutsideIt)
{
    // A piece that touches only the shadow of a group: the sublayers casting it lie
    // outside the piece and must still be drawn into the group's image.
    auto root = rootOf(80, 60);
    root->setBackgroundColor(Color::white());
    auto group = Layer::make();
    group->setFrame(Rect(10, 20, 30, 30));
    group->addSublayer(solid({0, 0, 30, 30}, Color::rgb(0, 0, 1)));
    Shadow shadow;
    shadow.opacity = 1;
    shadow.radius = 6;
    shadow.offset = {6, -6};
    group->setShadow(shadow);
    root->addSublayer(group);
    const QImage whole = Renderer::renderToImage(*root);
    ASSERT_LT(whole.pixelColor(43, 46).red(), 200) << "the shadow lies right of and below the square";

    const Rect piece(42, 10, 8, 8); // y-up: below the square's bottom right, in its shadow
    QImage partial = whole.copy();
    {
        QPainter p(&partial);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRectF(piece.x(), 60 - piece.maxY(), piece.width(), piece.height()), QColor(255, 0, 255));
    }
    {
        QPainter p(&partial);
        Renderer::render(p, *root, 60, {piece});
    }
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QColor a = whole.pixelColor(x, y), b = partial.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 2);
}

TEST(Render, AShadowedLineReportsPiecesAlongItselfNotItsBox)
{
    auto root = rootOf(1000, 1000);
    auto line = ShapeLayer::make();
    line->setFillColor(std::nullopt);
    line->setStrokeColor(Color::black());
    line->setLineWidth(2);
    line->setLineJoin(LineJoin::Round);
    Shadow shadow;
    shadow.opacity = 0.5;
    line->setShadow(shadow);
    root->addSublayer(line);
    std::vector<Rect> dirty;
    root->setInvalidationHandler([&](const Rect& r) { dirty.push_back(r); });
    line->setPath(Path::line({0, 0}, {800, 600}));

    ASSERT_GT(dirty.size(), 2u);
    double area = 0;
    for (const Rect& r : dirty)
        area += r.width() * r.height();
    EXPECT_LT(area, 0.4 * 800 * 600); // five pieces of a fifth of the box each, and their margins
    // Each piece still holds the shadow below the line at its ends.
    const auto covers = [&](Point p) {
        return std::any_of(dirty.begin(), dirty.end(), [&](const Rect& r) { return r.contains(p); });
    };
    EXPECT_TRUE(covers({0, -3 - 3}));
    EXPECT_TRUE(covers({800, 600 - 3 - 3}));
    EXPECT_TRUE(covers({400, 300 - 6}));
}

TEST(Render, ShapesDrawNothingOutsideTheExtentTheyReport)
{
    // The repaint area comes from the reported extent: anything drawn beyond it would be
    // left behind on screen when the shape moves.
    struct Case {
        const char* name;
        Path path;
        LineCap cap;
        LineJoin join;
    };
    const Case cases[] = {
        {"line, square cap", Path::line({20, 20}, {100, 70}), LineCap::Square, LineJoin::Miter},
        {"line, round cap", Path::line({20, 70}, {100, 20}), LineCap::Round, LineJoin::Round},
        {"sharp miter", Path::Builder().moveTo({20, 20}).lineTo({60, 80}).lineTo({64, 20}).build(), LineCap::Butt, LineJoin::Miter},
        {"closed sliver", Path::Builder().moveTo({20, 50}).lineTo({100, 52}).lineTo({20, 54}).close().build(), LineCap::Butt, LineJoin::Miter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = rootOf(120, 100);
        auto shape = ShapeLayer::make();
        shape->setPath(c.path);
        shape->setFillColor(std::nullopt);
        shape->setStrokeColor(Color::black());
        shape->setLineWidth(8);
        shape->setLineCap(c.cap);
        shape->setLineJoin(c.join);
        root->addSublayer(shape);
        const Rect extent = shape->contentExtent();
        const QImage img = Renderer::renderToImage(*root);
        int outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).alpha() > 0 && !extent.contains(Point(x + 0.5, img.height() - 1 - y + 0.5)))
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
}

TEST(Render, ABlurredShadowKeepsItsMassSymmetryAndReach)
{
    // A 10 × 10 opaque square casting its shadow 30 points below: the blur spreads the
    // square's alpha without losing or adding any, evenly on every side, and no further
    // than its reach (radius 4 at scale 1: three box blurs of 2 pixels).
    auto root = rootOf(70, 80);
    auto square = solid({30, 50, 10, 10}, Color::white());
    Shadow s;
    s.opacity = 1;
    s.radius = 4;
    s.offset = Size(0, -30);
    square->setShadow(s);
    root->addSublayer(square);
    const QImage img = Renderer::renderToImage(*root);
    // The pixel whose lower left corner is (x, y), y-up.
    const auto alpha = [&](int x, int y) { return at(img, x, y).alpha(); };
    // The shadow's square covers the pixels (30, 20) to (39, 29).
    double mass = 0;
    int beyond = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 70; ++x) {
            mass += alpha(x, y);
            const bool near = x >= 30 - 6 && x < 40 + 6 && y >= 20 - 6 && y < 30 + 6;
            if (alpha(x, y) > 0 && !near)
                ++beyond;
        }
    EXPECT_NEAR(mass, 100 * 255, 100 * 255 * 0.03);
    EXPECT_EQ(beyond, 0);
    for (int d = 0; d < 12; ++d) {
        SCOPED_TRACE(d);
        // Left against right and below against above, the same distance from the middle.
        EXPECT_NEAR(alpha(34 - d, 25), alpha(35 + d, 25), 2);
        EXPECT_NEAR(alpha(35, 24 - d), alpha(35, 25 + d), 2);
    }
    EXPECT_GT(alpha(35, 25), 200);   // the middle stays dark
    EXPECT_GT(alpha(30 - 3, 25), 0); // and it reaches past the edge
}
