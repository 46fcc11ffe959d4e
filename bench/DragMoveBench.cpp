// One pointer move during a drag on a 1920 × 1080 screen: distance to date, oval, line,
// popover (with its clock and labels) and the window's repaint of what changed. With a
// compositor that is all; without one the panel's shape is also cut to the pixels it
// painted (argument `shaped`). A slow drag moves a point or two at a time, so the time
// shown changes every other move; a quick one (`step` 12) changes it every move.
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

#include <cstdio>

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

// One drag: `shaped` without a compositor; the bar at the top of the screen, or at the
// bottom (`bottom`), where the same drag runs upwards.
static void runDrag(benchmark::State& state, bool shaped, double step, bool bottom)
{
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope(pointer);
    const Rect screen(0, 0, 1920, 1080);
    MainScreen::ScopedSource screenScope([screen] { return std::optional<Rect>(screen); });
    platform::ui::FakeScreenSource screens;
    screens.screens = {{QRect(0, 0, 1920, 1080), 1.0, QStringLiteral("screen")}};
    platform::ui::ScopedScreenSource screensScope(screens);

    auto compositor = std::make_unique<platform::x11::FakeCompositor>();
    compositor->active = !shaped;
    auto shaper = std::make_unique<platform::x11::FakeWindowShaper>();
    platform::x11::FakeWindowShaper* shapes = shaper.get();
    platform::ui::DesktopWindowHooks hooks(std::move(compositor), std::move(shaper),
                                           std::make_unique<platform::x11::FakeWindowStacking>(),
                                           std::make_unique<platform::x11::FakeKeyboard>());
    platform::ui::Window::setSystemHooks(&hooks);

    const Rect item = bottom ? Rect(1800, 0, 21, 22) : Rect(1800, 1058, 21, 22);
    // Away from the bar: down from the top, up from the bottom.
    const double away = bottom ? 1.0 : -1.0;
    platform::ui::Window statusWindow(item, platform::ui::WindowStyle::borderless);
    statusWindow.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
    auto* container = static_cast<StatusItemViewManager*>(statusWindow.contentView());
    container->layoutSubtreeIfNeeded();
    platform::ui::Window panelWindow(screen, platform::ui::WindowStyle::borderless);
    panelWindow.setOpaque(false);
    panelWindow.setBackgroundColor(platform::graphics::Color::clear());
    panelWindow.setLevel(platform::ui::WindowLevel::shielding);
    panelWindow.setIgnoresMouseEvents(true);
    auto controller = std::make_unique<PanelViewController>(container->statusItemView());
    PanelViewController* panel = controller.get();
    panelWindow.setContentViewController(std::move(controller));

    pointer.position = item.center();
    panel->didMouseDown({});
    panelWindow.makeKeyAndOrderFront();
    panel->showWindowAndStartDrag();
    QCoreApplication::processEvents(); // exposed, so each display really paints
    clock.advance(2.0);
    platform::ui::MouseEvent drag;
    drag.type = platform::ui::MouseEvent::Type::LeftMouseDragged;
    pointer.position = item.center() + Point(-300, 400 * away);
    panel->didMouseDragged(drag);
    panelWindow.displayIfNeeded();

    double area = 0;
    int i = 0;
    for (auto _ : state) {
        // A move as the pointer reports them.
        const double d = step * (i % 40);
        area += moveOnce(pointer, item.center() + Point(-300 - d, (400 + d) * away), *panel, drag, panelWindow);
        ++i;
    }
    state.counters["repaintedPixelsPerMove"] = benchmark::Counter(area / std::max(1, i));
    state.counters["screenPixels"] = 1920.0 * 1080.0;
    const auto id = platform::x11::WindowId(panelWindow.nativeWindowId());
    state.counters["shapeRects"] = shapes->visible.count(id) ? double(shapes->visible[id].size()) : 0.0;
    state.counters["popoverShown"] = panel->cancelTimer() ? 0.0 : 1.0;
    platform::ui::Window::setSystemHooks(nullptr);
}

static void BM_DragMove(benchmark::State& state)
{
    runDrag(state, state.range(0) == 1, double(state.range(1)), false);
}

// The same drag from a bar at the bottom of the screen; it should cost what it costs
// from the top.
static void BM_DragMoveFromTheBottom(benchmark::State& state)
{
    runDrag(state, state.range(0) == 1, double(state.range(1)), true);
}
BENCHMARK(BM_DragMoveFromTheBottom)
    ->ArgsProduct({{0, 1}, {1, 12}})
    ->ArgNames({"shaped", "step"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_DragMove)
    ->ArgsProduct({{0, 1}, {1, 12}})
    ->ArgNames({"shaped", "step"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::layers::Renderer::limitPaintThreads(); // as the program does

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "moves: %ld\n", g_moves);
    return 0;
}
