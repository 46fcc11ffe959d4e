// Defaults reads run on every mouse event (ScreenshotMode) and log call (enableLogging).
#include "BenchSupport.h"
#include "platform/foundation/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using platform::foundation::Defaults;

// Set in main() before the benchmarks run and pointing at a local there, so it is valid only while
// main() is running.
Defaults* g_defaults = nullptr;
const QString kFlag = QStringLiteral("io.tessaly.Quillory.ScreenshotMode");
const QString kText = QStringLiteral("io.tessaly.Quillory.ModelStorageType");

void BM_BoolRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_defaults->boolForKey(kFlag));
}
// The run with four threads has them all read the same Defaults object, which shows what sharing
// it costs against a single reader.
BENCHMARK(BM_BoolRead)->Threads(1)->Threads(4);

// A key text built anew on every call misses the per-thread answers.
void BM_BoolReadFreshKeyText(benchmark::State& state)
{
    for (auto _ : state) {
        const QString key = QStringLiteral("io.tessaly.Quillory.") + QStringLiteral("ScreenshotMode");
        benchmark::DoNotOptimize(g_defaults->boolForKey(key));
    }
}
BENCHMARK(BM_BoolReadFreshKeyText);

// Nothing sets this key; main() only registers a default for it, so this times a read answered by
// the registered value.
void BM_StringRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_defaults->stringForKey(kText));
}
BENCHMARK(BM_StringRead);

void BM_Write(benchmark::State& state)
{
    bool value = false;
    // The value flips before each write, so none repeats the one before. main() stores false, the
    // first write is true, and the 50th is false again, which leaves the flag as it was found.
    for (auto _ : state)
        g_defaults->setBool(kFlag, value = !value);
}
BENCHMARK(BM_Write)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quillory-bench-XXXXXX"));
    // Declared after the folder and so destroyed before it: the file's directory exists for as
    // long as the object does.
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.registerDefaults({{kText, QStringLiteral("LocalCoreData")}});
    defaults.setBool(kFlag, false);
    g_defaults = &defaults;
    return bench::runBenchmarks(argc, argv);
}
