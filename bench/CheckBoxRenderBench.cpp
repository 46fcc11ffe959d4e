// Renders the check box's layer tree, mid-animation and at rest, and reports the time per frame.
#include "BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/layers/Renderer.h"
#include "toolkit/LayoutAnchor.h"
#include "toolkit/QLRCheckBoxButton.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace quillory;
using platform::foundation::ManualClock;
using platform::foundation::ScopedClock;
using platform::graphics::Rect;

namespace {

struct Scene {
    std::unique_ptr<platform::ui::View> container = std::make_unique<platform::ui::View>(Rect(0, 0, 120, 24));
    QLRCheckBoxButton* box = &container->addSubview(std::make_unique<QLRCheckBoxButton>());
    Scene()
    {
        box->setTitle("Sync using reminders");
        const Anchors outer{container.get()};
        const Anchors inner{box};
        platform::ui::Constraint::activate({inner.leading().constraintEqualTo(outer.leading()),
                                            inner.centerY().constraintEqualTo(outer.centerY())});
        container->layoutSubtreeIfNeeded();
    }
};

// One frame: step the clock (when animating, re-checking whenever the box has settled),
// then render the layer tree into a cleared image at 2 pixels per point.
void renderFrames(benchmark::State& state, bool animating, bool boxOnly)
{
    ManualClock clock;
    ScopedClock scope(clock);
    Scene scene;
    platform::layers::Layer& layer = boxOnly ? scene.box->checkboxView().layer() : scene.container->layer();
    const double width = boxOnly ? 14 : 120;
    const double height = boxOnly ? 14 : 24;
    QImage target(int(width * 2), int(height * 2), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    bool checked = false;
    for (auto _ : state) {
        if (animating && clock.pendingTaskCount() == 0) {
            checked = !checked;
            scene.box->setIsChecked(checked);
        }
        if (animating)
            clock.advance(1.0 / 60);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        // The root is drawn at its frame: shift it to the image's corner (Qt's y-down).
        painter.translate(-layer.frame().x(), layer.frame().y());
        platform::layers::Renderer::render(painter, layer, height);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The box's six layers alone, and the whole button with its title.
void BM_CheckBoxLayersAtRest(benchmark::State& state) { renderFrames(state, false, true); }
void BM_CheckBoxLayersAnimating(benchmark::State& state) { renderFrames(state, true, true); }
void BM_CheckBoxButtonAtRest(benchmark::State& state) { renderFrames(state, false, false); }
void BM_CheckBoxButtonAnimating(benchmark::State& state) { renderFrames(state, true, false); }

} // namespace

// Time per iteration is the time per frame.
BENCHMARK(BM_CheckBoxLayersAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckBoxLayersAnimating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckBoxButtonAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckBoxButtonAnimating)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
