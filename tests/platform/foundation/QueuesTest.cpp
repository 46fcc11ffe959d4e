/*
 * Checks the ordering, threading and lifetime rules of the main queue, the worker queue, the
 * parallel loop and the dispatch group. Tests built on the fixture turn the main queue by hand:
 * posted work runs in clock.runPosted() and delayed work in clock.advance(), so a test can look at
 * the state between posting and running. Where real threads take part, joins, atomics and the
 * queue's destructor order their writes before the main thread reads them.
 */
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/WorkQueue.h"
#include "support/ManualClockFixture.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

using namespace platform::foundation;
using namespace std::chrono_literals;

namespace {

class Queues : public testsupport::ManualClockTest {};

TEST_F(Queues, MainQueueRunsInOrderFromAnyThreadAndAfterItsDelay)
{
    QStringList order;
    // Posted first yet expected last: the delay decides, not the order of the calls.
    MainQueue::asyncAfter(2.0, [&] { order << "late"; });
    MainQueue::async([&] { order << "first"; });
    std::thread worker([&] { MainQueue::async([&] { order << "from worker"; }); });
    // Joining here fixes the expected order, because the worker's job is then posted before
    // "third".
    worker.join();
    MainQueue::async([&] { order << "third"; });
    clock.runPosted();
    EXPECT_EQ(order, (QStringList{"first", "from worker", "third"}));
    // An advance of 1.9 leaves the delayed job pending, and a further 0.1 brings the total to 2.0,
    // where it falls due.
    clock.advance(1.9);
    EXPECT_EQ(order.size(), 3);
    clock.advance(0.1);
    EXPECT_EQ(order.last(), QStringLiteral("late"));
}

TEST_F(Queues, WeakDispatchIsSkippedOnceTheTargetIsGone)
{
    auto kept = std::make_shared<int>(1);
    auto dropped = std::make_shared<int>(2);
    std::vector<int> seen;
    MainQueue::asyncWeak<int>(kept, [&](int& v) { seen.push_back(v); });
    MainQueue::asyncWeak<int>(dropped, [&](int& v) { seen.push_back(v); });
    // The target goes after the dispatch and before the turn. The queued job must therefore hold
    // no owning reference, and must look at the target when it runs, not when it is posted.
    dropped.reset();
    clock.runPosted();
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST_F(Queues, SyncFromAWorkerRunsOnTheMainThreadAndWaits)
{
    // Atomic because the worker sets it while the main thread polls it. ranOn can be a plain
    // variable, since it is read after the join.
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        MainQueue::sync([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    // The main thread turns its queue until the worker's call has come and gone.
    while (!returned) {
        // The worker stays blocked in sync() until the main queue turns. Joining it before this
        // loop would deadlock, each thread waiting for the other.
        clock.runPosted();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    bool inline_ = false;
    // On the main thread sync() has to run the job in place. Queuing it and waiting would block
    // the one thread that could run it.
    MainQueue::sync([&] { inline_ = true; });
    EXPECT_TRUE(inline_);
}

TEST(WorkQueue, RunsJobsInOrderOnItsOwnThreadAndFinishesThemWhenDestroyed)
{
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> onWorker{true};
    {
        // The inner block makes the queue's destructor the synchronisation point: jobs still
        // queued there must run before it returns. What they capture by reference is declared
        // outside the block and so outlives them.
        WorkQueue queue("test");
        EXPECT_FALSE(queue.isCurrent());
        for (int i = 0; i < 100; ++i) {
            // i is captured by value because the loop has usually moved on by the time the job
            // runs.
            queue.async([&, i] {
                if (!queue.isCurrent())
                    onWorker = false;
                std::lock_guard lock(mutex);
                order.push_back(i);
            });
        }
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(onWorker);
}

// Each index runs once, side by side: every one waits until all have started, which
// only threads of their own can do. The caller is one of them.
TEST(ConcurrentPerform, RunsEachIndexOnceAllAtOnceTheCallerAmongThem)
{
    // Zero must run nothing, one needs the caller alone, and four need the caller and three more
    // threads.
    for (const int iterations : {0, 1, 4}) {
        std::mutex mutex;
        std::vector<int> ran;
        std::set<std::thread::id> threads;
        std::atomic<int> started{0};
        concurrentPerform(iterations, [&](int i) {
            ++started;
            // The deadline turns a serial implementation into a failure instead of a hang: index 0
            // would give up after ten seconds, and one thread would be counted where four are
            // expected.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started < iterations && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            std::lock_guard lock(mutex);
            ran.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
        // Indices finish in no fixed order, so sorting leaves missing or repeated ones as the
        // possible differences.
        std::sort(ran.begin(), ran.end());
        std::vector<int> expected(static_cast<std::size_t>(iterations));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(ran, expected) << iterations;
        EXPECT_EQ(threads.size(), std::size_t(iterations));
        if (iterations > 0) {
            EXPECT_TRUE(threads.count(std::this_thread::get_id()));
        }
    }
}

TEST_F(Queues, GroupNotifiesOnTheMainQueueAtZeroAndIgnoresExtraLeaves)
{
    DispatchGroup group;
    int notified = 0;
    group.leave(); // nothing entered: harmless
    EXPECT_EQ(group.count(), 0);
    group.enter();
    group.enter();
    // Registered at a count of two, so the first leave() must not fire it and the second must.
    group.notify([&] { ++notified; });
    group.leave();
    clock.runPosted();
    EXPECT_EQ(notified, 0);
    group.leave();
    EXPECT_EQ(notified, 0); // on the main queue, not inside leave()
    clock.runPosted();
    EXPECT_EQ(notified, 1);
    group.leave();
    EXPECT_EQ(group.count(), 0);
    group.notify([&] { ++notified; }); // already zero: on the next turn
    clock.runPosted();
    EXPECT_EQ(notified, 2);
}

TEST_F(Queues, GroupWaitTimesOutOnAWorkerAndNeverBlocksTheMainThread)
{
    DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.wait(10s)); // main thread: answers at once
    bool timedOut = false;
    // Off the main thread the time-out is really waited for. The one enter() is still outstanding,
    // so the answer is false.
    std::thread waiter([&] { timedOut = !group.wait(1ms); });
    waiter.join();
    EXPECT_TRUE(timedOut);

    // A worker waits until another leaves: with a time-out, with the longest one there
    // is (which must not overflow into no wait at all), and without one.
    const std::function<bool()> waits[] = {[&] { return group.wait(60s); },
                                           [&] { return group.wait(std::chrono::milliseconds::max()); },
                                           [&] { return group.wait(); }};
    for (const auto& wait : waits) {
        std::atomic<bool> done = false, left = false;
        bool answer = false;
        std::thread waiting([&] {
            answer = wait();
            done = true;
        });
        // Gives the waiting thread time to get into wait(). One that returned early would have set
        // done by the check below.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done) << "returned while work was outstanding";
        WorkQueue worker;
        worker.async([&] {
            // Set before leave(), so a wait that ends because of that leave finds it true.
            left = true;
            group.leave();
        });
        waiting.join();
        EXPECT_TRUE(left);
        EXPECT_TRUE(answer);
        // Brings the count back to one for the next kind of wait. After the last round the leave()
        // below the loop takes it to zero again.
        group.enter();
    }
    group.leave();
    // With nothing outstanding even a zero time-out succeeds, so false means work is left, not
    // merely that no time was given.
    EXPECT_TRUE(group.wait(0ms));
    EXPECT_TRUE(group.wait());
}

} // namespace
