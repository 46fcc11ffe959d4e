// The layer tree's costs: a drag move (move the oval and its line, repaint only what
// changed on a 1920 × 1080 window) and the engine's per-frame work.
#include "BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace platform::graphics;
using namespace platform::layers;

namespace {

// The invalidation handler captures `this`, so a scene has to stay where it was built and must not
// be copied or moved.
struct DragScene {
    LayerPtr root = Layer::make();
    std::shared_ptr<ShapeLayer> line = ShapeLayer::make();
    LayerPtr oval = Layer::make();
    std::vector<Rect> dirty;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    DragScene()
    {
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, 1920, 1080});
        line->setFillColor(std::nullopt);
        line->setStrokeColor(Color::rgb(0.23, 0.23, 0.26));
        line->setLineWidth(2);
        line->setLineCap(LineCap::Round);
        root->addSublayer(line);
        // A corner radius of 11 on a 22-point square makes a full circle.
        oval->setBounds({0, 0, 22, 22});
        oval->setCornerRadius(11);
        oval->setBackgroundColor(Color::rgb(0.23, 0.23, 0.26));
        Shadow s;
        s.opacity = 0.3;
        oval->setShadow(s);
        root->addSublayer(oval);
        // Installed once the tree is complete, so the rects reported while building it are not
        // collected and the list starts empty.
        root->setInvalidationHandler([this](const Rect& r) { dirty.push_back(r); });
        // A QImage of a given size starts with undefined pixels, so it is cleared once before
        // anything is drawn over it.
        target.fill(Qt::transparent);
    }

    // The two setters report the areas they touch through the handler into `dirty`, and the render
    // is limited to those. The list is emptied afterwards; otherwise each move would also repaint
    // the areas of all the earlier ones, and the time would grow with the iteration count.
    void moveTo(Point p)
    {
        oval->setPosition(p);
        line->setPath(Path::line({960, 1080}, p));
        QPainter painter(&target);
        Renderer::render(painter, *root, 1080, dirty);
        dirty.clear();
    }
};

void DragMoveRepaint(benchmark::State& state)
{
    DragScene scene;
    double x = 900, y = 1000;
    for (auto _ : state) {
        x += 1;
        y -= 1;
        // From 1000 the height falls by 1 a move to 100; the next step gives 99 and goes back to
        // 1000, so one move in 901 is a long jump.
        if (y < 100)
            y = 1000;
        scene.moveTo({x, y});
    }
    state.SetLabel("one pointer move: oval, line, dirty-only repaint");
}
BENCHMARK(DragMoveRepaint)->Unit(benchmark::kMicrosecond);

void FullFrameOfSmallTree(benchmark::State& state)
{
    auto root = Layer::make();
    root->setAnchorPoint({0, 0});
    root->setBounds({0, 0, 14, 14});
    // Six translucent layers lie exactly on top of each other, with red rising from 0 to 1.0 in
    // steps of 0.2. The tree is built outside the loop, so only the rendering is timed.
    for (int i = 0; i < 6; ++i) {
        auto l = Layer::make();
        l->setFrame({0, 0, 14, 14});
        l->setBackgroundColor(Color::rgb(0.2 * i, 0.3, 0.4));
        l->setCornerRadius(2);
        l->setOpacity(0.8);
        root->addSublayer(l);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::renderToImage(*root, 2));
}
BENCHMARK(FullFrameOfSmallTree)->Unit(benchmark::kMicrosecond);

void SpringFrames(benchmark::State& state)
{
    platform::foundation::ManualClock clock;
    // In force before any animation is added, so that the springs run on the manual clock and move
    // only when it is advanced.
    platform::foundation::ScopedClock scope(clock);
    std::vector<LayerPtr> layers;
    for (int i = 0; i < state.range(0); ++i)
        layers.push_back(Layer::make());
    for (auto _ : state) {
        // Every iteration starts the springs afresh from scale 0, outside the timing, so the
        // measured frame is always an early one and never that of a settled spring.
        state.PauseTiming();
        for (auto& l : layers) {
            l->setScale(0, 0);
            auto s = SpringAnimation::make(AnimatableProperty::Scale);
            s->setToValue(Point(1, 1));
            s->setBounciness(12);
            l->addAnimation(s, QStringLiteral("pop"));
        }
        state.ResumeTiming();
        // The extra microsecond takes the step just past 1/60 s, so rounding cannot leave it short
        // of a frame due at that moment.
        clock.advance(1.0 / 60 + 1e-6); // one frame of every spring
    }
    state.SetLabel("one engine frame");
}
// The time shown is for one frame of all the springs together; divide by 4 or 64 for the share of
// one.
BENCHMARK(SpringFrames)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
