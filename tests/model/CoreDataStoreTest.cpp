/*
 * Drives the timer model against a real store file and a real schedule file, and checks each
 * change in up to three places: the model's list, the store read back from disk, and the
 * notification centre. Time is the fixture's clock, moved by hand, and runPosted() runs the work
 * left for the end of a turn. A restart between a change and its check shows that the change
 * outlived memory. The later tests damage the files: a store that cannot be read stops the program
 * and stays untouched, while a lost schedule is rebuilt from the stored records.
 */
#include "ModelFixture.h"

#include "model/CoreDataStack.h"
#include "model/ManagedObjectContextHelper.h"
#include "platform/data/XmlStore.h"
#include "platform/foundation/Bundle.h"
#include "toolkit/TimeFormatter.h"

#include <QRegularExpression>

using namespace quillory;
using namespace modeltest;
using platform::usernotifications::UserNotification;
using platform::foundation::Clock;

namespace {

// The helpers read from separate sources, the model, the centre and the disk, so that a test can
// tell which of them has fallen out of step.
class Store : public ModelTest {
protected:
    std::vector<QString> descriptions()
    {
        std::vector<QString> out;
        for (int i = 0; i < model->numberOfTimers(); ++i)
            out.push_back(model->timer(i).description);
        return out;
    }
    std::vector<QString> scheduledIds()
    {
        std::vector<QString> out;
        // A notification without an identifier counts as an empty string instead of being left
        // out, so the length still matches the schedule.
        for (const auto& n : center->scheduledNotifications())
            out.push_back(n.identifier.value_or(QString()));
        return out;
    }
    // What a fresh start would read, in the store's order.
    std::vector<QString> descriptionsOnDisk()
    {
        // Goes past the model and its context, so a change that exists in memory alone cannot pass
        // for a saved one.
        auto read = platform::data::XmlStore::read(storePath(), *quilloryObjectModel());
        // An ASSERT returns from a void function and cannot be used in one that returns a value,
        // hence EXPECT here.
        EXPECT_TRUE(read.ok());
        std::vector<std::pair<QDateTime, QString>> rows;
        // The values are found by position: 1 is the description, 2 the notification, from which
        // the due date is taken. Changing the order of the object model's attributes would break
        // this.
        for (const auto& object : read.value())
            rows.emplace_back(object.values[2].value<UserNotification>().deliveryDate.value_or(QDateTime()),
                              object.values[1].toString());
        // Sorts by date and then by text, soonest first. This equals the model's order as long as
        // no timer is overdue, for the model lists overdue ones last and latest first.
        std::sort(rows.begin(), rows.end());
        std::vector<QString> out;
        for (const auto& row : rows)
            out.push_back(row.second);
        return out;
    }
    // The index counts in the arranged order, as in the list. A record without a notification
    // gives nullopt, so a test that dereferences the result at once relies on there being one.
    std::optional<UserNotification> notificationAt(int index)
    {
        auto timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(index));
        return timer ? timer->timer_notification() : std::nullopt;
    }
};

TEST_F(Store, FirstStartMakesTheFoldersAndWritesNothingUntilAChange)
{
    EXPECT_FALSE(QDir(dataHome()).exists());
    open();
    EXPECT_TRUE(QDir(storeFolder()).exists());
    // Opening makes the folder but no file, so an empty store on disk is simply an absent one.
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_EQ(model->numberOfTimers(), 0);
    EXPECT_EQ(model->numberOfOverdueTimers(), 0);
    EXPECT_NE(model->arrayController(), nullptr);
    EXPECT_EQ(&model->tableViewDataSource(), &model->tableViewDataSource());
}

TEST_F(Store, AStackNeverAskedForItsContextLeavesTheDiskAlone)
{
    {
        // The inner block ends the stack's life before the disk is checked, so its destructor is
        // covered too: neither asking for the path nor closing may create the folder.
        CoreDataStack stack;
        EXPECT_EQ(stack.applicationDocumentsDirectory(), storeFolder());
    }
    EXPECT_FALSE(QDir(dataHome()).exists());
}

TEST_F(Store, ABundleWithoutIdentifierStillUsesTheProgramsFolder)
{
    auto info = platform::foundation::Bundle::main();
    info.identifier.reset();
    // The main bundle is shared by the whole process. The previous one is put back at the end, and
    // the check between is an EXPECT, so a failure does not skip that.
    const auto previous = platform::foundation::Bundle::setMain(info);
    CoreDataStack stack;
    EXPECT_EQ(stack.applicationDocumentsDirectory(), storeFolder());
    platform::foundation::Bundle::setMain(previous);
}

// Follows one timer through both files, which are written at different moments: the store within
// addTimer(), the schedule at the end of the turn.
TEST_F(Store, AnAddedTimerIsInTheFileAndTheScheduleAndSurvivesARestart)
{
    open().addTimer(QStringLiteral("Tea"), in(0), in(300));

    EXPECT_TRUE(storeBytes().contains("Tea")); // saved by the call itself
    ASSERT_EQ(center->scheduledCount(), 1u);
    // A copy, because it is compared with what the centre holds after the restart.
    const UserNotification scheduled = center->scheduledNotifications().front();
    clock.runPosted(); // the schedule file is written at the end of the turn
    QFile state(statePath());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    EXPECT_TRUE(state.readAll().contains(scheduled.identifier->toUtf8()));

    restart();
    ASSERT_EQ(model->numberOfTimers(), 1);
    EXPECT_EQ(model->timer(0), (TimerValues{QStringLiteral("Tea"), in(0), in(300)}));
    EXPECT_EQ(notificationAt(0), scheduled);
    // Still one after the restart: a record whose notification is already in the schedule must not
    // be scheduled a second time.
    ASSERT_EQ(center->scheduledNotifications().size(), 1u);
    EXPECT_EQ(center->scheduledNotifications().front(), scheduled);
    clock.advance(300);
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications().front().identifier, scheduled.identifier);
}

TEST_F(Store, TheNotificationCarriesTheTimersFields)
{
    // The spaces around the text must survive into the title; blank text is replaced, but other
    // text is not trimmed.
    open().addTimer(QStringLiteral("  Tea  "), in(0), in(5400));
    const UserNotification n = *notificationAt(0);
    EXPECT_EQ(n.title, QStringLiteral("  Tea  "));
    EXPECT_EQ(n.informativeText, TimeFormatter::defaultTimerTitle(in(0), in(5400)));
    EXPECT_EQ(n.deliveryDate, in(5400));
    EXPECT_EQ(n.soundName, UserNotification::defaultSoundName);
    EXPECT_EQ(n.actionButtonTitle, QStringLiteral("Later"));
    EXPECT_TRUE(n.hasActionButton);
    EXPECT_TRUE(n.otherButtonTitle.isEmpty());
    ASSERT_EQ(n.additionalActions.size(), 4u);
    EXPECT_EQ(n.additionalActions[0].identifier, QStringLiteral("RemindMeIn5Minutes"));
    EXPECT_EQ(n.additionalActions[1].title, QStringLiteral("Remind Me in an Hour"));
    EXPECT_EQ(n.additionalActions[3].identifier, QStringLiteral("Ignore"));
    // The identifier is a UUID in groups of 8-4-4-4-12 hex digits, without the braces that
    // QUuid::toString() adds by default.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{8}-([0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12}$"))
                    .match(*n.identifier)
                    .hasMatch());
}

// Every field of a notification comes back from the file equal, as plain typed fields.
TEST_F(Store, TheNotificationComesBackFromTheFileWithEveryField)
{
    open().addTimer(QStringLiteral("tea"), in(0), in(60));
    auto timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(0));
    // Works on a copy and sets fields that a newly added timer leaves alone, so a field the store
    // forgot to write would come back different.
    UserNotification n = *timer->timer_notification();
    n.subtitle = QStringLiteral("sub \"title\" <&>");
    // An absent sound must come back absent, not as an empty name.
    n.soundName.reset();
    n.hasActionButton = false;
    n.otherButtonTitle = QStringLiteral("Other");
    n.actualDeliveryDate = in(61);
    n.presented = true;
    n.activationType = UserNotification::ActivationType::AdditionalActionClicked;
    n.additionalActivationAction = n.additionalActions[1];
    timer->setTimer_notification(n);
    model->save();

    restart();
    EXPECT_EQ(notificationAt(0), n);
    // Looks at the raw bytes as well, since a reader and a writer that both skipped the escaping
    // might still agree with each other.
    EXPECT_TRUE(storeBytes().contains("subtitle=\"sub &quot;title&quot; &lt;&amp;&gt;\""));
}

// Title and stored description are separate results: blank text or the default title gives the
// title "Reminder" but is stored as empty.
TEST_F(Store, TheTitleFallsBackToReminderForABlankOrDefaultDescription)
{
    struct Case {
        QString description;
        QString title;
        QString stored;
    };
    open();
    const QString defaultTitle = TimeFormatter::defaultTimerTitle(in(0), in(600));
    // Blank means spaces and tabs here: " \t " falls back to "Reminder", while a lone newline is
    // kept as both title and description.
    const std::vector<Case> cases{
        {QStringLiteral(""), QStringLiteral("Reminder"), QString()},
        {QStringLiteral(" \t "), QStringLiteral("Reminder"), QString()},
        {defaultTitle, QStringLiteral("Reminder"), QString()},
        {QStringLiteral("\n"), QStringLiteral("\n"), QStringLiteral("\n")},
        {QStringLiteral("Call mum"), QStringLiteral("Call mum"), QStringLiteral("Call mum")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        // Leaves the store empty, so the case's own timer is at index 0.
        model->removeAllTimers();
        model->addTimer(c.description, in(0), in(600));
        EXPECT_EQ(notificationAt(0)->title, c.title);
        EXPECT_EQ(model->timer(0).description, c.stored);
    }
    model->addTimer(QStringLiteral("same"), in(0), in(600));
    model->addTimer(QStringLiteral("same"), in(0), in(600));
    // Equal text and equal dates must still give separate identifiers; with a shared one, the two
    // timers could not be told apart in the schedule.
    EXPECT_NE(notificationAt(1)->identifier, notificationAt(2)->identifier);
}

TEST_F(Store, OrderIsUpcomingSoonestFirstThenOverdueLatestFirst)
{
    // The names are clock times with now at 09:00: 3600 seconds ahead is 10:00 and 1800 back is
    // 08:30. Upcoming ones come first, soonest first, then overdue ones, latest first, so 08:30
    // stands before 08:00. The timers are added out of order to make the sort do the work.
    open();
    model->addTimer(QStringLiteral("10:05"), in(-3600), in(3900));
    model->addTimer(QStringLiteral("08:00"), in(-7200), in(-3600));
    model->addTimer(QStringLiteral("now"), in(-60), in(0));
    model->addTimer(QStringLiteral("10:00"), in(-3600), in(3600));
    model->addTimer(QStringLiteral("08:30"), in(-7200), in(-1800));
    EXPECT_EQ(descriptions(), (std::vector<QString>{"now", "10:00", "10:05", "08:30", "08:00"}));

    clock.advance(1); // "now" is past now, but the order holds until the next sort
    EXPECT_EQ(model->timer(0).description, QStringLiteral("now"));
    model->sortTimers();
    // One second past due, "now" has become the latest of the overdue timers, so it moves behind
    // 10:05 and ahead of 08:30.
    EXPECT_EQ(descriptions(), (std::vector<QString>{"10:00", "10:05", "now", "08:30", "08:00"}));
}

// The sort's rank gives the order the comparator defines, for every pair of a table of
// dates around now, and a date equal to now is upcoming.
TEST_F(Store, TheDueDateRankOrdersAsTheComparator)
{
    const QDateTime now = clock.now();
    // One millisecond to either side of now tests the border between overdue and upcoming, where a
    // rank in whole seconds would go wrong.
    const std::vector<QDateTime> dates{now.addSecs(-7200), now.addSecs(-1), now.addMSecs(-1), now,
                                       now.addMSecs(1),    now.addSecs(60), now.addDays(400)};
    const auto rank = CoreDataManager::dueDateSortDescriptor().rankKey;
    ASSERT_TRUE(rank);
    // Takes every ordered pair, 7 × 7 = 49, so each date also meets itself and each pair is
    // compared both ways round.
    for (const QDateTime& a : dates) {
        for (const QDateTime& b : dates) {
            const int byComparator = CoreDataManager::dueDateComparator(a, b, now);
            const auto ra = rank(a, now);
            const auto rb = rank(b, now);
            // Brings the two keys down to -1, 0 or 1, the values the comparator is expected to
            // answer with.
            const int byRank = ra < rb ? -1 : (rb < ra ? 1 : 0);
            EXPECT_EQ(byRank, byComparator) << a.toString(Qt::ISODateWithMs).toStdString() << " vs "
                                            << b.toString(Qt::ISODateWithMs).toStdString();
        }
    }
    EXPECT_LT(rank(now, now), rank(now.addMSecs(-1), now));
    // A record without a date ranks behind even a timer 900 days overdue.
    EXPECT_LT(rank(now.addDays(-900), now), rank(QVariant(), now)); // undated last
}

TEST_F(Store, OutOfRangeReadsAnswerEmptyValues)
{
    open().addTimer(QStringLiteral("x"), in(0), in(60));
    // Past either end the answer is an empty description with both dates set to now. The context
    // helper instead leaves its due date unset, so a caller can tell there was none.
    EXPECT_EQ(model->timer(1), (TimerValues{QString(), clock.now(), clock.now()}));
    EXPECT_EQ(model->timer(-1), (TimerValues{QString(), clock.now(), clock.now()}));
    const auto values = ManagedObjectContextHelper::descriptionAndDueDate(5, model->coreDataManager().managedObjectContext());
    EXPECT_TRUE(values.description.isEmpty());
    EXPECT_FALSE(values.dueDate);
    // Removing or updating at an index that is not there does nothing, and in particular does not
    // touch the one timer present.
    model->removeTimer(7);
    model->updateTimer(7, QStringLiteral("y"), in(5));
    EXPECT_EQ(model->numberOfTimers(), 1);
}

// Every change is saved at once: after each step the file holds it.
TEST_F(Store, EveryChangeIsSavedAtOnce)
{
    struct Step {
        const char* name;
        std::function<void(CoreDataDataModel&)> change;
        std::vector<QString> expected;
    };
    open();
    model->addTimer(QStringLiteral("a"), in(0), in(600));
    clock.runPosted();
    model->addTimer(QStringLiteral("b"), in(0), in(1200));
    clock.runPosted();
    // Each step acts on what the one before it left, so they cannot be reordered. "a" (600 s) and
    // "b" (1200 s) start as a, b; moving "a" to 3000 s gives b, a; index 0 is then "b", renamed to
    // "b2"; index 1 is "a", removed, brought back by undo and removed again by redo.
    const std::vector<Step> steps{
        {"postpone", [](auto& m) { m.updateTimer(0, std::nullopt, Clock::current().now().addSecs(3000)); }, {"b", "a"}},
        {"edit description", [](auto& m) { m.updateTimer(0, QStringLiteral("b2"), std::nullopt); }, {"b2", "a"}},
        {"remove one", [](auto& m) { m.removeTimer(1); }, {"b2"}},
        {"undo", [](auto& m) { m.undo(); }, {"b2", "a"}},
        {"redo", [](auto& m) { m.redo(); }, {"b2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*model);
        clock.runPosted();
        EXPECT_EQ(descriptions(), step.expected);
        // The timers here are all upcoming, which is what lets the disk's plain date order equal
        // the model's.
        EXPECT_EQ(descriptionsOnDisk(), step.expected);
    }
    restart();
    EXPECT_EQ(descriptions(), (std::vector<QString>{"b2"}));
}

TEST_F(Store, APostponementIsWrittenIntoTheRecordAndReplacesTheScheduledCopy)
{
    open().addTimer(QStringLiteral("tea"), in(0), in(60));
    const QString id = *notificationAt(0)->identifier;
    // A blank description given along with a date counts as an edit: the title falls back to
    // "Reminder" instead of staying "tea".
    model->updateTimer(0, QStringLiteral("  "), in(300));

    // The postponed notification keeps its identifier and takes the place of the old copy; a
    // second entry would announce the timer at both times.
    ASSERT_EQ(center->scheduledCount(), 1u);
    EXPECT_EQ(center->scheduledNotifications().front().deliveryDate, in(300));
    EXPECT_EQ(center->scheduledNotifications().front().title, QStringLiteral("Reminder"));
    restart();
    const UserNotification stored = *notificationAt(0);
    EXPECT_EQ(*stored.identifier, id);
    EXPECT_EQ(stored.deliveryDate, in(300));
    EXPECT_EQ(stored.title, QStringLiteral("Reminder"));
    EXPECT_EQ(model->timer(0).dueDate, in(300));
}

TEST_F(Store, UndoAndRedoKeepTheScheduleInStepWithTheRecords)
{
    struct Case {
        const char* name;
        std::vector<std::function<void(CoreDataDataModel&)>> steps;
        std::size_t scheduled;
        int timers;
    };
    auto add = [](CoreDataDataModel& m) { m.addTimer(QStringLiteral("t"), Clock::current().now(), Clock::current().now().addSecs(600)); };
    auto remove = [](CoreDataDataModel& m) { m.removeTimer(0); };
    auto undo = [](CoreDataDataModel& m) { m.undo(); };
    auto redo = [](CoreDataDataModel& m) { m.redo(); };
    // Each row gives the steps, then how many notifications must be scheduled and how many timers
    // stored. The two numbers agree in each row: undoing a removal has to schedule again, and
    // undoing an add has to unschedule.
    const std::vector<Case> cases{
        {"add, remove, undo", {add, remove, undo}, 1, 1},
        {"add, remove, undo, redo", {add, remove, undo, redo}, 0, 0},
        {"add, undo", {add, undo}, 0, 0},
        {"add, undo, redo", {add, undo, redo}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the centre before deleting its file and starts a new one afterwards, so no entry
        // of the previous case is read back in.
        stopCenter();
        QFile::remove(statePath());
        QFile::remove(storePath());
        startCenter();
        open();
        for (const auto& step : c.steps) {
            step(*model);
            clock.runPosted(); // each step is its own turn
        }
        EXPECT_EQ(model->numberOfTimers(), c.timers);
        EXPECT_EQ(center->scheduledCount(), c.scheduled);
        if (c.timers == 1 && c.scheduled == 1) {
            // Equal counts are not enough: the scheduled entry has to be the one that belongs to
            // the restored record.
            EXPECT_EQ(center->scheduledNotifications().front().identifier, notificationAt(0)->identifier);
        }
    }
}

// The store file and the schedule file are written one after the other; a crash in
// between leaves them apart. At the next start the schedule follows the store.
TEST_F(Store, AfterACrashBetweenTheTwoWritesTheScheduleFollowsTheStore)
{
    // Builds both kinds of gap in one run: "ghost" is in the schedule without a record, and the
    // last timer has a record but no entry in the schedule. After the start the first must be gone
    // and the second added.
    open().addTimer(QStringLiteral("kept"), in(0), in(600));
    clock.runPosted();
    // A crash after a notification was scheduled but before its record was saved.
    center->scheduleNotification(ManagedObjectContextHelper::makeNotification("ghost", "x", in(300)));
    clock.runPosted();
    QFile state(statePath());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    // Keeps the schedule as it was with "kept" and "ghost" in it, to be put back in place of the
    // newer one.
    const QByteArray beforeTheLastAdd = state.readAll();
    state.close();
    // A crash after a record was saved but before the schedule was written.
    model->addTimer(QStringLiteral("saved, not scheduled"), in(0), in(900));
    model.reset();
    stopCenter();
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written back after the centre has stopped, so that nothing it still writes can replace these
    // bytes.
    state.write(beforeTheLastAdd);
    state.close();

    startCenter();
    ASSERT_EQ(open().numberOfTimers(), 2);
    std::vector<QString> expected{*notificationAt(0)->identifier, *notificationAt(1)->identifier};
    EXPECT_EQ(scheduledIds(), expected);
    EXPECT_EQ(center->scheduledNotifications().back().title, QStringLiteral("saved, not scheduled"));
}

TEST_F(Store, OverdueTimersAreCountedAndRemovedByTheirDueDate)
{
    open();
    model->addTimer(QStringLiteral("hour ago"), in(-7200), in(-3600));
    model->addTimer(QStringLiteral("just under"), in(-7200), in(-3599));
    model->addTimer(QStringLiteral("now"), in(-60), in(0));
    model->addTimer(QStringLiteral("later"), in(0), in(60));
    clock.advance(0);
    // Three are delivered but two are overdue: a timer due exactly now is announced at once, yet
    // counts as overdue only when its time has passed.
    EXPECT_EQ(center->deliveredNotifications().size(), 3u);
    EXPECT_EQ(model->numberOfOverdueTimers(), 2); // due exactly now is not overdue

    // The limit includes its own value: a timer 3600 seconds overdue goes, one at 3599 stays.
    model->removeOverdueTimers(3600);
    EXPECT_EQ(descriptions(), (std::vector<QString>{"now", "later", "just under"}));
    EXPECT_TRUE(center->deliveredNotifications().empty()); // also those of timers that stay
    clock.advance(1);
    // One second later "now" has joined "just under" among the overdue.
    EXPECT_EQ(model->numberOfOverdueTimers(), 2);
    // Without an age, every overdue timer goes, however recent.
    model->removeOverdueTimers();
    EXPECT_EQ(descriptions(), (std::vector<QString>{"later"}));
    restart();
    EXPECT_EQ(descriptions(), (std::vector<QString>{"later"}));
}

TEST_F(Store, RemovingAllEmptiesTheStoreAndTheCentre)
{
    open();
    model->removeAllTimers(); // empty store: the centre is emptied all the same
    // This notification belongs to no record. Removing all timers must clear it too, so the centre
    // is emptied as a whole and not entry by entry from the records.
    center->scheduleNotification(ManagedObjectContextHelper::makeNotification("x", "y", in(10)));
    model->addTimer(QStringLiteral("a"), in(0), in(60));
    bool done = false;
    model->removeAllTimers([&] { done = true; });
    // The callback has already run when the call returns; no turn of the clock is needed for it.
    EXPECT_TRUE(done);
    EXPECT_EQ(model->numberOfTimers(), 0);
    EXPECT_EQ(center->scheduledCount(), 0u);
    restart();
    EXPECT_EQ(model->numberOfTimers(), 0);
}

TEST_F(Store, TheNewestTimerIsEditedOrDeletedByCreationDate)
{
    open();
    model->addTimer(QStringLiteral("older, due later"), in(0), in(900));
    // Five seconds between the adds give the two records different creation dates. The newer one
    // is due sooner, so it is at index 0 and the older one at index 1.
    clock.advance(5);
    model->addTimer(QString(), in(0), in(300));
    model->editNewestTimer(QStringLiteral("   "), std::nullopt); // blank and no date: nothing
    EXPECT_EQ(model->timer(0).description, QString());

    model->editNewestTimer(QStringLiteral("quick"), std::nullopt);
    EXPECT_EQ(model->timer(0).description, QStringLiteral("quick"));
    // The edit has to reach the scheduled copy as well as the record, or the announcement would
    // still show the old title.
    EXPECT_EQ(center->scheduledNotifications().front().title, QStringLiteral("quick"));
    restart();
    EXPECT_EQ(notificationAt(0)->title, QStringLiteral("quick"));

    model->deleteNewestTimer();
    EXPECT_EQ(descriptions(), (std::vector<QString>{"older, due later"}));
    // Deleting the newest timer takes its notification along and leaves the older timer's in
    // place.
    EXPECT_EQ(center->scheduledCount(), 1u);
    restart();
    EXPECT_EQ(model->numberOfTimers(), 1);
}

// A newest timer whose record holds no notification still keeps the description given
// to it: it is saved at once like every other edit, not left for a later save.
TEST_F(Store, ADescriptionGivenToATimerWithoutNotificationIsSavedAtOnce)
{
    open().addTimer(QStringLiteral("tea"), in(0), in(60));
    auto timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(0));
    // Empties the attribute by its key, which leaves a record with a description but no
    // notification.
    timer->setValue(TimerKeys::notification, QVariant());
    model->save();
    restart();
    ASSERT_FALSE(notificationAt(0));

    model->editNewestTimer(QStringLiteral("quick"), std::nullopt);
    // No save() before this restart: the edit itself must have written the file.
    restart();
    timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(0));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->timer_description(), QStringLiteral("quick"));
    // The edit must not make up a notification for a record that had none.
    EXPECT_FALSE(timer->timer_notification());
}

TEST_F(Store, ReportsReachTheDelegateAfterChangesAndABatchOnlyAtItsSave)
{
    open();
    // The false leaves the save to the caller: until save() is called there is no file and no
    // report to the delegate.
    model->addTimer(QStringLiteral("a"), false, in(0), in(60));
    model->addTimer(QStringLiteral("b"), false, in(0), in(60));
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_FALSE(QFile::exists(storePath()));
    model->save();
    EXPECT_EQ(delegate.changes, 2); // the save and the re-sort
    restart();
    EXPECT_EQ(model->numberOfTimers(), 2);
    model->setDelegate(nullptr);
    model->removeTimer(0); // nobody to tell: works all the same
    EXPECT_EQ(model->numberOfTimers(), 1);
}

TEST_F(Store, CountingOverdueTimersSavesPendingAdds)
{
    open().addTimer(QStringLiteral("a"), false, in(0), in(60));
    // The timer is not overdue, so the count is 0, but asking for it writes the pending add to the
    // file.
    EXPECT_EQ(model->numberOfOverdueTimers(), 0);
    EXPECT_TRUE(storeBytes().contains("timer_description=\"a\""));
}

// --- Opening failures -------------------------------------------------------------

TEST_F(Store, AFileWhereTheFolderShouldBeIsReportedAndStops)
{
    ASSERT_TRUE(QDir().mkpath(dataHome()));
    QFile file(storeFolder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::string stopped;
    // In the fixture a fatal stop arrives as an exception, which lets the test read the message
    // and go on.
    try {
        open();
    } catch (const FatalStopped& stop) {
        stopped = stop.what();
    }

    ASSERT_EQ(presenter.errors.size(), 1u);
    const platform::Error& e = presenter.errors.front();
    // One reason, not also the store's own "doesn't exist" about a folder that is a file.
    EXPECT_FALSE(e.underlying);
    EXPECT_NE(stopped.find("found a file"), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("exist"), std::string::npos) << stopped;
    EXPECT_EQ(e.domain, QStringLiteral("YOUR_ERROR_DOMAIN"));
    EXPECT_EQ(e.code, 9999);
    EXPECT_EQ(e.localizedDescription, QStringLiteral("Failed to initialize the application's saved data"));
    EXPECT_EQ(e.failureReason, QStringLiteral("Expected a folder to store application data, found a file ") + storeFolder() + ".");
}

TEST_F(Store, AFolderThatCannotBeMadeReportsWhyTheCreationFailed)
{
    QFile blocker(dataHome()); // a file where the data folder's parent should be
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dataHome()).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Nothing can be created below a plain file, so making the store folder fails. Unlike a file
    // at the store folder itself, this gives the general reason and carries the system's error
    // beneath it.
    EXPECT_THROW(open(), FatalStopped);

    ASSERT_EQ(presenter.errors.size(), 1u);
    const platform::Error& e = presenter.errors.front();
    EXPECT_EQ(e.failureReason, QStringLiteral("There was an error creating or loading the application's saved data."));
    ASSERT_TRUE(e.underlying);
    EXPECT_EQ(e.underlying->code, ENOTDIR); // not the lookup's "no such file"
}

TEST_F(Store, ADamagedOrForeignStoreIsReportedStopsAndIsLeftAsItWas)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int code;
    };
    // The first case is not well-formed XML; the other two parse but name a model or a format the
    // program does not know. Each needs its own code, so they cannot all be reported as plain
    // damage.
    const std::vector<Case> cases{
        {"cut short", "<?xml version=\"1.0\"?><store format=\"2\" model=\"Quillory\" modelVersion=\"1\"><object entity=\"Timer\">",
         platform::data::XmlStore::FileReadCorrupt},
        {"another model", "<?xml version=\"1.0\"?><store format=\"2\" model=\"Other\" modelVersion=\"1\"></store>",
         platform::data::XmlStore::ModelMismatch},
        {"a newer format", "<?xml version=\"1.0\"?><store format=\"9\" model=\"Quillory\" modelVersion=\"1\"></store>",
         platform::data::XmlStore::UnknownFormatVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter collects errors across the cases, and each case expects exactly one.
        presenter.errors.clear();
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        EXPECT_THROW(open(), FatalStopped);

        ASSERT_EQ(presenter.errors.size(), 1u);
        ASSERT_TRUE(presenter.errors.front().underlying);
        EXPECT_EQ(presenter.errors.front().underlying->code, c.code);
        EXPECT_EQ(storeBytes(), c.bytes);
    }
}

// A store the program wrote, cut short at fifty points or with one byte's high bit
// flipped at fifty places (which no valid file survives: it is never valid UTF-8):
// every time the open reports the error and stops, and the file stays as it was.
TEST_F(Store, AStoreCutShortOrWithAFlippedByteIsRefusedEveryTimeAndLeftAsItWas)
{
    // Three timers with plain, non-ASCII, quoted and empty text, one of them overdue, so the
    // damage below falls on varied content.
    open().addTimer(QStringLiteral("tea for two"), in(0), in(600));
    model->addTimer(QStringLiteral("Tee f\u00fcr zwei \u2615 <&> \"quoted\""), in(0), in(900));
    model->addTimer(QString(), in(-600), in(-60));
    // Closes the model, so the bytes read next are the finished file.
    model.reset();
    const QByteArray whole = storeBytes();
    ASSERT_GT(whole.size(), 500);

    std::vector<std::pair<QString, QByteArray>> damaged;
    constexpr int points = 50;
    // The last cut still leaves the closing tag without its ">".
    const qsizetype lastCut = whole.lastIndexOf("</store>") + 7;
    for (int i = 0; i < points; ++i) {
        // Spreads the cuts evenly from 1 to lastCut, both included. With lastCut 1000, i = 0 gives
        // 1, i = 1 gives 1 + 999 / 49 = 21, and i = 49 gives 1000.
        const qsizetype at = 1 + (lastCut - 1) * i / (points - 1);
        damaged.emplace_back(QStringLiteral("cut at %1").arg(at), whole.left(at));
    }
    for (int i = 0; i < points; ++i) {
        const qsizetype at = (whole.size() - 1) * i / (points - 1);
        QByteArray flipped = whole;
        // An ASCII "t" (0x74) becomes 0xF4, a lead byte without its followers. In "ü" (C3 BC),
        // flipping the first byte gives 43 BC, which leaves BC on its own.
        flipped[at] = char(flipped[at] ^ 0x80);
        damaged.emplace_back(QStringLiteral("high bit flipped at %1").arg(at), flipped);
    }
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name.toStdString());
        presenter.errors.clear();
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        EXPECT_THROW(open(), FatalStopped);

        ASSERT_EQ(presenter.errors.size(), 1u);
        ASSERT_TRUE(presenter.errors.front().underlying);
        EXPECT_EQ(presenter.errors.front().underlying->domain, platform::data::XmlStore::errorDomain);
        EXPECT_EQ(storeBytes(), bytes);
        // The refused file must also be alone in the folder, with no copy set aside and no
        // temporary file beside it.
        EXPECT_EQ(QDir(storeFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Quillory.storedata")});
    }
}

TEST_F(Store, AStoreThatCannotBeOpenedStopsTheProgramWithAFailureStatus)
{
    // In this style the child process starts the test binary afresh instead of continuing from a
    // fork, which matters when threads may exist. The lines before EXPECT_EXIT therefore run in
    // the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a store");
    file.close();
    // Without a test's hook the stop ends the process, and not with success.
    EXPECT_EXIT(
        {
            platform::foundation::FatalStop::setHook({});
            open();
        },
        ::testing::ExitedWithCode(1), "Failed to initialize the application's saved data");
    EXPECT_EQ(storeBytes(), QByteArray("not a store"));
}

TEST_F(Store, AFailedSaveIsReportedPrintedAndStops)
{
    open().addTimer(QStringLiteral("a"), in(0), in(60));
    // The folder goes away under the running program and a file takes its place.
    ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
    QFile file(storeFolder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The save is part of addTimer(), so its failure comes out of this call.
    EXPECT_THROW(model->addTimer(QStringLiteral("b"), in(0), in(60)), FatalStopped);
    EXPECT_EQ(presenter.errors.size(), 1u);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_TRUE(output.back().startsWith(QStringLiteral("Error saving context: ")));
}

} // namespace

// The schedule lives beside the store; when it is gone (its file damaged and set aside)
// the stored timers are scheduled again from their records at the next start.
TEST_F(Store, TimersWhoseScheduleWasLostAreScheduledAgainAtStart)
{
    open().addTimer(QStringLiteral("Tea"), in(0), in(300));
    open().addTimer(QStringLiteral("Old"), in(-600), in(-60));
    // "Tea" is the upcoming one and so stands at index 0, ahead of the overdue "Old".
    const UserNotification tea = *notificationAt(0);
    model.reset();
    clock.runPosted();
    stopCenter();
    QFile::remove(statePath());
    startCenter();
    // Confirms that the schedule really is gone, so whatever appears after open() must come from
    // the records.
    ASSERT_EQ(center->scheduledCount(), 0u);

    ASSERT_EQ(open().numberOfTimers(), 2);
    ASSERT_EQ(center->scheduledNotifications().size(), 1u) << "only the upcoming one";
    // Equal in every field, identifier included: the entry is restored from the record, not made
    // anew.
    EXPECT_EQ(center->scheduledNotifications().front(), tea);
    // The one already due is not silent: the lost schedule cannot say it was announced.
    ASSERT_EQ(center->deliveredNotifications().size(), 1u);
    EXPECT_EQ(center->deliveredNotifications().front().title, QStringLiteral("Old"));
    clock.advance(300);
    ASSERT_EQ(center->deliveredNotifications().size(), 2u);
    EXPECT_EQ(center->deliveredNotifications().back().identifier, tea.identifier);
}

namespace {

// Keeps the titles in the order of delivery and across restarts. The centre's own list cannot show
// a repeat once it has been emptied.
struct DeliveryCount : platform::usernotifications::UserNotificationCenterDelegate {
    QStringList titles;
    void userNotificationCenterDidDeliverNotification(platform::usernotifications::UserNotificationCenter&,
                                                      const UserNotification& n) override
    {
        titles << n.title;
    }
};

} // namespace

// A timer that fell due while the program was not running, with the schedule that should
// have announced it lost: announced once at the start, and not again at the next, even
// when its notification was dismissed meanwhile.
TEST_F(Store, ADueTimerMissingFromTheScheduleIsAnnouncedOnceAtStart)
{
    struct Case {
        const char* name;
        // Gets the path of the schedule file and its bytes from before "Tea" was added, for the
        // case that puts the older schedule back.
        std::function<void(const QString& path, const QByteArray& before)> damage;
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    auto current = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const Case cases[] = {
        {"truncated", [&](const QString& p, const QByteArray&) { write(p, current(p).left(current(p).size() / 2)); }},
        {"emptied", [&](const QString& p, const QByteArray&) { write(p, QByteArray()); }},
        {"random bytes", [&](const QString& p, const QByteArray&) {
             QByteArray noise;
             for (int i = 0; i < 512; ++i)
                 noise += char((i * 7919 + 13) % 256);
             write(p, noise);
         }},
        {"removed", [](const QString& p, const QByteArray&) { QFile::remove(p); }},
        {"lists of the wrong type", [&](const QString& p, const QByteArray&) {
             // Valid JSON with the expected keys, so the parser accepts it and the types of the
             // lists have to be checked separately.
             write(p, "{\"format\":1,\"scheduled\":\"x\",\"delivered\":5}");
         }},
        // The program stopped between the store's write and the schedule's.
        {"written without its entry", [&](const QString& p, const QByteArray& before) { write(p, before); }},
    };
    DeliveryCount deliveries;
    centerDelegate = &deliveries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliveries.titles.clear();
        open().removeAllTimers();
        open().addTimer(QStringLiteral("Other"), in(0), in(3600));
        // After this restart the schedule file holds "Other" but not "Tea", which is the state the
        // last case returns to.
        restart();
        const QByteArray before = current(statePath());
        model->addTimer(QStringLiteral("Tea"), in(0), in(5));
        model.reset();
        clock.runPosted();
        stopCenter();
        c.damage(statePath(), before);
        // No centre is running while the time jumps, so nothing is announced: "Tea", due after 5
        // seconds, is 55 seconds late at the next start.
        clock.setNow(in(60)); // it fell due while the program was not running

        startCenter();
        EXPECT_EQ(open().numberOfTimers(), 2); // the list is read at start, as the program does
        // Moves no time but lets what is already due be delivered.
        clock.advance(0);
        EXPECT_EQ(deliveries.titles, QStringList{QStringLiteral("Tea")});
        ASSERT_EQ(center->deliveredNotifications().size(), 1u);
        EXPECT_EQ(center->scheduledNotifications().size(), 1u) << "the upcoming one is scheduled again";

        EXPECT_EQ(restart().numberOfTimers(), 2);
        clock.advance(0);
        EXPECT_EQ(deliveries.titles, QStringList{QStringLiteral("Tea")}) << "announced again at the next start";
        // Empties the delivered list, so the restart that follows shows that this list alone does
        // not decide whether a timer was announced.
        center->removeAllDeliveredNotifications(); // dismissed by the user
        EXPECT_EQ(restart().numberOfTimers(), 2);
        clock.advance(0);
        EXPECT_EQ(deliveries.titles, QStringList{QStringLiteral("Tea")}) << "announced again after it was dismissed";
        // Postponed: a new due date is a new announcement.
        model->updateTimer(model->numberOfTimers() - 1, std::nullopt, in(5));
        // "Tea" was overdue and so came after "Other", which is why the last index was the one to
        // postpone.
        clock.advance(5);
        EXPECT_EQ(deliveries.titles, (QStringList{QStringLiteral("Tea"), QStringLiteral("Tea")}));
        model->removeAllTimers();
    }
    // The delegate is a local of this test, so the fixture's pointer is cleared before it goes out
    // of scope.
    centerDelegate = nullptr;
}

TEST_F(Store, ARecordWithoutANotificationCanBeRemoved)
{
    open().addTimer(QStringLiteral("keep"), in(0), in(600));
    model->addTimer(QStringLiteral("bare"), in(0), in(60));
    // Looks for the record by its description, so the test does not depend on where the sort has
    // put it.
    for (int i = 0; i < model->numberOfTimers(); ++i) {
        auto timer = std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(i));
        if (timer->timer_description() == QLatin1String("bare"))
            timer->setValue(TimerKeys::notification, QVariant());
    }
    model->save();
    restart();
    // Without its notification it has no due date either: it reads as blank, sorted last.
    ASSERT_EQ(descriptions(), (std::vector<QString>{QStringLiteral("keep"), QString()}));

    model->removeTimer(1);
    EXPECT_EQ(descriptions(), std::vector<QString>{QStringLiteral("keep")});
    EXPECT_EQ(descriptionsOnDisk(), std::vector<QString>{QStringLiteral("keep")});
    // The removed record has no identifier to look up in the centre, and its removal must not
    // reach the entry that belongs to "keep".
    EXPECT_EQ(center->scheduledCount(), 1u) << "the other timer's notification stays";
}
