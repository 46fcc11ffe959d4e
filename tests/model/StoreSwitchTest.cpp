/*
 * Moves timers between the program's own store and a store of reminder lists, both on real
 * temporary folders, and checks what each holds afterwards. The manager gets one factory per kind
 * of store, and the reminders factory also notes a plain pointer to the model it made, so that a
 * test can wait for that model's worker. A switch finishes through work on the worker and on the
 * main thread, which is why tests settle before they read counts or files. Two tests make file
 * writes fail to see that nothing of the user's is lost.
 */
#include "model/DataModelManager.h"
#include "model/ReminderDates.h"
#include "model/RemindersDataModel.h"

#include "ModelFixture.h"
#include "RefusingWrites.h"
#include "platform/foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>

using namespace quillory;
using namespace platform::reminders;
namespace foundation = platform::foundation;

namespace {

using modeltest::RefusingWrites;

// Installs a FileWrites for the length of a scope. It keeps the one it replaced and puts that back
// at the end, so scopes can nest; it owns neither.
struct ScopedWrites {
    explicit ScopedWrites(foundation::FileWrites* w) : previous(foundation::setFileWrites(w)) {}
    ~ScopedWrites() { foundation::setFileWrites(previous); }
    foundation::FileWrites* previous;
};

// The program's own store and a reminders store over real folders.
class StoreSwitchTest : public modeltest::ModelTest {
protected:
    QString root() const { return m_lists.path() + "/calendars"; }

    std::unique_ptr<RemindersDataModel> makeReminders()
    {
        EventStore::Options o;
        o.sources.push_back({Source{"local", "Local", Source::Type::Local}, root()});
        auto made = std::make_unique<RemindersDataModel>(std::make_unique<EventStore>(std::move(o)));
        // The pointer is taken before ownership passes to the caller, and is good for as long as
        // the caller keeps the model alive.
        lastReminders = made.get();
        return made;
    }
    std::unique_ptr<DataModelManager> makeManager()
    {
        // The second factory captures the fixture, so a manager must not outlive it.
        return std::make_unique<DataModelManager>([] { return std::make_unique<CoreDataDataModel>(); },
                                                  [this] { return makeReminders(); });
    }
    // The reminders store's worker, then main, a few rounds over for chained work.
    // `done` ends it early: a store being left is released once its copy has finished, so its
    // worker must not be asked again after that.
    void settle(RemindersDataModel& store, const std::function<bool()>& done = {})
    {
        // `done` is looked at before a round begins, so a true answer keeps the store from being
        // touched at all. The promise declared inside the loop hides the parameter of the same
        // name; the loop condition still means the parameter.
        for (int i = 0; i < 4 && !(done && done()); ++i) {
            std::promise<void> done;
            store.remindersManager().eventStore().barrier([&] { done.set_value(); });
            done.get_future().wait();
            clock.runPosted();
        }
    }
    // A file that cannot be opened or parsed counts as not completed. With no lists or no files
    // the answer is true, so it says something only together with a check that the timers were
    // copied.
    bool allCompleted() const
    {
        const QStringList lists = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& list : lists) {
            for (const QString& name : files(root() + "/" + list)) {
                QFile f(root() + "/" + list + "/" + name);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                const auto item = ics::parse(f.readAll());
                if (!item || !item->completed)
                    return false;
            }
        }
        return true;
    }
    QStringList files(const QString& folder) const { return QDir(folder).entryList({"*.ics"}, QDir::Files); }

    QTemporaryDir m_lists;
    RemindersDataModel* lastReminders = nullptr;
};

} // namespace

TEST_F(StoreSwitchTest, TimersGoIntoTheListsAndComeBackWithTheirDates)
{
    auto manager = makeManager();
    const QDateTime now = clock.now();
    manager->addTimer("tea", now, now.addSecs(600));
    // The empty title and the start 60 seconds in the past show that neither is filled in or reset
    // to the present on the way.
    manager->addTimer("", now.addSecs(-60), now.addSecs(3600));
    clock.runPosted();

    manager->setModelStorage(ModelStorage::Reminders);
    settle(*lastReminders);
    ASSERT_EQ(&manager->dataModel(), lastReminders);
    ASSERT_EQ(manager->numberOfTimers(), 2);
    EXPECT_EQ(manager->timer(0), (TimerValues{"tea", now, now.addSecs(600)}));
    EXPECT_EQ(manager->timer(1), (TimerValues{"", now.addSecs(-60), now.addSecs(3600)}));
    // A new model on the own store reads what is left there, independently of the manager.
    EXPECT_EQ(CoreDataDataModel().numberOfTimers(), 0) << "the own store is emptied";

    RemindersDataModel* left = lastReminders;
    manager->setModelStorage(ModelStorage::LocalCoreData);
    // Once both timers are back and the reminders are marked completed, `left` may be released, so
    // the condition ends the rounds before another barrier goes to it.
    settle(*left, [&] { return manager->numberOfTimers() == 2 && allCompleted(); });
    ASSERT_EQ(manager->numberOfTimers(), 2);
    EXPECT_EQ(manager->timer(0), (TimerValues{"tea", now, now.addSecs(600)}));
    EXPECT_EQ(manager->timer(1).dueDate, now.addSecs(3600));
    // The reminders are completed, not deleted: other programs still see them as done.
    QStringList lists = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(lists.size(), 1);
    for (const QString& name : files(root() + "/" + lists[0])) {
        QFile f(root() + "/" + lists[0] + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ics::parse(f.readAll())->completed) << name.toStdString();
    }
}

TEST_F(StoreSwitchTest, ACopyWhoseRemindersCouldNotBeWrittenLeavesTheOwnStoreWhole)
{
    auto manager = makeManager();
    // Three timers named 1, 2 and 3, due after 600, 1200 and 1800 seconds.
    for (int i = 1; i <= 3; ++i)
        manager->addTimer(QString::number(i), clock.now(), clock.now().addSecs(600 * i));
    clock.runPosted();
    {
        RefusingWrites disk("BEGIN:VTODO");
        // Declared after `disk` and therefore destroyed before it, so the earlier writes are back
        // in place when `disk` goes away.
        ScopedWrites scope(&disk);
        manager->setModelStorage(ModelStorage::Reminders);
        settle(*lastReminders);
        ASSERT_EQ(&manager->dataModel(), lastReminders);
    }
    // Three timers failed, yet the user gets a single message.
    EXPECT_EQ(output.filter("Not every timer could be copied").size(), 1);
    // The manager is released and its posted work run first, so the count below comes from the
    // store on disk.
    manager.reset();
    clock.runPosted();
    EXPECT_EQ(CoreDataDataModel().numberOfTimers(), 3);
}

TEST_F(StoreSwitchTest, AListThatCannotBeMadeLeavesTheUsersOwnListAlone)
{
    // The user's list, the default one for new reminders, with an overdue reminder.
    ASSERT_TRUE(QDir().mkpath(root() + "/home"));
    {
        QFile name(root() + "/home/displayname");
        ASSERT_TRUE(name.open(QIODevice::WriteOnly));
        name.write("Home");
    }
    // The reminder is written straight to the folder, as another program would do it. Its due date
    // is two days back, which makes it overdue.
    Reminder mine;
    mine.uid = "mine@example.org";
    mine.title = "Call the bank";
    setReminderDueDate(mine, clock.now().addSecs(-2 * 86400));
    const QByteArray text = ics::serialize(mine, clock.now());
    {
        QFile f(root() + "/home/mine@example.org.ics");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The refusal has to be in place before the store is made, since the store tries to create its
    // own list while it settles.
    RefusingWrites disk("Quillory");
    ScopedWrites scope(&disk);
    auto store = makeReminders();
    settle(*store);
    store->sortTimers();
    settle(*store);
    EXPECT_EQ(output.filter("Couldn't create Reminder list \"Quillory\". Storing reminders in default list").size(), 1);
    EXPECT_EQ(store->numberOfTimers(), 0);
    // Removing all, removing overdue and adding could each touch the default list if the store
    // took it for its own.
    store->removeAllTimers();
    store->removeOverdueTimers(57600);
    store->addTimer("new", clock.now(), clock.now().addSecs(60));
    settle(*store);

    QFile f(root() + "/home/mine@example.org.ics");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    // The folder still holds one file, so the timer added above was not written into the user's
    // list either.
    EXPECT_EQ(files(root() + "/home"), QStringList{"mine@example.org.ics"});
}
