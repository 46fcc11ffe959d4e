// One pointer move during a drag on a 1920 × 1080 screen: distance to date, oval, line,
// popover (with its clock and labels) and the window's repaint of what changed.
#include "statusitem/MainScreen.h"
#include "statusitem/PanelViewController.h"
#include "statusitem/StatusItemViewManager.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using platform::graphics::Point;
using platform::graphics::Rect;
using namespace quillory;

static void BM_DragMove(benchmark::State& state)
{
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    platform::ui::FakePointer pointer;
    platform::ui::ScopedPointer pointerScope(pointer);
    const Rect screen(0, 0, 1920, 1080);
    MainScreen::ScopedSource screenScope([screen] { return std::optional<Rect>(screen); });

    const Rect item(1800, 1058, 21, 22);
    platform::ui::Window statusWindow(item, platform::ui::WindowStyle::borderless);
    statusWindow.setContentView(std::make_unique<StatusItemViewManager>(Rect(0, 0, 21, 22)));
    auto* container = static_cast<StatusItemViewManager*>(statusWindow.contentView());
    container->layoutSubtreeIfNeeded();
    platform::ui::Window panelWindow(screen, platform::ui::WindowStyle::borderless);
    panelWindow.setOpaque(false);
    panelWindow.setBackgroundColor(platform::graphics::Color::clear());
    auto controller = std::make_unique<PanelViewController>(container->statusItemView());
    PanelViewController* panel = controller.get();
    panelWindow.setContentViewController(std::move(controller));

    pointer.position = item.center();
    panel->didMouseDown({});
    panelWindow.makeKeyAndOrderFront();
    // Let Qt expose the window, or nothing would really be painted.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    panel->showWindowAndStartDrag();
    clock.advance(2.0);
    platform::ui::MouseEvent drag;
    drag.type = platform::ui::MouseEvent::Type::LeftMouseDragged;
    pointer.position = item.center() + Point(-300, -400);
    panel->didMouseDragged(drag);
    panelWindow.displayIfNeeded();

    double area = 0;
    int i = 0;
    for (auto _ : state) {
        // A move of a few points, as the pointer reports them.
        pointer.position = item.center() + Point(-300 - (i % 40), -400 - (i % 40));
        ++i;
        panel->didMouseDragged(drag);
        panelWindow.displayIfNeeded();
        for (const Rect& r : panelWindow.lastRepaintedRects())
            area += r.width() * r.height();
    }
    state.counters["repaintedPixelsPerMove"] = benchmark::Counter(area / std::max(1, i));
    state.counters["screenPixels"] = 1920.0 * 1080.0;
}
BENCHMARK(BM_DragMove)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
