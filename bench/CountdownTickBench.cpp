// One second of the menu-bar countdown with 1,000 timers in the local store: the tick
// (the next due date, its text, the title, the item's width and the layout of the status
// item's view) and, reported beside it, the repaint and flush of the window, on the
// headless status bar.
#include "BenchSupport.h"
#include "app/AppController.h"
#include "core/QuillorySettings.h"
#include "model/CoreDataDataModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Defaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "platform/x11/SystemTray.h"
#include "statusitem/StatusItemViewManager.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace quillory;
using platform::foundation::Clock;

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the window's repaints.
class PaintCounter final : public platform::ui::WindowSystemHooks {
public:
    void windowDidPaint(platform::ui::Window&, quintptr, const QImage&, const QRect&) override { ++paints; }
    int paints = 0;
};

// The manual clock, with the time spent repainting taken apart. The window's display
// pass is posted and runs in the tick's own turn: before a posted call the status item
// is laid out (that counts as the tick), and a call that then paints counts as repaint.
class RepaintTimingClock final : public Clock {
public:
    RepaintTimingClock(platform::foundation::ManualClock& inner, PaintCounter& counter)
        : m_inner(inner), m_counter(counter)
    {
    }

    QDateTime now() const override { return m_inner.now(); }
    double monotonic() const override { return m_inner.monotonic(); }
    TaskId scheduleAfter(double seconds, Callback fn) override { return m_inner.scheduleAfter(seconds, std::move(fn)); }
    void cancel(TaskId id) override { m_inner.cancel(id); }
    void post(Callback fn) override
    {
        m_inner.post([this, fn = std::move(fn)] {
            if (m_window && m_window->contentView())
                m_window->contentView()->layoutSubtreeIfNeeded();
            const int before = m_counter.paints;
            const double start = threadCpuSeconds();
            fn();
            if (m_counter.paints != before)
                repaintCpu += threadCpuSeconds() - start;
        });
    }

    void setWindow(platform::ui::Window* window) { m_window = window; }
    double repaintCpu = 0;

private:
    platform::foundation::ManualClock& m_inner;
    PaintCounter& m_counter;
    platform::ui::Window* m_window = nullptr;
};

// Ticks at rest: the text changes once a minute. The ticks that change it and the ones
// that do not are reported apart, since the first kind is the one the goal bounds.
// With `everyTickChangesText` the wall clock jumps 59 s between ticks (outside the
// timing), so every measured tick writes a new title.
void runCountdownTicks(benchmark::State& state, bool everyTickChangesText)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    platform::foundation::ManualClock clock;
    PaintCounter paints;
    platform::ui::Window::setSystemHooks(&paints);
    RepaintTimingClock timing(clock, paints);
    platform::foundation::ScopedClock clockScope(timing);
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
        // The offscreen platform exposes the window on its first events; unexposed, it
        // would paint nothing.
        QCoreApplication::processEvents();
        if (!window.qtWindow()->isExposed())
            state.SkipWithError("the status item's window is not exposed");
        window.displayIfNeeded();
        timing.setWindow(&window);
        const StatusItemViewManager& item = app.statusItemViewManager();

        double changedCpu = 0;
        double resizedCpu = 0;
        int resized = 0;
        double sameCpu = 0;
        double area = 0;
        int changed = 0;
        int n = 0;
        int repaints = 0;
        QString title = item.title();
        double width = item.textFieldWidthConstraint()->constant();
        for (auto _ : state) {
            if (everyTickChangesText) {
                state.PauseTiming();
                clock.setNow(clock.now().addSecs(59));
                state.ResumeTiming();
            }
            const int paintsBefore = paints.paints;
            const double repaintBefore = timing.repaintCpu;
            const double start = threadCpuSeconds();
            clock.advance(1.0); // one turn: the tick, then the repaint
            const double turn = threadCpuSeconds() - start;
            const double tick = turn - (timing.repaintCpu - repaintBefore);
            if (item.title() != title) {
                changedCpu += tick;
                ++changed;
                title = item.title();
                if (item.textFieldWidthConstraint()->constant() != width) {
                    // A new digit pattern: the item changes width, a whole layout.
                    resizedCpu += tick;
                    ++resized;
                    width = item.textFieldWidthConstraint()->constant();
                }
            } else {
                sameCpu += tick;
            }
            if (paints.paints != paintsBefore) {
                ++repaints;
                const auto r = window.lastRepaintedRect();
                area += r.width() * r.height();
            }
            ++n;
        }
        state.counters["tick_us"] = benchmark::Counter((changedCpu + sameCpu) * 1e6 / std::max(1, n));
        state.counters["tick_text_changed_us"] = benchmark::Counter(changedCpu * 1e6 / std::max(1, changed));
        if (resized > 0)
            state.counters["tick_width_changed_us"] = benchmark::Counter(resizedCpu * 1e6 / resized);
        if (n > changed)
            state.counters["tick_text_same_us"] = benchmark::Counter(sameCpu * 1e6 / (n - changed));
        // Per tick, as the program spends it; and per repaint, for the changing ticks.
        state.counters["repaint_us"] = benchmark::Counter(timing.repaintCpu * 1e6 / std::max(1, n));
        state.counters["repaint_per_paint_us"] =
            benchmark::Counter(timing.repaintCpu * 1e6 / std::max(1, repaints));
        state.counters["repaintedPoints"] = benchmark::Counter(area / std::max(1, repaints));
        state.counters["title_" + title.toStdString()] = 1;
        timing.setWindow(nullptr);
    }
    defaults.removePersistentDomain();
    platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr);
    platform::ui::Window::setSystemHooks(nullptr);
}

void BM_CountdownTick(benchmark::State& state) { runCountdownTicks(state, false); }
BENCHMARK(BM_CountdownTick)->Unit(benchmark::kMicrosecond);

// 5,000 minutes stay well before the first timer, ten days away.
void BM_CountdownTickTextChanges(benchmark::State& state) { runCountdownTicks(state, true); }
BENCHMARK(BM_CountdownTickTextChanges)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
