/*
 * Drives RemindersDataModel from the outside and checks what its users get: notifications about
 * access, timers by position, and delegate calls. A change goes down to the EventStore, whose
 * change report starts a new fetch, and the model's count and positions follow from that fetch.
 * Tests therefore call settle() between a change and its check. The last test builds the model
 * with no store handed in, so that it sets itself up from configuration files.
 */
#include "model/RemindersDataModel.h"
#include "model/StoreNotifications.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "support/ManualClockFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <future>

using namespace quillory;
using namespace platform::reminders;
namespace foundation = platform::foundation;

namespace {

// Answers no without an error, for the case of a plain refusal.
class Refusing final : public AccessAuthority {
public:
    Answer decide() override { return {false, std::nullopt}; }
};

// Counts the change calls, so that a test can tell whether a fetch was passed on.
struct CountingDelegate : DataModelDelegate {
    std::atomic<int> changes{0};
    void dataModelDidChange(DataModelProtocol&) override { ++changes; }
};

class RemindersDataModelTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        // Printed lines are dropped, as nothing here checks them.
        m_prevOut = foundation::StandardOutput::setSink([](const QString&) {});
        auto& center = foundation::NotificationCenter::defaultCenter();
        // Observed before a model exists, because creating the model already asks for access. The
        // null object accepts any sender, as there is no sender to name yet.
        m_granted = center.addObserver(StoreNotifications::remindersPermissionUserDidAuthorize, nullptr,
                                       [this](const foundation::Notification&) { ++granted; });
        m_refused = center.addObserver(StoreNotifications::remindersPermissionNotAuthorized, nullptr,
                                       [this](const foundation::Notification&) { ++refused; });
    }
    void TearDown() override
    {
        // The delegate is declared after the model and so would be destroyed before it. Resetting
        // here ends the model while its delegate and the counters are still alive.
        model.reset();
        foundation::StandardOutput::setSink(m_prevOut);
    }
    // Replaces the model of an earlier call. With refuse unset the store's default authority
    // answers, and that grants access.
    void make(bool refuse = false)
    {
        EventStore::Options o;
        o.sources.push_back({Source{"local", "Local", Source::Type::Local}, m_dir.path() + "/local"});
        if (refuse)
            o.authority = std::make_unique<Refusing>();
        model = std::make_unique<RemindersDataModel>(std::make_unique<EventStore>(std::move(o)));
        model->setDelegate(&delegate);
    }
    // Worker, then main (change reports), then the fetch they start.
    void settle()
    {
        // A single round would end before the fetch that a change report starts, and the model
        // would still show the old timers.
        for (int i = 0; i < 3; ++i) {
            std::promise<void> done;
            // The barrier runs after the work already queued on the worker; the promise lives in
            // this frame until the wait returns.
            model->remindersManager().eventStore().barrier([&] { done.set_value(); });
            done.get_future().wait();
            clock.runPosted();
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RemindersDataModel> model;
    CountingDelegate delegate;
    std::atomic<int> granted{0}, refused{0};

private:
    // Kept as members so that both observers last as long as the test.
    foundation::ObserverToken m_granted, m_refused;
    foundation::StandardOutput::Sink m_prevOut;
};

} // namespace

TEST_F(RemindersDataModelTest, CreationAsksAndTheAnswerBecomesANotification)
{
    for (bool refuse : {false, true}) {
        // The counts belong to the fixture and would otherwise carry over from the first model to
        // the second.
        granted = refused = 0;
        make(refuse);
        // These three run before settle(), so the answer has not been handled yet. The getters
        // must cope with that: no timers, an empty title with both dates at now, and no array
        // controller.
        EXPECT_EQ(model->numberOfTimers(), 0);
        EXPECT_EQ(model->timer(0), (TimerValues{QString(), clock.now(), clock.now()})); // no valid position yet
        EXPECT_EQ(model->arrayController(), nullptr);
        settle();
        EXPECT_EQ(granted, refuse ? 0 : 1);
        EXPECT_EQ(refused, refuse ? 1 : 0);
    }
}

TEST_F(RemindersDataModelTest, TimersGoThroughTheStoreAndComeBackByTheChangeRoad)
{
    make();
    settle();
    // Needed just as an argument; the rows come from the model's data source.
    platform::ui::TableView table;
    EXPECT_EQ(model->tableViewDataSource().numberOfRowsInTableView(table), 0);
    const QDateTime now = clock.now();
    model->addTimer("later", false, now, now.addSecs(600)); // a batch: written at save()
    settle();
    // Even after settling, the uncommitted timer is not visible, as no change has been reported
    // for it.
    EXPECT_EQ(model->numberOfTimers(), 0);
    model->save();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 1);
    // Added after the first but due sooner, so it takes position 0 and pushes "later" to 1.
    model->addTimer("", now, now.addSecs(60));
    // Already 60 s overdue, so it is sorted behind the two running ones, at position 2.
    model->addTimer("late", now.addSecs(-600), now.addSecs(-60));
    settle();
    EXPECT_GE(delegate.changes, 1);
    ASSERT_EQ(model->numberOfTimers(), 3);
    EXPECT_EQ(model->tableViewDataSource().numberOfRowsInTableView(table), 3);
    EXPECT_EQ(model->numberOfOverdueTimers(), 1);
    EXPECT_EQ(model->timer(0).description, ""); // the default title shows as none
    EXPECT_EQ(model->timer(1).description, "later");
    EXPECT_EQ(model->timer(2).dueDate, now.addSecs(-60));

    // Gives a title and no due date, so the position stays valid for the check below.
    model->updateTimer(1, QString("renamed"), std::nullopt);
    settle();
    EXPECT_EQ(model->timer(1).description, "renamed");

    model->removeTimer(0);
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2);
    // The group that holds the removal has to be closed before undo() can take it back, which
    // returns the count from 2 to 3.
    model->remindersManager().undoManager().endGrouping();
    model->undo();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 3);

    // Takes out "late", the one timer whose due date has passed, and leaves two.
    model->removeOverdueTimers();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2);
    model->editNewestTimer("", std::nullopt);
    model->deleteNewestTimer();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 2); // the newest was the overdue one, already completed

    model->removeTimer(99); // ignored
    // The count goes from 2 to 0, although removeTimer(99) just before it named no timer.
    model->removeAllTimers();
    settle();
    EXPECT_EQ(model->numberOfTimers(), 0);
}

TEST_F(RemindersDataModelTest, WithoutADelegateAFetchIsNotPassedOn)
{
    make();
    // Cleared before the first settle(), so no fetch can reach the delegate in between.
    model->setDelegate(nullptr);
    settle();
    model->addTimer("x", clock.now(), clock.now().addSecs(60));
    settle();
    EXPECT_EQ(delegate.changes, 0);
    // The fetch still ran and filled the model; what is missing is the call to the delegate.
    EXPECT_EQ(model->numberOfTimers(), 1);
}

TEST_F(RemindersDataModelTest, TheUsersStoreHasTheRootAndTheFoldersTheSyncToolKeeps)
{
    // Must name a folder set aside for tests, since configuration files are written below it and
    // deleted at the end.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString root = m_dir.path() + "/tasks";
    const QString other = m_dir.path() + "/work";
    // Makes the parent folders first, as QFile does not create them. A failed ASSERT_TRUE leaves
    // this lambda and not the test.
    auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Names the root folder without creating it, so that its existence can be checked later.
    write(config + "/io.tessaly.Quillory/reminders.conf", "root=" + root.toUtf8() + "\n");
    // This model gets no authority from the test, so the granted answer is laid down in advance.
    write(config + "/io.tessaly.Quillory/reminders-access", "granted\n");
    QByteArray sync;
    // Two pairs, each joining a folder on disk to a CalDAV side. The first folder is the root
    // itself, the second lies outside it.
    for (const auto& [name, path] : {std::pair{"mine", root}, std::pair{"office", other}})
        sync += QByteArray("[pair ") + name + "]\na = \"" + name + "_local\"\nb = \"" + name + "_remote\"\n"
                "collections = [\"from a\", \"from b\"]\n[storage " + name + "_local]\ntype = \"filesystem\"\n"
                "path = \"" + path.toUtf8() + "\"\nfileext = \".ics\"\n[storage " + name + "_remote]\ntype = \"caldav\"\n";
    write(config + "/vdirsyncer/config", sync);
    // This list folder is the one list the test makes, and it is not in the root.
    ASSERT_TRUE(QDir().mkpath(other + "/shared-list"));

    model = std::make_unique<RemindersDataModel>();
    settle();
    auto& store = model->remindersManager().eventStore();
    ASSERT_TRUE(store.hasAccess());
    const auto sources = store.sources();
    // Two and not three: the root is named in both files but must be listed once.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].type, Source::Type::Synced) << "the root is kept by the sync tool";
    EXPECT_EQ(sources[1].type, Source::Type::Synced);
    EXPECT_EQ(store.defaultCalendarForNewReminders()->identifier, "shared-list");
    // Nothing in the test created this folder, so the model or its store must have done so.
    EXPECT_TRUE(QFileInfo(root).isDir());
    // Ended before the files are deleted, so the model does not see its configuration disappear.
    model.reset();
    // The configuration folder is not the test's own temporary one, so files left in it could
    // change what later tests find.
    for (const char* f : {"/io.tessaly.Quillory/reminders.conf", "/io.tessaly.Quillory/reminders-access", "/vdirsyncer/config"})
        QFile::remove(config + f);
}
