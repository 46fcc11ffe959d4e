/*
 * Tests the helpers that find, remove and describe notifications, and the data source that counts
 * rows for a table. The first group works on hand-made notifications and a centre that lives in
 * the fixture; the second adds a real store in a temporary folder, since its helpers need timer
 * records. Both rely on the fixture's centre being the default one, because the static helpers are
 * given no centre and the tests look for their effect in this one. Time moves by the manual clock
 * alone.
 */
#include "model/CoreDataDataModel.h"
#include "model/CoreDataSource.h"
#include "model/ManagedObjectContextHelper.h"
#include "model/NotificationManager.h"
#include "platform/ui/TableView.h"
#include "platform/usernotifications/UserNotificationCenter.h"
#include "support/ManualClockFixture.h"
#include "toolkit/TimeFormatter.h"

#include <QTemporaryDir>

using namespace quillory;
using platform::usernotifications::UserNotification;
using platform::usernotifications::UserNotificationCenter;

namespace {

UserNotification withId(const std::optional<QString>& id, const QString& title = QStringLiteral("t"))
{
    UserNotification n;
    n.identifier = id;
    n.title = title;
    return n;
}

// A centre of its own (no service, nothing on disk) installed as the default.
class Helpers : public testsupport::ManualClockTest {
protected:
    // The centre is a member and already built when this body runs. The destructor body clears the
    // default before that member is destroyed, so the default never points at a dead centre.
    Helpers() { UserNotificationCenter::setDefaultCenter(&center); }
    ~Helpers() override { UserNotificationCenter::setDefaultCenter(nullptr); }

    // The delivery date is relative to the manual clock: 0 seconds means due now, 60 means a
    // minute ahead.
    UserNotification at(const QString& id, double seconds)
    {
        UserNotification n = withId(id);
        n.deliveryDate = clock.now().addMSecs(qint64(seconds * 1000));
        return n;
    }

    UserNotificationCenter center{UserNotificationCenter::Options{}};
};

TEST_F(Helpers, LookupMatchesPresentEqualIdentifiersOnlyAndTakesTheFirst)
{
    // Two entries share the identifier "a", and the titles tell which one a lookup returned. The
    // entry without an identifier comes first, so a lookup that treated missing as equal would hit
    // it.
    const std::vector<UserNotification> list{withId(std::nullopt, "anonymous"), withId(QStringLiteral("a"), "first a"),
                                             withId(QStringLiteral("b")), withId(QStringLiteral("a"), "second a")};
    struct Case {
        const char* name;
        std::optional<QString> id;
        std::vector<UserNotification> list;
        std::optional<QString> title;
    };
    // The last row separates an empty identifier from a missing one: it must skip the first entry,
    // which has none, and find the second, whose identifier is present but empty.
    const std::vector<Case> cases{
        {"the earlier of two", QStringLiteral("a"), list, QStringLiteral("first a")},
        {"no identifier matches nothing, not even none", std::nullopt, list, std::nullopt},
        {"empty list", QStringLiteral("a"), {}, std::nullopt},
        {"compared as whole text", QStringLiteral("A"), list, std::nullopt},
        {"empty identifier is an identifier", QString(), {withId(std::nullopt), withId(QString(), "empty")},
         QStringLiteral("empty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = NotificationManager::notificationWithIdentifier(withId(c.id), c.list);
        EXPECT_EQ(found ? std::optional<QString>(found->title) : std::nullopt, c.title);
    }
    // Two missing identifiers do not count as the same, which is what keeps a notification without
    // one from matching another.
    EXPECT_FALSE(NotificationManager::haveSameIdentifier(withId(std::nullopt), withId(std::nullopt)));
}

TEST_F(Helpers, RemovalWithdrawsTheScheduledAndTheDeliveredCopyOfThatIdentifierOnly)
{
    center.scheduleNotification(at(QStringLiteral("delivered"), 0));
    center.scheduleNotification(at(QStringLiteral("other"), 0));
    // Advancing by zero delivers what is due now without moving time. The two scheduled afterwards
    // lie 60 s ahead, so the test starts with two delivered and two waiting.
    clock.advance(0);
    center.scheduleNotification(at(QStringLiteral("scheduled"), 60));
    center.scheduleNotification(at(QStringLiteral("stays"), 60));
    ASSERT_EQ(center.deliveredNotifications().size(), 2u);

    NotificationManager::removeNotificationWithIdentifier(withId(QStringLiteral("delivered")));
    NotificationManager::removeNotificationWithIdentifier(withId(QStringLiteral("scheduled")));
    // An unknown identifier and a missing one must remove nothing. Of the four notifications just
    // "other" and "stays" may be left, one in each list.
    NotificationManager::removeNotificationWithIdentifier(withId(QStringLiteral("nowhere")));
    NotificationManager::removeNotificationWithIdentifier(withId(std::nullopt));

    ASSERT_EQ(center.deliveredNotifications().size(), 1u);
    EXPECT_EQ(center.deliveredNotifications().front().identifier, QStringLiteral("other"));
    ASSERT_EQ(center.scheduledCount(), 1u);
    EXPECT_EQ(center.scheduledNotifications().front().identifier, QStringLiteral("stays"));
    EXPECT_EQ(NotificationManager::scheduledNotificationMatching(withId(QStringLiteral("stays")))->identifier,
              QStringLiteral("stays"));
    EXPECT_FALSE(NotificationManager::deliveredNotificationMatching(withId(QStringLiteral("delivered"))));
}

TEST(NotificationActionIdentifier, ExactRawValuesOnly)
{
    using Id = NotificationManager::NotificationActionIdentifier;
    struct Case {
        QString raw;
        std::optional<Id> id;
    };
    // Case, a trailing space and extra characters all make a text unknown; matching by prefix
    // would wrongly accept the row ending in X.
    const std::vector<Case> cases{
        {QStringLiteral("RemindMeIn5Minutes"), Id::RemindMeIn5Minutes},
        {QStringLiteral("RemindMeIn1Hour"), Id::RemindMeIn1Hour},
        {QStringLiteral("RemindMeTomorrow"), Id::RemindMeTomorrow},
        {QStringLiteral("Ignore"), Id::Ignore},
        {QStringLiteral("ignore"), std::nullopt},
        {QStringLiteral("Ignore "), std::nullopt},
        {QStringLiteral("RemindMeIn5MinutesX"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(NotificationManager::actionIdentifier(c.raw), c.id);
        // The way back is checked just for rows that name an action, since the others have no
        // value to convert.
        if (c.id) {
            EXPECT_EQ(NotificationManager::rawValue(*c.id), c.raw);
        }
    }
}

// A store of its own in a private data folder, for the helpers that work on records.
class WithStore : public Helpers {
protected:
    WithStore()
    {
        // The variable has to be set before the model is created, or the store would open in
        // another data folder.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        model = std::make_unique<CoreDataDataModel>();
    }
    std::shared_ptr<Timer> timerAt(int index)
    {
        // Gives null when the object at that row is not a Timer, so the tests use it for rows they
        // have just added.
        return std::dynamic_pointer_cast<Timer>(model->arrayController()->objectAtArrangedObjectIndex(index));
    }

    QTemporaryDir dir;
    // Declared after dir and therefore destroyed first: the store is closed before its folder is
    // deleted, and the base class's centre outlives both.
    std::unique_ptr<CoreDataDataModel> model;
};

TEST_F(WithStore, InformativeTextIsTheSpanOfTheTimerAndNeedsADeliveryDate)
{
    model->addTimer(QStringLiteral("tea"), clock.now(), clock.now().addSecs(600));
    auto timer = timerAt(0);
    // This is a copy, so an edit reaches the record through setTimer_notification and not before.
    // The stale text proves that the helper rewrites it.
    auto n = *timer->timer_notification();
    n.informativeText = QStringLiteral("stale");
    timer->setTimer_notification(n);
    // Moving the creation date back 5400 s while the due date stays 600 s ahead makes a span of
    // 6000 s, or 1 h 40 min. A text computed from the span at creation would still say 10 minutes
    // and fail.
    timer->setTimer_creation_date(clock.now().addSecs(-5400));

    NotificationManager::informativeTextFor(*timer);
    EXPECT_EQ(timer->timer_notification()->informativeText,
              TimeFormatter::defaultTimerTitle(clock.now().addSecs(-5400), clock.now().addSecs(600)));

    // With the delivery date gone the helper must leave the text alone, so "kept" has to survive
    // the second call.
    n = *timer->timer_notification();
    n.informativeText = QStringLiteral("kept");
    n.deliveryDate.reset();
    timer->setTimer_notification(n);
    NotificationManager::informativeTextFor(*timer);
    EXPECT_EQ(timer->timer_notification()->informativeText, QStringLiteral("kept"));
}

TEST_F(WithStore, TheTableCountsTheArrangedTimersThroughTheDataSourceOnEveryReload)
{
    CoreDataSource source(model->coreDataManager());
    platform::ui::TableView table;
    // The provider holds source by reference and is asked on reload, so source must stay alive as
    // long as the table reloads.
    table.setRowCountProvider([&](platform::ui::TableView& t) { return source.numberOfRowsInTableView(t); });
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 0);
    model->addTimer(QStringLiteral("a"), clock.now(), clock.now().addSecs(60));
    model->addTimer(QStringLiteral("b"), clock.now(), clock.now().addSecs(120));
    // Two adds are followed by one reload, which must pick up both; after the removal a further
    // reload brings the count down to 1.
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 2);
    model->removeTimer(0);
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 1);
    // Compares addresses: the source must work on the model's own manager, not on a copy that
    // would miss later changes.
    EXPECT_EQ(&source.coreDataManager(), &model->coreDataManager());
}

} // namespace
