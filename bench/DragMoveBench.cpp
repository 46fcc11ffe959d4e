// One pointer move during a drag on a 1920 × 1080 screen: distance to date, oval, line,
// popover (with its clock and labels) and the window's repaint of what changed. With a
// compositor that is all; without one the panel's shape is also cut to the pixels it
// painted (argument `shaped`). A slow drag moves a point or two at a time, so the time
// shown changes every other move; a quick one (`step` 12) changes it every move.
#include "BenchSupport.h"
#include "statusitem/MainScreen.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/StatusItemViewManager.h"

#include "platform/foundation/Clock.h"
#include "platform/layers/Renderer.h"
#include "platform/ui/DesktopWindowHooks.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using platform::graphics::Point;
using platform::graphics::Rect;
using namespace quillory;

// One move, on its own so that `valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*moveOnce*'` counts the instructions of the moves alone; the count
// of moves made is printed at the end, to divide by. Returns the area repainted, the
// sum of the window's separate pieces.
static long g_moves = 0;
[[gnu::noinline]] double moveOnce(platform::ui::FakePointer& pointer, Point to, PanelViewController& panel,
                                  const platform::ui::MouseEvent& drag, platform::ui::Window& window)
{
    ++g_moves;
    pointer.position = to;
    panel.didMouseDragged(drag);
    window.displayIfNeeded();
    double area = 0;
    for (const Rect& r : window.lastRepaintedRects())
        area += r.width() * r.height();
    return area;
}

// The drag panel over a 1920 × 1080 screen as the program holds it, on the manual clock
// and a fake pointer, pressed on the icon and shown.
struct DragRig {
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope{clock};
    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope{pointer};
    const Rect screen{0, 0, 1920, 1080};
    MainScreen::ScopedSource screenScope{[screen = screen] { return std::optional<Rect>(screen); }};
    platform::ui::FakeScreenSource screens;
    platform::ui::ScopedScreenSource screensScope{screens};
    platform::x11::FakeWindowShaper* shapes = nullptr;
    std::unique_ptr<platform::ui::DesktopWindowHooks> hooks;
    // At the top right; at the bottom right for a bar at the bottom.
    const bool bottom;
    const Rect item;
    platform::ui::Window statusWindow{item, platform::ui::WindowStyle::borderless};
    platform::ui::Window panelWindow{screen, platform::ui::WindowStyle::borderless};
    PanelViewController* panel = nullptr;
    platform::ui::MouseEvent drag;

    explicit DragRig(bool shaped, bool atTheBottom = false)
        : bottom(atTheBottom)
        , item(atTheBottom ? Rect(1800, 0, 21, 22) : Rect(1800, 1058, 21, 22))
    {
        screens.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("screen")}};
        auto compositor = std::make_unique<platform::x11::FakeCompositor>();
        compositor->active = !shaped;
        auto shaper = std::make_unique<platform::x11::FakeWindowShaper>();
        shapes = shaper.get();
        hooks = std::make_unique<platform::ui::DesktopWindowHooks>(
            std::move(compositor), std::move(shaper), std::make_unique<platform::x11::FakeWindowStacking>(),
            std::make_unique<platform::x11::FakeKeyboard>());
        platform::ui::Window::setSystemHooks(hooks.get());
        statusWindow.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
        auto* container = static_cast<StatusItemViewManager*>(statusWindow.contentView());
        container->layoutSubtreeIfNeeded();
        panelWindow.setOpaque(false);
        panelWindow.setBackgroundColor(platform::graphics::Color::clear());
        panelWindow.setLevel(platform::ui::WindowLevel::shielding);
        panelWindow.setIgnoresMouseEvents(true);
        auto controller = std::make_unique<PanelViewController>(container->statusItemView());
        panel = controller.get();
        panelWindow.setContentViewController(std::move(controller));
        drag.type = platform::ui::MouseEvent::Type::LeftMouseDragged;
    }
    ~DragRig() { platform::ui::Window::setSystemHooks(nullptr); }

    // A press on the icon: the panel shows, exposed, and draws its first frame.
    void pressAndShow()
    {
        pointer.position = item.center();
        panel->didMouseDown({});
        panelWindow.makeKeyAndOrderFront();
        panel->showWindowAndStartDrag();
        QCoreApplication::processEvents(); // exposed, so each display really paints
        panelWindow.displayIfNeeded();
    }
};

// `bottom`: the bar at the bottom of the screen, where the same drag runs upwards; it
// should cost what it costs from the top.
static void dragMoves(benchmark::State& state, bool bottom)
{
    DragRig rig(state.range(0) == 1, bottom);
    // Away from the bar: down from the top, up from the bottom.
    const double away = bottom ? 1.0 : -1.0;
    rig.pressAndShow();
    rig.clock.advance(2.0);
    rig.pointer.position = rig.item.center() + Point(-300, 400 * away);
    rig.panel->didMouseDragged(rig.drag);
    rig.panelWindow.displayIfNeeded();

    double area = 0;
    int i = 0;
    const double step = double(state.range(1));
    for (auto _ : state) {
        // A move as the pointer reports them.
        const double d = step * (i % 40);
        area += moveOnce(rig.pointer, rig.item.center() + Point(-300 - d, (400 + d) * away), *rig.panel, rig.drag,
                         rig.panelWindow);
        ++i;
    }
    state.counters["repaintedPixelsPerMove"] = benchmark::Counter(area / std::max(1, i));
    state.counters["screenPixels"] = 1920.0 * 1080.0;
    const auto id = platform::x11::WindowId(rig.panelWindow.nativeWindowId());
    state.counters["shapeRects"] = rig.shapes->visible.count(id) ? double(rig.shapes->visible[id].size()) : 0.0;
    state.counters["popoverShown"] = rig.panel->cancelTimer() ? 0.0 : 1.0;
}

static void BM_DragMove(benchmark::State& state) { dragMoves(state, false); }
BENCHMARK(BM_DragMove)
    ->ArgsProduct({{0, 1}, {1, 12}})
    ->ArgNames({"shaped", "step"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

static void BM_DragMoveFromTheBottom(benchmark::State& state) { dragMoves(state, true); }
BENCHMARK(BM_DragMoveFromTheBottom)
    ->ArgsProduct({{0, 1}, {1, 12}})
    ->ArgNames({"shaped", "step"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The first frame of a drag after the last one ended: the panel was ordered out, so its
// backing store, kept layer images and the renderer's scratch are made again. Goal:
// 8 ms of CPU.
static void BM_FirstFrameAfterRelease(benchmark::State& state)
{
    DragRig rig(state.range(0) == 1);
    rig.pressAndShow();
    for (auto _ : state) {
        state.PauseTiming();
        rig.panelWindow.orderOut();
        rig.clock.runPosted(); // the free pages go back
        if (rig.panelWindow.holdsDrawingMemory())
            state.SkipWithError("the hidden panel kept its pixels");
        state.ResumeTiming();
        rig.pressAndShow();
        rig.pointer.position = rig.item.center() + Point(-30, -40);
        rig.panel->didMouseDragged(rig.drag);
        rig.panelWindow.displayIfNeeded();
    }
}
BENCHMARK(BM_FirstFrameAfterRelease)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shaped")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::layers::Renderer::limitPaintThreads(); // as the program does
    return bench::runBenchmarks(argc, argv, "moves", g_moves);
}
