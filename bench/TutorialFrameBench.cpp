// One frame of the tutorial on a 1920 × 1080 screen, the backdrop dimmed to 0.8: a step
// of the simulated drag (oval, line, popover with its clock and labels, the drawn
// pointer, the fake status item) and the window's repaint of what changed; and a frame
// of the backdrop's fade, which repaints the whole screen. `shaped` runs without a
// compositor: the backdrop is not painted and the window is cut to what it paints.
#include "BenchSupport.h"
#include "statusitem/MainScreen.h"
#include "tutorial/QuilloryTutorial.h"
#include "tutorial/QuilloryTutorialHandler.h"
#include "tutorial/SimulationAnimation.h"
#include "tutorial/TutorialPanelViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using platform::graphics::Color;
using platform::graphics::Rect;
using namespace quillory;

// On their own, so that `valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*tutorialFrame*'` counts a frame's instructions alone; the number of
// frames is printed at the end, to divide by.
static long g_frames = 0;
[[gnu::noinline]] double tutorialFrameDrag(SimulationAnimation& simulation, float progress, platform::ui::Window& window)
{
    ++g_frames;
    simulation.setCurrentProgress(progress);
    window.displayIfNeeded();
    double area = 0;
    for (const Rect& r : window.lastRepaintedRects())
        area += r.width() * r.height();
    return area;
}

[[gnu::noinline]] double tutorialFrameFade(platform::layers::Layer& backdrop, double alpha, platform::ui::Window& window)
{
    ++g_frames;
    backdrop.setBackgroundColor(Color(1, 1, 1, alpha));
    window.displayIfNeeded();
    double area = 0;
    for (const Rect& r : window.lastRepaintedRects())
        area += r.width() * r.height();
    return area;
}

namespace {

// The tutorial started and run into its drag, over fake X pieces.
struct Scene {
    explicit Scene(bool shaped)
    {
        auto compositor = std::make_unique<platform::x11::FakeCompositor>();
        compositor->active = !shaped;
        hooks = std::make_unique<platform::ui::DesktopWindowHooks>(
            std::move(compositor), std::make_unique<platform::x11::FakeWindowShaper>(),
            std::make_unique<platform::x11::FakeWindowStacking>(), std::make_unique<platform::x11::FakeKeyboard>());
        platform::ui::Window::setSystemHooks(hooks.get());
        pointer.position = platform::graphics::Point(600, 400);
        handler = std::make_unique<QuilloryTutorialHandler>(Rect(1800, 1058, 21, 22));
        handler->startTutorial();
        QCoreApplication::processEvents(); // exposed, so each display really paints
        clock.advance(3.2);                // dimmed, the oval up, the drag begun
        window().displayIfNeeded();
    }
    ~Scene()
    {
        handler.reset();
        platform::ui::Window::setSystemHooks(nullptr);
    }
    platform::ui::Window& window() { return *handler->tutorialPanelWindow(); }

    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope{clock};
    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope{pointer};
    MainScreen::ScopedSource screenScope{[] { return std::optional<Rect>(Rect(0, 0, 1920, 1080)); }};
    std::unique_ptr<platform::ui::DesktopWindowHooks> hooks;
    std::unique_ptr<QuilloryTutorialHandler> handler;
};

} // namespace

static void BM_TutorialDragFrame(benchmark::State& state)
{
    Scene scene(state.range(0) == 1);
    SimulationAnimation* simulation = scene.handler->quilloryTutorial()->simulationAnimation();
    if (!simulation) {
        state.SkipWithError("the simulated drag is not running");
        return;
    }
    double area = 0;
    int i = 0;
    for (auto _ : state) {
        // 90 frames over the drag, as at 60 frames a second for 1.5 s.
        area += tutorialFrameDrag(*simulation, float((i % 90) + 1) / 90.0f, scene.window());
        ++i;
    }
    state.counters["repaintedPixelsPerFrame"] = benchmark::Counter(area / std::max(1, i));
}
BENCHMARK(BM_TutorialDragFrame)->Arg(0)->Arg(1)->ArgName("shaped")->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

static void BM_TutorialFadeFrame(benchmark::State& state)
{
    Scene scene(false);
    platform::layers::Layer& backdrop = scene.handler->tutorialPanelViewController()->backdropLayer();
    double area = 0;
    int i = 0;
    for (auto _ : state) {
        area += tutorialFrameFade(backdrop, 0.8 * ((i % 30) + 1) / 30.0, scene.window());
        ++i;
    }
    state.counters["repaintedPixelsPerFrame"] = benchmark::Counter(area / std::max(1, i));
}
BENCHMARK(BM_TutorialFadeFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::layers::Renderer::limitPaintThreads(); // as the program does
    return bench::runBenchmarks(argc, argv, "frames", g_frames);
}
