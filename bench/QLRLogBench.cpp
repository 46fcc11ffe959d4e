// QLRLog runs on every mouse event and timer tick: with logging off a call must stay
// far below 100 ns.
#include "BenchSupport.h"
#include "core/DefaultsManager.h"
#include "core/QLRLog.h"
#include "platform/foundation/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Probe {
    void onMouseDragged() { QLR_LOG(QString()); }
};

void BM_QLRLogMacroLoggingOff(benchmark::State& state)
{
    Probe probe;
    for (auto _ : state)
        probe.onMouseDragged();
}
BENCHMARK(BM_QLRLogMacroLoggingOff);

void BM_QLRLogCallLoggingOff(benchmark::State& state)
{
    const std::optional<QString> none;
    for (auto _ : state)
        quillory::QLRLog::log(none, none, __LINE__, none);
}
BENCHMARK(BM_QLRLogCallLoggingOff);

void BM_QLRLogLoggingOffFourThreads(benchmark::State& state)
{
    Probe probe;
    for (auto _ : state)
        probe.onMouseDragged();
}
BENCHMARK(BM_QLRLogLoggingOffFourThreads)->Threads(4);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillory-bench-XXXXXX"));
    ::setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    // Present and false, as for a user who switched it off; absent is the same lookup.
    platform::foundation::Defaults::standard().setBool(quillory::DefaultsManager::enableLogging(), false);
    return bench::runBenchmarks(argc, argv);
}
