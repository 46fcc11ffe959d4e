#include "platform/graphics/Color.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::graphics;
using namespace platform::layers;

namespace {

int worstDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// A card: a rounded, shadowed panel holding a coloured square, a drawn mark and a hand;
// the mark's draws are counted.
struct Scene {
    LayerPtr root = Layer::make();
    LayerPtr card = Layer::make();
    LayerPtr square = Layer::make();
    LayerPtr mark = Layer::make();
    std::shared_ptr<ShapeLayer> hand = ShapeLayer::make();
    int markDraws = 0;

    explicit Scene(bool rasterize)
    {
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, 160, 120});
        root->setBackgroundColor(Color::white());
        card->setFrame({20.5, 30, 90, 60});
        card->setBackgroundColor(Color::rgb(0.2, 0.3, 0.8));
        card->setCornerRadius(8);
        Shadow shadow;
        shadow.opacity = 0.4;
        card->setShadow(shadow);
        square->setFrame({10, 10, 20, 20});
        square->setBackgroundColor(Color::rgb(1, 0.5, 0));
        mark->setFrame({5, 44, 20, 14});
        mark->setDrawHook([this](DrawingContext& context, const Rect&) {
            ++markDraws;
            context.fill(Path::ellipse(Rect(2, 2, 16, 10)), Color::rgb(0, 0.6, 0.2));
        });
        hand->setPath(Path::line({45, 30}, {70, 50}));
        hand->setFillColor(std::nullopt);
        hand->setStrokeColor(Color::white());
        hand->setLineWidth(2);
        hand->setLineCap(LineCap::Round);
        card->addSublayer(square);
        card->addSublayer(mark);
        card->addSublayer(hand);
        root->addSublayer(card);
        card->setShouldRasterize(rasterize);
    }
};

// The same scene twice: kept as an image, and drawn afresh each time.
struct Scenes {
    Scene kept{true};
    Scene plain{false};
    void apply(const std::function<void(Scene&)>& change)
    {
        change(kept);
        change(plain);
    }
    int difference(double scale = 1)
    {
        return worstDifference(Renderer::renderToImage(*kept.root, scale), Renderer::renderToImage(*plain.root, scale));
    }
};

} // namespace

TEST(Rasterize, LooksAsTheSubtreeDrawnAsIt)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Scenes scenes;
        EXPECT_LE(scenes.difference(scale), 2);
        EXPECT_LE(scenes.difference(scale), 2); // from the kept image this time
    }
}

TEST(Rasterize, MovingTheLayerDrawsNothingInsideAgain)
{
    Scenes scenes;
    (void)scenes.difference();
    const int draws = scenes.kept.markDraws;
    scenes.apply([](Scene& s) { s.card->setPosition(s.card->position() + Point(17, -9)); });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws);

    // By a fraction of a pixel the image is made anew: it cannot be moved that way.
    scenes.apply([](Scene& s) { s.card->setPosition(s.card->position() + Point(0.5, 0)); });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws + 1);
}

TEST(Rasterize, OpacityAppliesToTheImageAsAWhole)
{
    // At half opacity the flattened card lies half over what is behind it, shadow and
    // all: the mean of the card shown fully and not at all.
    Scene scene(true);
    const QImage full = Renderer::renderToImage(*scene.root);
    scene.card->setHidden(true);
    const QImage none = Renderer::renderToImage(*scene.root);
    scene.card->setHidden(false);
    const int draws = scene.markDraws;
    scene.card->setOpacity(0.5);
    const QImage half = Renderer::renderToImage(*scene.root);
    EXPECT_EQ(scene.markDraws, draws);
    int worst = 0;
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            const QRgb a = full.pixel(x, y), b = none.pixel(x, y), h = half.pixel(x, y);
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((h >> shift) & 0xff) - int(((a >> shift) & 0xff) + ((b >> shift) & 0xff)) / 2));
        }
    EXPECT_LE(worst, 2);
}

TEST(Rasterize, AChangeInsideRedrawsOnlyWhereItHappened)
{
    Scenes scenes;
    (void)scenes.difference();
    int draws = scenes.kept.markDraws;

    // Away from the mark: the mark is not drawn again, yet the image shows the change.
    scenes.apply([](Scene& s) {
        s.square->setBackgroundColor(Color::rgb(0.9, 0, 0.9));
        s.hand->setPath(Path::line({45, 30}, {50, 55}));
    });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws);

    // The mark's own content.
    scenes.apply([](Scene& s) { s.mark->setNeedsDisplay(); });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws + 1);

    // A sublayer moved out beyond where the image reached.
    scenes.apply([](Scene& s) { s.square->setPosition(Point(-30, 70)); });
    EXPECT_LE(scenes.difference(), 2);
}

TEST(Rasterize, ScaleAppearanceAndTheLayersOwnLookMakeTheImageAnew)
{
    Scenes scenes;
    (void)scenes.difference();

    int draws = scenes.kept.markDraws;
    scenes.apply([](Scene& s) { s.card->setScale(1.25, 1.25); });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws + 1);

    draws = scenes.kept.markDraws;
    scenes.apply([](Scene& s) { s.card->setCornerRadius(20); });
    EXPECT_LE(scenes.difference(), 2);
    EXPECT_EQ(scenes.kept.markDraws, draws + 1);

    // A system colour resolves against the appearance of the moment.
    scenes.apply([](Scene& s) { s.square->setBackgroundColor(Color::system(SystemColor::Label)); });
    Appearance appearance = Appearance::Light;
    Color::setAppearanceProvider([&appearance] { return appearance; });
    const QImage light = Renderer::renderToImage(*scenes.kept.root);
    appearance = Appearance::Dark;
    const QImage dark = Renderer::renderToImage(*scenes.kept.root);
    EXPECT_GT(worstDifference(light, dark), 100);
    EXPECT_LE(scenes.difference(), 2);
    Color::setAppearanceProvider(nullptr);
}

TEST(Rasterize, RepaintingAMovedLayerInPiecesMatchesAWholeRepaint)
{
    // The window repaints the old and the new place and a change inside; what it draws
    // there comes from the image, brought up to date and put where the layer now is.
    Scenes scenes;
    QImage screen = Renderer::renderToImage(*scenes.kept.root);
    std::vector<Rect> dirty;
    scenes.kept.root->setInvalidationHandler([&](const Rect& r) { dirty.push_back(r); });
    scenes.apply([](Scene& s) {
        s.card->setPosition(s.card->position() + Point(12, 7));
        s.square->setBackgroundColor(Color::rgb(0, 0, 0));
    });
    ASSERT_FALSE(dirty.empty());
    {
        QPainter p(&screen);
        Renderer::render(p, *scenes.kept.root, 120, dirty);
    }
    EXPECT_LE(worstDifference(screen, Renderer::renderToImage(*scenes.plain.root)), 2);
}
