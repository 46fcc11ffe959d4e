// Renders the check box's layer tree, mid-animation and at rest, and reports the time per frame.
#include "platform/foundation/Clock.h"
#include "platform/layers/Renderer.h"
#include "toolkit/LayoutAnchor.h"
#include "toolkit/QLRCheckBoxButton.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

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

void renderFrames(benchmark::State& state, bool animating)
{
    ManualClock clock;
    ScopedClock scope(clock);
    Scene scene;
    QImage target(240, 48, QImage::Format_ARGB32_Premultiplied);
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
        platform::layers::Renderer::render(painter, scene.container->layer(), 24);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CheckBoxAtRest(benchmark::State& state) { renderFrames(state, false); }
void BM_CheckBoxAnimating(benchmark::State& state) { renderFrames(state, true); }

} // namespace

BENCHMARK(BM_CheckBoxAtRest);
BENCHMARK(BM_CheckBoxAnimating);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
