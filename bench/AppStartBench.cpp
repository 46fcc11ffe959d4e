// From nothing to the status item docked: the central controller's whole construction
// (defaults, status item and views, store opened and read, list, notification
// handler, gesture coordinator with its drag panel), with an empty store and with
// 10,000 timers. Headless: the tray is a fake, windows are offscreen.
#include "BenchSupport.h"
#include "app/AppController.h"
#include "model/CoreDataDataModel.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/StatusBar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/io.tessaly.Quillory/Quillory.storedata");
}

void fillStore(int timers)
{
    QFile::remove(storePath());
    if (timers == 0)
        return;
    quillory::CoreDataDataModel store;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < timers; ++i)
        store.addTimer(QStringLiteral("timer %1").arg(i), false, now, now.addSecs(600 + i * 7));
    store.save();
}

void BM_StartToIconDocked(benchmark::State& state)
{
    fillStore(int(state.range(0)));
    for (auto _ : state) {
        platform::ui::StatusBar bar(std::make_unique<platform::x11::FakeSystemTray>());
        quillory::AppController::Environment environment;
        environment.statusBar = &bar;
        auto app = std::make_unique<quillory::AppController>(std::move(environment));
        benchmark::DoNotOptimize(app.get());
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToIconDocked)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const bench::HeadlessProgram program(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
