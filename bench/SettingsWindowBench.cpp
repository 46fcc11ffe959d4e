// The action menu's "About Quillory" to the settings window's first painted frame: the
// controller, its view built and laid out, the window centred, shown and painted. The
// first opening in the process (fonts and artwork loaded) and later ones. Headless.
#include "BenchSupport.h"
#include "platform/ui/Window.h"
#include "settings/QLRSettingsWindowController.h"
#include "timerlist/MenuActions.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void openAndPaint(quillory::MenuActions& actions)
{
    actions.showSettingsWindow();
    platform::ui::Window* window = actions.settingsWindowController()->window();
    window->displayIfNeeded();
    benchmark::DoNotOptimize(window->lastRepaintedRect());
}

void BM_FirstSettingsWindow(benchmark::State& state)
{
    quillory::MenuActions actions;
    for (auto _ : state)
        openAndPaint(actions);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_FirstSettingsWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterSettingsWindow(benchmark::State& state)
{
    quillory::MenuActions actions;
    openAndPaint(actions);
    for (auto _ : state) {
        openAndPaint(actions);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaterSettingsWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchHome home;
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
