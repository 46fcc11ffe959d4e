// The reminders folder with 1,000 to-dos: one fetch of the list, one save with commit.
#include "BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/reminders/EventStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>

using namespace platform::reminders;

namespace {

// Times the event store alone, without the timer models above it. Both benchmarks share one
// Environment, which the first of them builds before its timed loop: access, then a list, then the
// reminders. The fetch is registered first, so it reads the list before the save benchmark has
// touched it.
constexpr int kReminders = 1000;

struct Environment {
    QTemporaryDir dir;
    std::unique_ptr<EventStore> store;
    Calendar list;

    Environment()
    {
        EventStore::Options o;
        o.sources.push_back({Source{"local", "Local", Source::Type::Local}, dir.filePath("local")});
        store = std::make_unique<EventStore>(std::move(o));
        // The access answer is asked for on the main loop and handled on the worker.
        std::atomic<bool> granted{false};
        // Any answer ends the wait, a refusal too. The flag is captured by reference and set on
        // another thread, hence atomic and waited for in this scope.
        store->requestAccess([&](bool, std::optional<platform::Error>) { granted = true; });
        while (!granted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        list = store->createCalendar("Quillory", "local").value();
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kReminders; ++i) {
            Reminder r;
            r.calendarIdentifier = list.identifier;
            r.title = QStringLiteral("timer %1").arg(i);
            // A minute apart, from now to 59,940 s (16 h 39 min) later.
            const QDateTime due = now.addSecs(i * 60);
            r.dueDateComponents = DateComponents{1, due.date().year(), due.date().month(), due.date().day(),
                                                 due.time().hour(), due.time().minute(), due.time().second()};
            r.alarms = std::vector<Alarm>{Alarm{due, std::nullopt}};
            (void)store->saveReminder(r, false);
        }
        (void)store->commit();
    }
};

Environment& environment()
{
    // Built at the first call, which needs the application object in main(), as the constructor
    // runs the event loop.
    static Environment env;
    return env;
}

void BM_FetchIncomplete(benchmark::State& state)
{
    Environment& env = environment();
    for (auto _ : state) {
        // A promise can be fulfilled only once, so each turn has a new one. get() blocks this
        // thread without running its event loop, so the reply has to come without it. A failed
        // fetch counts as 0.
        std::promise<size_t> done;
        env.store->fetchIncompleteReminders({{env.list.identifier}, {}, {}},
                                            [&](auto r) { done.set_value(r ? r->size() : 0); });
        benchmark::DoNotOptimize(done.get_future().get());
    }
}
BENCHMARK(BM_FetchIncomplete)->Unit(benchmark::kMillisecond);

void BM_SaveOneWithCommit(benchmark::State& state)
{
    Environment& env = environment();
    Reminder r;
    r.calendarIdentifier = env.list.identifier;
    r.title = QStringLiteral("saved");
    for (auto _ : state) {
        (void)env.store->saveReminder(r, true);
    }
}
BENCHMARK(BM_SaveOneWithCommit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
