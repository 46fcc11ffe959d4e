// The reminders store as the program uses it, on the system clock and the main loop:
// 1,000 reminders from a new store to the list on main; an outside write to the change
// notification (median and worst of 20); a switch of 1,000 timers each way.
#include "BenchSupport.h"
#include "model/CoreDataDataModel.h"
#include "model/DataModelManager.h"
#include "model/RemindersDataModel.h"
#include "model/RemindersManagerDelegate.h"
#include "model/StoreNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reminders/EventStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

using namespace quillory;
using namespace platform::reminders;

namespace {

// Measures the reminders path on real files: stores made by makeStore() all work on the one
// calendars folder below XDG_DATA_HOME, and spinUntil() turns the main loop until the awaited
// callback or state has come. The first two benchmarks share the folder that writeList() fills
// once. The third removes that folder and fills the program's own store instead, so it has to stay
// registered last: writeList() would not write the files a second time.
constexpr int kCount = 1000;

void spinUntil(const std::function<bool()>& done)
{
    // Sleeps until the next event (or a tick) rather than spinning beside the store's worker.
    QTimer tick;
    // Some conditions only watch elapsed time, for which no event arrives; without the tick,
    // WaitForMoreEvents could sleep on past them. A condition that turns true without an event is
    // noticed about 5 ms late at worst. There is no time limit: the loop lasts until done() holds.
    tick.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Read from the environment at each call, so the variable must be set before the first use and
// stay the same. Unset, it would give /calendars at the top of the file system, and
// BM_SwitchEachWay deletes this folder.
QString root() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/calendars"); }

// Each call gives the caller a store of its own over the same folder, so a new store finds the
// files that are already there.
std::unique_ptr<EventStore> makeStore()
{
    EventStore::Options o;
    o.sources.push_back({Source{"local", "Local", Source::Type::Local}, root()});
    return std::make_unique<EventStore>(std::move(o));
}

// A folder of 1,000 reminders in the list "Quillory", written as another program would.
void writeList()
{
    // The library calls a benchmark function once per repetition, 20 times for the outside write;
    // the flag keeps the files from being written again each time.
    static bool written = false;
    if (written)
        return;
    written = true;
    const QString folder = root() + QStringLiteral("/quillory");
    QDir().mkpath(folder);
    QFile name(folder + QStringLiteral("/displayname"));
    name.open(QIODevice::WriteOnly);
    name.write("Quillory");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kCount; ++i) {
        QFile f(folder + QStringLiteral("/t%1@bench.ics").arg(i));
        f.open(QIODevice::WriteOnly);
        // One due date a minute: timer 0 in 10 minutes, timer 999 in 600 + 59,940 s, or 16 h 49
        // min. The quoted Z is a literal letter and is right only because now is in UTC.
        const QByteArray due = now.addSecs(600 + i * 60).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
        // iCalendar lines end in CRLF. The alarm's absolute trigger is the same moment as DUE.
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:t" + QByteArray::number(i)
                + "@bench\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:timer " + QByteArray::number(i) + "\r\nDTSTART:"
                + now.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() + "\r\nDUE:" + due
                + "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER;VALUE=DATE-TIME:" + due
                + "\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    }
}

// Counts the answers for the waits below. A refused permission is not counted, so a wait for
// granted goes on until permission is given.
struct Fetched : RemindersManagerDelegate {
    int fetched = 0, granted = 0;
    void remindersManagerDidFetchReminders(RemindersManager&) override { ++fetched; }
    void remindersManagerDidNotGetPermission(RemindersManager&) override {}
    void remindersManagerDidGetPermission(RemindersManager&) override { ++granted; }
};

void BM_NewStoreToListOnMain(benchmark::State& state)
{
    writeList();
    for (auto _ : state) {
        // Declared before the manager, so the delegate is destroyed after it. Both go at the end
        // of the turn, inside the measured time.
        Fetched delegate;
        RemindersManager manager(makeStore());
        manager.setDelegate(&delegate);
        manager.requestEventStorePermission();
        spinUntil([&] { return delegate.granted == 1; });
        // Asked for only once permission is there; the second wait then ends with the list
        // delivered to the delegate.
        manager.reloadReminders();
        spinUntil([&] { return delegate.fetched == 1; });
        if (manager.remindersArray().size() != size_t(kCount))
            state.SkipWithError("not every reminder was read");
    }
}
BENCHMARK(BM_NewStoreToListOnMain)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OutsideWriteToChangeNotification(benchmark::State& state)
{
    writeList();
    RemindersDataModel model(makeStore());
    // The manager serves as delegate of the model made above; its own factory for a reminders
    // model therefore has nothing to make.
    DataModelManager manager([] { return std::make_unique<CoreDataDataModel>(); }, [&] { return nullptr; });
    model.setDelegate(&manager);
    int posts = 0;
    auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        StoreNotifications::dataModelDidFetchReminders, &manager, [&](const auto&) { ++posts; });
    spinUntil([&] { return model.remindersManager().eventStore().hasAccess(); });
    QElapsedTimer watching;
    watching.start();
    spinUntil([&] { return watching.elapsed() > 100; }); // the watcher starts on main
    model.sortTimers();
    spinUntil([&] { return model.numberOfTimers() == kCount; });
    QElapsedTimer settle;
    settle.start();
    // Lets notifications from the first load arrive before the round takes its count; a late one
    // would otherwise end the wait too early.
    spinUntil([&] { return settle.elapsed() > 300; });
    int round = 0;
    for (auto _ : state) {
        const int before = posts;
        QFile f(root() + QStringLiteral("/quillory/t0@bench.ics"));
        f.open(QIODevice::ReadOnly);
        QByteArray text = f.readAll();
        f.close();
        // Adds one x per round, so the content differs from the last: "timer 0" becomes "xtimer
        // 0", then "xxtimer 0".
        text.replace(QByteArray("SUMMARY:"), QByteArray("SUMMARY:x"));
        // Started after the old text was read and changed, so the time covers the write and the
        // way to the notification, not the preparation.
        QElapsedTimer t;
        t.start();
        QFile out(root() + QStringLiteral("/quillory/t0@bench.ics"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text);
        // Closing flushes QFile's buffer; the whole text has to be in the file before the wait
        // begins.
        out.close();
        spinUntil([&] { return posts > before; });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        ++round;
    }
}
// One write per repetition makes each of the 20 samples a single notification, so the maximum is a
// real worst case and not the worst of averages. Each repetition also builds its store and model
// anew, outside the manual time.
BENCHMARK(BM_OutsideWriteToChangeNotification)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_SwitchEachWay(benchmark::State& state)
{
    const int count = int(state.range(0));
    // Clears what an earlier run left, here and in the calendars folder, before the manager opens
    // its store. With the 100 timers of the first run still there, the second would hold 1,100 and
    // fail the count check.
    QFile::remove(root() + "/../io.tessaly.Quillory/Quillory.storedata");
    QDir(root()).removeRecursively();
    RemindersDataModel* reminders = nullptr;
    DataModelManager manager([] { return std::make_unique<CoreDataDataModel>(); },
                             [&] {
                                 // The manager owns the model; the raw pointer is kept only to
                                 // recognise it by address in the wait below.
                                 auto made = std::make_unique<RemindersDataModel>(makeStore());
                                 reminders = made.get();
                                 return made;
                             });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i)
        manager.addTimer(QString(), false, now, now.addSecs(600 + i));
    manager.save();
    if (manager.numberOfTimers() != count) {
        // The range loop that follows runs no turn once the error is set.
        state.SkipWithError(("the own store holds " + std::to_string(manager.numberOfTimers())).c_str());
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        manager.setModelStorage(ModelStorage::Reminders);
        // The count alone would hold at once, as the own store already has as many timers. The
        // address shows that the reminders model has taken over.
        spinUntil([&] { return &manager.dataModel() == reminders && manager.numberOfTimers() == count; });
        const double toReminders = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        manager.setModelStorage(ModelStorage::LocalCoreData);
        spinUntil([&] { return manager.numberOfTimers() == count; });
        const double toOwn = double(t.nsecsElapsed()) / 1e9;
        state.counters["to_reminders_ms"] = toReminders * 1000;
        state.counters["to_own_store_ms"] = toOwn * 1000;
        // The reported time is the sum of both ways; the two counters give each way in
        // milliseconds.
        state.SetIterationTime(toReminders + toOwn);
    }
}
BENCHMARK(BM_SwitchEachWay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(100)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    // A named object, so that it lives until the last benchmark has run.
    const bench::HeadlessProgram program(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
