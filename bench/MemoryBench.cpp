// Resident memory of the program itself on a private desktop (Xvfb, openbox, trayer on a
// 1920 × 1080 screen), at rest: after the start, after ten drags with their description
// windows (and, beside the goals, after the first of them), and after the list was opened
// and closed. Goals: the first ≤ 28 MiB, each of the others within 2 MiB of it. One
// iteration: it takes half a minute. QUILLORY_BINARY in the environment measures another
// build of the program (a before and after).
#include "BenchSupport.h"
#include "Desktop.h"
#include "Items.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

// VmRSS of the process, in MiB; 0 when it cannot be read.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void pause(double seconds)
{
    e2e::waitFor([] { return false; }, seconds);
}

} // namespace

static void BM_ResidentMemoryAtRest(benchmark::State& state)
{
    for (auto _ : state) {
        // A home of its own, and the first launch behind it, so the list stays closed.
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config/io.tessaly.Quillory"));
        QDir().mkpath(config);
        QFile defaults(config + QStringLiteral("/defaults.json"));
        if (!defaults.open(QIODevice::WriteOnly) || defaults.write("{\"io.tessaly.Quillory.FirstLaunch\": false}\n") <= 0) {
            state.SkipWithError("cannot write the settings");
            return;
        }
        defaults.close();
        e2e::Desktop desktop;
        desktop.setVariable(QStringLiteral("HOME"), home.path());
        for (const char* name : {"CONFIG", "DATA", "STATE", "CACHE"})
            desktop.setVariable(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(name)),
                                home.filePath(QString::fromLatin1(name).toLower()));
        if (!desktop.start() || !desktop.startTray()) {
            state.SkipWithError(desktop.error().toStdString().c_str());
            return;
        }
        const QString binary = qEnvironmentVariable("QUILLORY_BINARY", QStringLiteral(QUILLORY_BINARY));
        QProcess* program = desktop.launch(binary, {});
        QRect icon;
        e2e::waitFor(
            [&] {
                const auto items = e2e::itemWindows(desktop);
                if (!items.empty())
                    icon = items.front();
                return !items.empty();
            },
            10);
        if (!program || icon.isEmpty()) {
            state.SkipWithError("no icon in the tray");
            return;
        }
        const qint64 pid = program->processId();
        const auto xdotool = [&](const QStringList& args) { desktop.run(QStringLiteral("xdotool"), args); };
        const auto moveTo = [&](QPoint p) {
            xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        };
        const auto clickAt = [&](QPoint p) {
            moveTo(p);
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        };
        const QPoint away(600, 700);
        pause(3);
        const double atStart = residentMiB(pid);
        double afterFirstDrag = 0;

        for (int drag = 0; drag < 10; ++drag) {
            moveTo(icon.center());
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int i = 1; i <= 8; ++i) {
                moveTo(icon.center() + QPoint(-30, 40) * i);
                pause(0.02);
            }
            pause(0.2);
            xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            pause(0.8); // the description window pops in
            clickAt(away); // and goes when it loses the keyboard
            pause(0.8);
            if (drag == 0) {
                // Beside the goals: what the first use loads for good (the text system), so
                // that what the nine further drags add can be told apart from it.
                pause(3);
                afterFirstDrag = residentMiB(pid);
            }
        }
        pause(3);
        const double afterDrags = residentMiB(pid);

        clickAt(icon.center());
        pause(1.5);
        clickAt(away);
        pause(3);
        const double afterList = residentMiB(pid);
        desktop.stop(program); // by its id only while it runs: kill(0) would reach the bench too

        state.counters["startMiB"] = atStart;
        state.counters["after1DragMiB"] = afterFirstDrag;
        state.counters["after10DragsMiB"] = afterDrags;
        state.counters["afterListMiB"] = afterList;
        state.counters["startGoalMet"] = atStart <= 28.0 ? 1 : 0;
        state.counters["restGoalMet"] = afterDrags - atStart <= 2.0 && afterList - atStart <= 2.0 ? 1 : 0;
    }
}
BENCHMARK(BM_ResidentMemoryAtRest)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
