/*
 * Drives timers and scheduled tasks on a manual clock, where time passes only when a test calls
 * advance(), so due times and order can be compared exactly. The fixture supplies the clock that
 * the Timer factories use without being handed it, while the epoch test installs its own through
 * ScopedClock. Two tests stand apart: one checks that the fixture itself reports leftover tasks,
 * and the last uses the real system clock with a worker thread and an event loop.
 */
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Timer.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest-spi.h>

#include <QStringList>

#include <optional>

#include <thread>
#include <vector>

using namespace platform::foundation;

namespace {

// Gives the suite its own name; the clock member comes from the base fixture.
class ClockTimer : public testsupport::ManualClockTest {};

TEST_F(ClockTimer, AdvanceFiresDueTasksInOrderWithNowAtEachDueTime)
{
    const QDateTime start = clock.now();
    std::vector<std::pair<QString, qint64>> fired;
    auto record = [&](const char* name) {
        // The name is captured by value because the parameter is gone once record() returns, long
        // before the task runs.
        return [&, name] { fired.emplace_back(QString::fromLatin1(name), start.msecsTo(clock.now())); };
    };
    clock.scheduleAfter(2.0, record("b"));
    clock.scheduleAfter(1.0, record("a"));
    clock.scheduleAfter(2.0, record("c")); // same time: scheduling order
    clock.scheduleAfter(5.0, record("late"));

    clock.advance(3.0);

    const std::vector<std::pair<QString, qint64>> expected{{"a", 1000}, {"b", 2000}, {"c", 2000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(start.msecsTo(clock.now()), 3000);
    EXPECT_EQ(clock.pendingTaskCount(), 1u);
    // Advances add up: 3.0 and 2.0 reach 5.0, so a task due exactly at the end of an advance still
    // fires.
    clock.advance(2.0);
    EXPECT_EQ(fired.back(), std::make_pair(QStringLiteral("late"), qint64(5000)));
}

TEST_F(ClockTimer, TasksScheduledWhileAdvancingFireWithinTheSameAdvance)
{
    QStringList order;
    clock.scheduleAfter(1.0, [&] {
        order << "first";
        clock.scheduleAfter(0.5, [&] { order << "nested"; });
        MainQueue::async([&] { order << "posted"; });
    });
    clock.scheduleAfter(1.2, [&] { order << "second"; });
    clock.advance(2.0);
    // "first" runs at 1.0, and the posted call runs before the clock moves on. "second" is due at
    // 1.2 and "nested" at 1.0 + 0.5 = 1.5, so the nested one comes last although it was scheduled
    // from the earliest task.
    EXPECT_EQ(order, (QStringList{"first", "posted", "second", "nested"}));
}

TEST_F(ClockTimer, CancelledTaskNeverRuns)
{
    bool ran = false;
    auto id = clock.scheduleAfter(1.0, [&] { ran = true; });
    clock.cancel(id);
    // Cancelling an id a second time must do no harm.
    clock.cancel(id);
    clock.advance(2.0);
    EXPECT_FALSE(ran);
}

TEST_F(ClockTimer, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
    int ticks = 0;
    auto timer = Timer::repeating(1.0, [&](Timer& t) {
        // Ten intervals fit into the advance, so without the invalidation the count would be 10.
        if (++ticks == 3)
            t.invalidate();
    });
    clock.advance(10.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ClockTimer, SingleShotIsInvalidAfterFiring)
{
    int ticks = 0;
    auto timer = Timer::singleShot(0.3, [&](Timer&) { ++ticks; });
    EXPECT_TRUE(timer->isValid());
    clock.advance(0.29);
    EXPECT_EQ(ticks, 0);
    // 0.29 and 0.01 add up to the due time itself, so the timer has to fire at 0.3 and not only
    // after it.
    clock.advance(0.01);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->isValid());
    clock.advance(5);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ClockTimer, TimerReleasedInsideItsOwnCallbackIsSafe)
{
    std::unique_ptr<Timer> timer;
    int ticks = 0;
    timer = Timer::repeating(0.1, [&](Timer&) {
        ++ticks;
        // Destroys the Timer while its callback is still running, so the code that fires it may
        // not touch the object afterwards, and no next tick may be scheduled.
        timer.reset();
    });
    clock.advance(1.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST_F(ClockTimer, FiringNowRunsOnceAtOnceThenOnSchedule)
{
    int ticks = 0;
    auto timer = Timer::repeatingFiringNow(1.0, [&](Timer&) { ++ticks; });
    // The first call happens inside the factory, before the clock has moved; the ticks at 1.0 and
    // 2.0 then make three.
    EXPECT_EQ(ticks, 1);
    clock.advance(2.0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ClockTimer, DestroyingTheHandleStopsTheTimer)
{
    int ticks = 0;
    {
        auto timer = Timer::repeating(1.0, [&](Timer&) { ++ticks; });
        clock.advance(1.0);
    }
    clock.advance(5.0);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ClockTimer, DeleteLaterReleasesOnTheNextTurn)
{
    struct Probe {
        // Must be set before the probe is destroyed, since the destructor writes through it
        // unchecked.
        bool* gone = nullptr;
        ~Probe() { *gone = true; }
    };
    bool gone = false;
    auto probe = std::make_unique<Probe>();
    probe->gone = &gone;
    deleteLater(std::move(probe));
    EXPECT_FALSE(gone);
    clock.runPosted();
    EXPECT_TRUE(gone);
}

TEST_F(ClockTimer, WallClockJumpDoesNotFireMonotonicTasks)
{
    bool ran = false;
    clock.scheduleAfter(10.0, [&] { ran = true; });
    // The wall time moves an hour past the ten-second delay, yet the task counts only time passed
    // by advance().
    clock.setNow(clock.now().addSecs(3600));
    clock.runPosted();
    EXPECT_FALSE(ran);
    clock.advance(10.0);
    EXPECT_TRUE(ran);
}

// A test's clock made where the last one was freed has the same address, and its task
// ids start at 1 again: a timer of the old clock must not cancel the new clock's task.
TEST(ClockEpochs, ATimerOfAFreedClockNeverCancelsTheTaskOfTheClockMadeInItsPlace)
{
    // An optional builds its value in its own storage, so the second emplace puts the new clock at
    // the address of the first.
    std::optional<ManualClock> slot;
    slot.emplace();
    const ManualClock* first = &*slot;
    const std::uint64_t firstEpoch = slot->epoch();
    std::unique_ptr<Timer> old;
    {
        // This scope ends before the slot is emptied, so the ScopedClock does not outlive its
        // clock; the timer, held outside, does.
        ScopedClock scope(*slot);
        old = Timer::singleShot(5, [](Timer&) {});
    }
    slot.reset();
    slot.emplace();
    ASSERT_EQ(&*slot, first) << "the new clock is not where the old one was";
    EXPECT_NE(slot->epoch(), firstEpoch);

    ScopedClock scope(*slot);
    int fired = 0;
    auto current = Timer::singleShot(5, [&](Timer&) { ++fired; });
    // Were the clock recognised by address and task id alone, this would cancel the task of the
    // current timer and leave fired at 0.
    old.reset(); // its task id is the new timer's too
    slot->advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(slot->pendingTaskCount(), 0u);
}

// A fixture made by hand instead of by the test runner. The empty TestBody() makes the class
// concrete, and as SetUp() and TearDown() are not called here, the check for leftover tasks has to
// happen on destruction.
class TestLeavingATask : public testsupport::ManualClockTest {
public:
    void TestBody() override {}
    void schedule() { clock.scheduleAfter(1, [] {}); }
};

TEST(ManualClockFixture, ATaskLeftOnTheTestsClockFailsTheTest)
{
    // The inner block destroys the object before the macro looks at the failures, and the macro
    // wants exactly one, with this text.
    EXPECT_NONFATAL_FAILURE(
        {
            TestLeavingATask test;
            test.schedule();
        },
        "tasks left on the test's clock");
    TestLeavingATask clean; // and one that leaves nothing passes
}

TEST(ReferenceDate, SecondsSince2001)
{
    EXPECT_EQ(Clock::secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)), 60.0);
    EXPECT_EQ(Clock::secondsSinceReferenceDate(QDateTime(QDate(2000, 12, 31), QTime(23, 59), Qt::UTC)), -60.0);
}

} // namespace

#include <QEventLoop>

namespace {

// On the real clock: a task scheduled from a worker and cancelled before the main
// thread armed it never runs; a later task proves the loop got that far.
TEST(SystemClockThreads, CancelBeforeTheMainThreadArmsTheTask)
{
    SystemClock& clock = SystemClock::instance();
    bool cancelledRan = false;
    bool keptRan = false;
    Clock::TaskId cancelled = 0;
    std::thread worker([&] {
        cancelled = clock.scheduleAfter(0, [&] { cancelledRan = true; });
        clock.scheduleAfter(0, [&] { keptRan = true; });
    });
    // Joining makes the id written by the worker readable here. The main thread has not entered
    // its event loop yet, so the cancel comes before either task can be armed there.
    worker.join();
    clock.cancel(cancelled);

    QEventLoop loop;
    // Due after both zero-delay tasks, so the loop quits only once the kept one has had its turn.
    clock.scheduleAfter(0.05, [&] { loop.quit(); });
    loop.exec();
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(keptRan);
}

} // namespace
