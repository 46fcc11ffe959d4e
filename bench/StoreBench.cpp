// The local store with 10,000 timers: open, save, add one; and the notification
// schedule with 10,000 pending notifications.
#include "BenchSupport.h"
#include "model/CoreDataDataModel.h"
#include "model/ManagedObjectContextHelper.h"
#include "model/Timer.h"
#include "platform/data/XmlStore.h"
#include "platform/foundation/Clock.h"
#include "platform/usernotifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillory;
using platform::foundation::ManualClock;
using platform::foundation::ScopedClock;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationCenter;

namespace {

// Runs the store's models, its XML format and the notification centre against one shared
// Environment: a temporary data folder, a manual clock and a store file of generated timers.
// Opening, saving and adding go through CoreDataDataModel and that file, while serialising and
// parsing use the same rows kept in memory. The schedule benchmark makes a centre of its own and
// shares only the clock and the folder. Time moves only with the manual clock, so due dates stay
// put during a run.
constexpr int kTimers = 10000;

// Members are destroyed in reverse order: the centre goes before the clock, and the folder last.
// The destructor first takes the centre out of its place as default, while it still exists.
struct Environment {
    QTemporaryDir dir;
    ManualClock clock;
    ScopedClock scope{clock};
    std::unique_ptr<UserNotificationCenter> center;

    Environment()
    {
        // Has to come before any model is made, as the models are built without a path.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        UserNotificationCenter::Options options; // the schedule file is measured on its own below
        center = std::make_unique<UserNotificationCenter>(std::move(options));
        UserNotificationCenter::setDefaultCenter(center.get());
        writeStore();
    }
    ~Environment() { UserNotificationCenter::setDefaultCenter(nullptr); }

    // Must name the file that CoreDataDataModel opens below XDG_DATA_HOME, or the models would not
    // see the rows written here.
    QString storePath() const { return dir.filePath(QStringLiteral("data/io.tessaly.Quillory/Quillory.storedata")); }

    void writeStore()
    {
        QDir().mkpath(QFileInfo(storePath()).path());
        const auto model = quilloryObjectModel();
        const auto* entity = model->entity(Timer::entityName());
        std::vector<platform::data::StoredObject> rows;
        rows.reserve(kTimers);
        for (int i = 0; i < kTimers; ++i) {
            const QDateTime start = clock.now().addSecs(-i);
            // Scatters the due dates without repeats from 50,000 s ago to just under 150,000 s
            // ahead, so sorting has work to do. Timer 1 gets 7,919 - 50,000 = -42,081 s and is
            // past; timer 7 gets 55,433 - 50,000 = 5,433 s and is still to come. The largest
            // product, about 79 million, fits an int.
            const QDateTime due = clock.now().addSecs((i * 7919) % 200000 - 50000);
            // The & and the angle brackets make the XML writer escape characters in each row.
            const UserNotification n = ManagedObjectContextHelper::makeNotification(
                QStringLiteral("Timer number %1 & a <longer> description").arg(i), QStringLiteral("1 hours 30 minutes timer"), due);
            // The values go by position: start, description, notification. The loop below reads
            // the notification back as values[2].
            rows.push_back({entity, {start, QStringLiteral("Timer number %1 & a <longer> description").arg(i), QVariant::fromValue(n)}, {}});
        }
        (void)platform::data::XmlStore::write(storePath(), *model, rows);
        // The schedule holds what the store's upcoming timers announce, as after a run.
        std::vector<UserNotification> upcoming;
        for (const auto& row : rows) {
            const auto n = row.values[2].value<UserNotification>();
            // Due dates already past are left out: timer 1 is dropped, timer 7 kept.
            if (n.deliveryDate && *n.deliveryDate > clock.now())
                upcoming.push_back(n);
        }
        center->setScheduledNotifications(upcoming);
        // Moved only after the file and the schedule were made from them; BM_Serialize and
        // BM_Parse need the rows later.
        this->rows = std::move(rows);
    }
    std::vector<platform::data::StoredObject> rows;
};

Environment& environment()
{
    static Environment env;
    return env;
}

void BM_OpenStore(benchmark::State& state)
{
    // Called ahead of the loop, so building the 10,000 timers is not measured.
    Environment& env = environment();
    for (auto _ : state) {
        auto model = std::make_unique<CoreDataDataModel>();
        benchmark::DoNotOptimize(model->numberOfTimers()); // read, fetched and sorted
        // Leaves the release of the model out of the time.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["timers"] = kTimers;
    (void)env;
}

void BM_SaveStore(benchmark::State& state)
{
    environment();
    CoreDataDataModel model;
    auto& context = model.coreDataManager().managedObjectContext();
    auto timer = std::dynamic_pointer_cast<Timer>(model.arrayController()->objectAtArrangedObjectIndex(0));
    int i = 0;
    for (auto _ : state) {
        // Each turn sets another text than the turn before, so the context has a change to save.
        timer->setTimer_description(QString::number(++i));
        saveContext(context);
    }
    // The size after the last save stands for all of them; only one description differs in length.
    state.SetBytesProcessed(state.iterations() * QFileInfo(environment().storePath()).size());
}

void BM_AddOneTimer(benchmark::State& state)
{
    Environment& env = environment();
    CoreDataDataModel model;
    for (auto _ : state) {
        model.addTimer(QStringLiteral("one more"), env.clock.now(), env.clock.now().addSecs(600)); // insert, sort, save
        // Takes a timer out again and runs the posted work untimed, so each turn adds to a list of
        // the same length.
        state.PauseTiming();
        model.deleteNewestTimer();
        env.clock.runPosted();
        state.ResumeTiming();
    }
}

void BM_ScheduleWith10000Pending(benchmark::State& state)
{
    Environment& env = environment();
    UserNotificationCenter::Options options;
    options.statePath = env.dir.filePath(QStringLiteral("state/notifications.json"));
    // Taken before the new centre exists, so that armed_timers counts what this centre arms and
    // not what the shared one already has on the clock.
    const std::size_t tasksBefore = env.clock.pendingTaskCount();
    UserNotificationCenter center(std::move(options));
    std::vector<UserNotification> pending;
    for (int i = 0; i < kTimers; ++i)
        pending.push_back(ManagedObjectContextHelper::makeNotification(QStringLiteral("t%1").arg(i), QStringLiteral("x"),
                                                                       env.clock.now().addSecs(60 + i)));
    center.setScheduledNotifications(pending);
    // Writes the initial 10,000 now, or the first timed flush would have to.
    center.flush();
    int i = 0;
    for (auto _ : state) {
        // A copy: pending keeps its dates, and after 10,000 turns the same requests come round
        // again.
        UserNotification n = pending[static_cast<std::size_t>(i++ % kTimers)];
        n.deliveryDate = n.deliveryDate->addSecs(1);
        center.scheduleNotification(n);
        if (state.range(0))
            center.flush(); // the state file written, as at the end of the turn
    }
    state.counters["armed_timers"] = static_cast<double>(env.clock.pendingTaskCount() - tasksBefore);
    state.counters["pending"] = static_cast<double>(center.scheduledCount());
}

void BM_Serialize(benchmark::State& state)
{
    Environment& env = environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::data::XmlStore::serialize(*quilloryObjectModel(), env.rows));
}

void BM_Parse(benchmark::State& state)
{
    Environment& env = environment();
    // Serialised once before the loop, so only parsing is timed; its length gives the bytes per
    // second.
    const QByteArray data = platform::data::XmlStore::serialize(*quilloryObjectModel(), env.rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::data::XmlStore::parse(data, *quilloryObjectModel()).ok());
    state.SetBytesProcessed(state.iterations() * data.size());
}

} // namespace

// Benchmarks run in the order of registration: BM_OpenStore reads the file as it was written,
// before BM_SaveStore and BM_AddOneTimer change it.
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOneTimer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduleWith10000Pending)->Arg(0)->Arg(1)->ArgName("write_state")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
