// How often the real program wakes at rest: its threads' voluntary context switches over
// 60 s on a private X desktop (Xvfb, openbox, trayer), with the countdown on and one timer
// two hours away, with it off, and with an empty store. One wake-up a second is the goal
// with the countdown on; none otherwise.
#include "BenchSupport.h"
#include "model/CoreDataDataModel.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <csignal>

namespace {

// Adds up the kernel's count for the whole process by walking its threads, since each directory
// under /proc/<pid>/task holds the status of one thread. A process that has gone lists no threads
// and gives 0.
qint64 voluntarySwitches(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        // A thread can end between the listing and this open; it is then left out of the sum.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // The test is on the start of the line, so "nonvoluntary_ctxt_switches:" does not match.
        // The prefix is 24 characters long, so mid(24) leaves the tab and the number:
        // "voluntary_ctxt_switches:\t57" adds 57.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
    }
    return total;
}

// Prepares a private home, starts a desktop and the program in it, then takes the difference of
// two readings 60 s apart. The home is declared first and so outlives the process objects that use
// it.
void wakeUps(benchmark::State& state, bool countdown, bool withTimer)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each folder is set twice: in `env` for the child processes, and in this process so that the
    // store filled below resolves to the same place the program will read. HOME is the temporary
    // folder itself, the others are folders under it.
    for (const auto& [name, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/config"}, {"XDG_DATA_HOME", "/data"},
                                    {"XDG_STATE_HOME", "/state"}, {"XDG_CACHE_HOME", "/cache"}}) {
        env.insert(QString::fromLatin1(name), home.path() + QString::fromLatin1(sub));
        qputenv(name, (home.path() + QString::fromLatin1(sub)).toUtf8());
    }
    // main() may have set this to offscreen and `env` is a copy of that environment; left in, the
    // program would not open on the X server started below.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (withTimer) {
        platform::usernotifications::UserNotificationCenter center({});
        // Stands in as the default centre while the store is in use. The inner block destroys the
        // store before the default is cleared and the centre itself goes.
        platform::usernotifications::UserNotificationCenter::setDefaultCenter(&center);
        {
            quillory::CoreDataDataModel store;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // 7200 s is far longer than the settling time plus the 60 s measured, so the timer
            // does not fall due during the run.
            store.addTimer(QStringLiteral("two hours"), now, now.addSecs(7200));
        }
        platform::usernotifications::UserNotificationCenter::setDefaultCenter(nullptr);
    }
    // Opening a QFile for writing does not create missing folders, so the path has to exist first.
    QDir().mkpath(home.path() + QStringLiteral("/config/io.tessaly.Quillory"));
    QFile defaults(home.path() + QStringLiteral("/config/io.tessaly.Quillory/defaults.json"));
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write(QByteArrayLiteral("{\"io.tessaly.Quillory.FirstLaunch\": false, "
                                         "\"io.tessaly.Quillory.ShowCountdownInMenuBar\": ")
                       + (countdown ? "true" : "false") + "}\n");
    // Closing flushes the text to disk, which must happen before the program starts and reads its
    // defaults.
    defaults.close();

    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so a run does not collide with a desktop already in use.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    // The number arrives once the server is ready for clients, so this wait also serves as the
    // readiness check. Without it there is nothing to measure on, and the run ends before any
    // other process is started.
    if (!xvfb.waitForReadyRead(10000)) {
        state.SkipWithError("no Xvfb");
        return;
    }
    // Output of "7\n" becomes ":7". This has to come before setProcessEnvironment, which takes a
    // copy of `env`.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed()));
    QProcess openbox, trayer, program;
    for (QProcess* p : {&openbox, &trayer, &program})
        p->setProcessEnvironment(env);
    // Window manager first, then the tray, then the program, with a pause after each of the first
    // two so that the tray is up when the program looks for it.
    openbox.start(QStringLiteral("openbox"), {});
    QThread::msleep(500);
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("22")});
    QThread::msleep(700);
    program.start(QStringLiteral(QUILLORY_BINARY), {});
    program.waitForStarted(5000);
    QThread::sleep(5); // started, docked and settled

    const double seconds = 60;
    qint64 wakes = 0;
    // The counters run from each thread's start, so only the difference between two readings
    // leaves out the wake-ups of starting and docking.
    for (auto _ : state) {
        const qint64 before = voluntarySwitches(program.processId());
        QThread::msleep(qint64(seconds * 1000));
        wakes = voluntarySwitches(program.processId()) - before;
    }
    state.counters["wakeUpsIn60s"] = benchmark::Counter(double(wakes));
    // Only while it runs: an ended program has no id, and kill(0) would reach the bench too.
    if (program.state() == QProcess::Running) {
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(5000);
    }
    // The X clients are ended before the server they are connected to, each with up to 3 s to
    // leave.
    for (QProcess* p : {&trayer, &openbox, &xvfb}) {
        p->terminate();
        p->waitForFinished(3000);
    }
}

void BM_WakeUpsCountdownOn(benchmark::State& state) { wakeUps(state, true, true); }
void BM_WakeUpsCountdownOff(benchmark::State& state) { wakeUps(state, false, true); }
void BM_WakeUpsCountdownOnEmptyStore(benchmark::State& state) { wakeUps(state, true, false); }
// One iteration already sleeps for the full 60 s, so the count is fixed at 1 and the library does
// not look for a number of its own.
BENCHMARK(BM_WakeUpsCountdownOn)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WakeUpsCountdownOff)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WakeUpsCountdownOnEmptyStore)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
