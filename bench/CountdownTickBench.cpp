// One second of the menu-bar countdown with 1,000 timers in the local store: the tick
// (the next due date, its text, the title and the item's width), the layout of the
// status item's view and its repaint, on the headless status bar.
#include "BenchSupport.h"
#include "app/AppController.h"
#include "core/QuillorySettings.h"
#include "model/CoreDataDataModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "platform/x11/SystemTray.h"
#include "statusitem/StatusItemViewManager.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace quillory;

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_CountdownTick(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    platform::foundation::ManualClock clock;
    platform::foundation::ScopedClock clockScope(clock);
    platform::usernotifications::UserNotificationCenter center({});
    platform::usernotifications::UserNotificationCenter::setDefaultCenter(&center);
    auto& defaults = platform::foundation::Defaults::standard();
    defaults.removePersistentDomain();
    {
        QuillorySettings settings(defaults, platform::foundation::NotificationCenter::defaultCenter());
        platform::ui::StatusBar bar(std::make_unique<platform::x11::FakeSystemTray>());
        AppController::Environment environment;
        environment.statusBar = &bar;
        environment.settings = &settings;
        AppController app(environment);
        for (int i = 0; i < 1000; ++i)
            app.dataModelManager().addTimer(QStringLiteral("timer %1").arg(i), false, clock.now(),
                                            clock.now().addSecs(864000 + i * 90)); // none falls due during the run
        app.dataModelManager().save();
        clock.runPosted();
        settings.setShowCountdownInMenubar(true);
        clock.advance(2.0);
        platform::ui::Window& window = app.statusItemWindow();
        window.orderFront();
        window.displayIfNeeded();

        double tickCpu = 0;
        double repaintCpu = 0;
        double area = 0;
        int n = 0;
        for (auto _ : state) {
            const double start = threadCpuSeconds();
            clock.advance(1.0); // the tick: text, title, width, layout
            const double before = threadCpuSeconds();
            tickCpu += before - start;
            window.displayIfNeeded();
            repaintCpu += threadCpuSeconds() - before;
            const auto r = window.lastRepaintedRect();
            area += r.width() * r.height();
            ++n;
        }
        state.counters["tick_us"] = benchmark::Counter(tickCpu * 1e6 / std::max(1, n));
        state.counters["repaint_us"] = benchmark::Counter(repaintCpu * 1e6 / std::max(1, n));
        state.counters["repaintedPoints"] = benchmark::Counter(area / std::max(1, n));
        state.counters["title_" + app.statusItemViewManager().title().toStdString()] = 1;
    }
    defaults.removePersistentDomain();
    platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr);
}
BENCHMARK(BM_CountdownTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
