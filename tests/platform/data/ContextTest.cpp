/*
 * Exercises the managed object context together with its XML store file and the array controller
 * that follows it, on a temporary folder and a manual clock. Tests change objects through the
 * context, save, and often reopen the store so that what they compare has come back from disk.
 * Failed saves are brought about by a blocked folder, a device that gives out, and a child process
 * killed while it writes. Undo steps are grouped by turn, so running the clock's posted work is
 * what closes one step and lets the next begin.
 */
#include "platform/data/ArrayController.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/data/TestModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/FailingDevice.h"
#include "support/ManualClockFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <set>

using namespace platform::data;
using platform::Status;
using platform::foundation::NotificationCenter;

namespace {

// Holds one store file in a temporary folder with a coordinator and a context on it. Members are
// destroyed in reverse order, so the context goes before the coordinator it points to, and the
// folder goes last.
class Store : public testsupport::ManualClockTest {
protected:
    void SetUp() override { open(); }

    void open()
    {
        // The old context is dropped before its coordinator is replaced, because it was given a
        // plain pointer to it. Unsaved changes go with it, so a fetch after open shows what the
        // file holds.
        context.reset();
        coordinator = std::make_unique<PersistentStoreCoordinator>(datatest::makeModel());
        const Status added = coordinator->addXmlStore(path());
        ASSERT_TRUE(added.ok()) << added.error().toString().toStdString();
        context = std::make_unique<ManagedObjectContext>();
        context->setPersistentStoreCoordinator(coordinator.get());
    }

    QString path() const { return dir.filePath(QStringLiteral("Items.storedata")); }

    ObjectPtr add(const QString& name, double dueInSeconds = 0)
    {
        auto object = context->insertNewObject(QStringLiteral("Item"));
        object->setValue(QStringLiteral("name"), name);
        // The seconds are turned into milliseconds so that fractions count: 0.5 becomes 500 ms.
        object->setValue(QStringLiteral("due"), clock.now().addMSecs(qint64(dueInSeconds * 1000)));
        return object;
    }

    QStringList names(const std::vector<ObjectPtr>& objects)
    {
        QStringList out;
        for (const auto& o : objects)
            out << o->value(QStringLiteral("name")).toString();
        return out;
    }

    QStringList fetchNames(int limit = 0)
    {
        FetchRequest request;
        request.entityName = QStringLiteral("Item");
        // Sorting by name makes the result independent of the order of insertion. A limit of 0
        // fetches everything.
        request.sortDescriptors = {{QStringLiteral("name"), true, {}, {}}};
        request.fetchLimit = limit;
        auto result = context->execute(request);
        EXPECT_TRUE(result.ok());
        return result.ok() ? names(result.value()) : QStringList();
    }

    QTemporaryDir dir;
    std::unique_ptr<PersistentStoreCoordinator> coordinator;
    std::unique_ptr<ManagedObjectContext> context;
};

TEST_F(Store, FetchesSeePendingInsertsAndNotPendingDeletes)
{
    add(QStringLiteral("b"));
    auto a = add(QStringLiteral("a"));
    add(QStringLiteral("c"));
    ASSERT_TRUE(context->save().ok());
    add(QStringLiteral("d")); // pending insert
    context->deleteObject(a); // pending delete

    EXPECT_EQ(fetchNames(), (QStringList{"b", "c", "d"}));
    // The limit has to apply after pending changes are merged in. Taking two from the saved a, b,
    // c first and then dropping the deleted a would leave just b.
    EXPECT_EQ(fetchNames(2), (QStringList{"b", "c"}));
    FetchRequest count;
    count.entityName = QStringLiteral("Item");
    EXPECT_EQ(context->count(count).value(), 3);
    // An unknown entity is an error, not a count of 0.
    count.entityName = QStringLiteral("Ghost");
    EXPECT_FALSE(context->count(count).ok());
}

TEST_F(Store, SaveWritesTheFileAndPostsDidSaveWithWhatChanged)
{
    QVariantMap info;
    int saves = 0;
    // The observer is bound to this one context as the sender; the context made by open further
    // down is not counted.
    auto token = NotificationCenter::defaultCenter().addObserver(ManagedObjectContext::didSaveNotification, context.get(),
                                                                 [&](const auto& n) { ++saves; info = n.userInfo; });
    auto keep = add(QStringLiteral("keep"));
    auto gone = add(QStringLiteral("gone"));
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(info.value(QStringLiteral("inserted")).toInt(), 2);
    EXPECT_FALSE(context->hasChanges());

    // One rename and one deletion in the same save must be reported separately, as one updated and
    // one deleted.
    keep->setValue(QStringLiteral("name"), QStringLiteral("kept"));
    context->deleteObject(gone);
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(info.value(QStringLiteral("updated")).toInt(), 1);
    EXPECT_EQ(info.value(QStringLiteral("deleted")).toInt(), 1);

    EXPECT_TRUE(context->save().ok()); // nothing to save: no write, no notification
    EXPECT_EQ(saves, 2);

    open();
    EXPECT_EQ(fetchNames(), QStringList{"kept"});
}

// The two changes cancel each other out, so there is nothing left for a save to write.
TEST_F(Store, InsertThenDeleteBeforeSavingIsNoChange)
{
    auto object = add(QStringLiteral("x"));
    context->deleteObject(object);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(Store, AFailedSaveReportsAndKeepsThePendingChanges)
{
    add(QStringLiteral("first"));
    ASSERT_TRUE(context->save().ok());
    // The store's folder turns into a plain file: no temporary file can be made there.
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    PersistentStoreCoordinator blocked(datatest::makeModel());
    // The store is added while its folder still exists, so that opening succeeds and the save is
    // the step that fails.
    ASSERT_TRUE(blocked.addXmlStore(folder + QStringLiteral("/Items.storedata")).ok());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile asFile(folder);
        ASSERT_TRUE(asFile.open(QIODevice::WriteOnly));
    }
    context->setPersistentStoreCoordinator(&blocked);
    add(QStringLiteral("second"));

    const Status saved = context->save();

    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, XmlStore::FileWriteUnknown);
    EXPECT_TRUE(context->hasChanges());
    // Back to the working coordinator, which also lets go of `blocked` before that local object is
    // destroyed.
    context->setPersistentStoreCoordinator(coordinator.get());
    EXPECT_TRUE(context->save().ok()); // the same changes go through once the disk takes them
    open();
    EXPECT_EQ(fetchNames(), (QStringList{"first", "second"}));
}

TEST_F(Store, ASaveOnADiskThatFailsPartWayKeepsTheOldStoreWhole)
{
    // Twenty items make the file long enough for the limits below to fall at clearly different
    // places in it.
    for (int i = 0; i < 20; ++i)
        add(QStringLiteral("kept %1").arg(i));
    ASSERT_TRUE(context->save().ok());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    add(QStringLiteral("new"));

    const std::size_t size = std::size_t(old.size());
    // The limits run from nothing up to the full length of the old file. The new file holds one
    // item more and is longer, so even the last limit is too small for it. For an old file of 9000
    // bytes they are 0, 1, 3000, 4500, 8999 and 9000.
    for (const std::size_t limit : {std::size_t(0), std::size_t(1), size / 3, size / 2, size - 1, size}) {
        SCOPED_TRACE(limit);
        // The device fails for this pass only; its scope ends before the next limit is tried.
        testsupport::FailingDevice device(limit);
        const Status saved = context->save();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, XmlStore::FileWriteUnknown);
        EXPECT_EQ(saved.error().userInfo.value(QStringLiteral("path")).toString(), path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        file.close();
        // The store file must be the only one in the folder, so a failed save may not leave a
        // temporary file behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Items.storedata")});
    }
    {
        // No byte limit this time: the flush is what fails, and a save must not report success
        // then.
        testsupport::FailingDevice flushFails(testsupport::FailingDevice::unlimited, true);
        EXPECT_FALSE(context->save().ok());
    }
    ASSERT_TRUE(context->save().ok());
    open();
    // The 20 old items and the one that stayed pending through the failed saves.
    EXPECT_EQ(fetchNames().size(), 21);
}

TEST_F(Store, KillingTheWriterMidSaveLeavesAWholeStore)
{
    // A child process saves 3000 items again and again; it is killed at random moments.
    // Each time the file must read back whole, every item of one generation.
    QRandomGenerator random(42);
    qint64 lastSeen = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(STORE_WRITER_CHILD), {path(), QStringLiteral("3000")});
        ASSERT_TRUE(child.waitForStarted(5000));
        QByteArray out;
        // The second save must be reported before the kill, so a whole file of this round is sure
        // to exist. Output is collected because a line may arrive in pieces.
        while (!out.contains("saved 2\n")) {
            ASSERT_TRUE(child.waitForReadyRead(10000)) << out.toStdString();
            out += child.readAllStandardOutput();
        }
        // Let it run into a later save, then kill it wherever it is.
        child.waitForReadyRead(int(random.bounded(5, 40)));
        // The wait above lasts 5 to 39 ms, or less if the child prints sooner. On Unix kill sends
        // SIGKILL, so the child gets no chance to finish or tidy up its write.
        child.kill();
        child.waitForFinished(5000);

        auto read = XmlStore::read(path(), *datatest::makeModel());
        ASSERT_TRUE(read.ok()) << read.error().toString().toStdString();
        // The child adds 3000 items to those already in the file, so the first round ends with
        // 3000 and the sixth with 18000. Any other number means that a save was cut short.
        ASSERT_EQ(read->size(), 3000u * (round + 1));
        std::set<qint64> generations;
        for (const auto& object : read.value())
            generations.insert(object.values[2].toLongLong());
        // The items of earlier rounds keep their last generation; this round's all share one.
        EXPECT_LE(generations.size(), 2u);
        // The set is ordered, so its last element is the highest generation; the size check above
        // ensures that there is one.
        lastSeen = *generations.rbegin();
        EXPECT_GE(lastSeen, 1);
    }
}

TEST_F(Store, UndoAndRedoOfInsertDeleteAndChangeGroupedPerTurn)
{
    auto undo = context->undoManager();
    auto a = add(QStringLiteral("a"));
    clock.runPosted(); // end of turn: "a" is one step
    a->setValue(QStringLiteral("name"), QStringLiteral("a2"));
    add(QStringLiteral("b"));
    clock.runPosted(); // rename and add are one step
    // Saving does not clear the undo steps: those from before the save are still undone below.
    ASSERT_TRUE(context->save().ok());
    context->deleteObject(a);
    clock.runPosted();

    EXPECT_EQ(fetchNames(), QStringList{"b"});
    // Three steps are recorded: add a, rename it and add b, delete a. The first undo takes back
    // the deletion.
    context->undo();
    EXPECT_EQ(fetchNames(), (QStringList{"a2", "b"}));
    EXPECT_FALSE(context->hasChanges()); // back to what was saved
    // Takes back the rename and the added b together, since both were made in one turn.
    context->undo();
    EXPECT_EQ(fetchNames(), QStringList{"a"});
    context->redo();
    EXPECT_EQ(fetchNames(), (QStringList{"a2", "b"}));
    context->redo();
    EXPECT_EQ(fetchNames(), QStringList{"b"});
    EXPECT_FALSE(undo->canRedo());
    // Two undos leave two steps that could be redone, so the canRedo check after the new insert
    // has something to lose.
    context->undo();
    context->undo();
    add(QStringLiteral("c")); // a new change drops what could be redone
    EXPECT_FALSE(undo->canRedo());
}

TEST_F(Store, UndoAfterSaveOfADeletionBringsTheObjectBackAsAnInsert)
{
    auto a = add(QStringLiteral("a"));
    ASSERT_TRUE(context->save().ok());
    clock.runPosted();
    context->deleteObject(a);
    ASSERT_TRUE(context->save().ok());
    clock.runPosted();

    // The saved file no longer contains the object, so undoing must register it as a new insert;
    // without that the next save would not write it.
    context->undo();
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(context->save().ok());
    open();
    EXPECT_EQ(fetchNames(), QStringList{"a"});
}

// Adds an array controller that fetches Items and re-sorts by itself when the context changes.
class Arranged : public Store {
protected:
    void SetUp() override
    {
        // The base makes the context, so it has to run before the controller can be given one.
        Store::SetUp();
        controller.setEntityName(QStringLiteral("Item"));
        controller.setManagedObjectContext(context.get());
        controller.setAutomaticallyPreparesContent(true);
        controller.setAutomaticallyRearrangesObjects(true);
    }
    // The controller lets go of the context while both still exist.
    void TearDown() override { controller.setManagedObjectContext(nullptr); }

    ArrayController controller;
};

TEST_F(Arranged, StaysSortedAndFollowsTheContext)
{
    add(QStringLiteral("late"), 300);
    add(QStringLiteral("soon"), 60);
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(ArrayController::arrangedObjectsDidChangeNotification,
                                                                 &controller, [&](const auto&) { ++changes; });
    // The comparator sees the same instant for every pair of one sort, even while the
    // clock moves on during it.
    std::vector<QDateTime> seen;
    // Each comparison records the time it was given and then moves the clock by 1 ms. A sort that
    // read the clock afresh per pair would therefore record different times.
    controller.setSortDescriptors({{QStringLiteral("due"), true, [&](const QVariant& a, const QVariant& b, const QDateTime& now) {
                                        seen.push_back(now);
                                        clock.setNow(clock.now().addMSecs(1));
                                        return SortDescriptor::compareNaturally(a, b);
                                    }, {}}});
    ASSERT_TRUE(controller.fetch().ok());
    EXPECT_EQ(names(controller.arrangedObjects()), (QStringList{"soon", "late"}));
    // 37 and 40 share no factor, so the 40 offsets are all different and come in mixed order:
    // 1000, 1037, 1034 and so on. All lie well behind the 300 seconds of "late".
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("filler %1").arg(i), 1000 + (i * 37) % 40);
    // Sorts set off by the inserts have recorded times too; clearing them leaves the one sort
    // below. Putting 42 objects in order takes at least 41 comparisons, hence more than 40
    // entries.
    seen.clear();
    controller.rearrangeObjects();
    ASSERT_GT(seen.size(), 40u);
    EXPECT_GT(clock.now(), seen.front()); // the clock did move during the sort
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const QDateTime& d) { return d == seen.front(); }));
    // The fillers are due last, so the back of the list is always one of them. This relies on the
    // controller dropping each deleted object before the next one is picked.
    for (int i = 0; i < 40; ++i)
        context->deleteObject(controller.arrangedObjects().back());

    auto middle = add(QStringLiteral("middle"), 120);
    EXPECT_EQ(names(controller.arrangedObjects()), (QStringList{"soon", "middle", "late"}));
    // Only the due date changes, yet the object must move from the middle to the end without a
    // call to rearrange.
    middle->setValue(QStringLiteral("due"), clock.now().addSecs(900));
    EXPECT_EQ(names(controller.arrangedObjects()), (QStringList{"soon", "late", "middle"}));
    clock.runPosted(); // the removal below is a step of its own
    controller.removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(controller.count(), 2);
    // The fetch goes through the context, so it shows that the object was deleted there and not
    // just hidden from the list.
    EXPECT_EQ(fetchNames(), (QStringList{"late", "middle"}));
    context->undo(); // the removal comes back, in its sorted place
    EXPECT_EQ(names(controller.arrangedObjects()), (QStringList{"soon", "late", "middle"}));
    // A lower bound, since the test does not fix how many notifications one operation posts.
    EXPECT_GE(changes, 5);
    // Three objects are arranged, so 0 to 2 are valid; an index past either end gives null.
    EXPECT_EQ(controller.objectAtArrangedObjectIndex(3), nullptr);
    EXPECT_EQ(controller.objectAtArrangedObjectIndex(-1), nullptr);
}

TEST_F(Arranged, RemovingARangeDeletesExactlyThoseObjects)
{
    // Each name equals its due time in seconds, so after sorting it also equals its index.
    for (int i = 0; i < 5; ++i)
        add(QString::number(i), i);
    controller.setSortDescriptors({{QStringLiteral("due"), true, {}, {}}});
    ASSERT_TRUE(controller.fetch().ok());
    // The end is exclusive: 1 to 4 removes the objects 1, 2 and 3 and keeps 4.
    controller.removeObjectsAtArrangedObjectIndexes(1, 4);
    EXPECT_EQ(names(controller.arrangedObjects()), (QStringList{"0", "4"}));
    EXPECT_EQ(fetchNames(), (QStringList{"0", "4"}));
    // An end beyond the last object is cut to the list's length, so the two that remain are
    // removed.
    controller.removeObjectsAtArrangedObjectIndexes(0, 99);
    EXPECT_EQ(controller.count(), 0);
}

} // namespace
