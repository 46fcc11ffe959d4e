/*
 * Runs closures away from the calling thread and tracks when work in flight is finished. WorkQueue
 * feeds a mutex-guarded deque to one thread that sleeps on a condition variable; DispatchGroup
 * pairs a counter with a condition variable of its own and posts its notify callbacks to
 * MainQueue. Jobs run and callbacks are posted with the lock released, so they can use the same
 * object again. concurrentPerform() shares no state with either class and starts its threads anew
 * for each call.
 */
#include "platform/foundation/WorkQueue.h"

#include "platform/foundation/MainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::foundation {

struct WorkQueue::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
};

WorkQueue::WorkQueue(const char* name)
    : d(std::make_unique<Impl>())
{
    (void)name;
    d->thread = std::thread([impl = d.get()] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(impl->mutex);
                // The predicate is tested under the lock, so a job queued before the wait begins
                // is not missed and a spurious wake-up goes back to sleep.
                impl->wake.wait(lock, [&] { return impl->stopping || !impl->jobs.empty(); });
                // An empty deque here implies stopping. Testing the deque instead of the flag
                // drains what is left: with two jobs queued at destruction, both run before the
                // thread ends.
                if (impl->jobs.empty())
                    return;
                job = std::move(impl->jobs.front());
                impl->jobs.pop_front();
            }
            job();
        }
    });
}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard lock(d->mutex);
        // Set under the mutex so that it cannot fall between the worker's test and its sleep,
        // which would lose the wake-up and hang the join.
        d->stopping = true;
    }
    d->wake.notify_one();
    if (d->thread.joinable())
        d->thread.join();
}

void WorkQueue::async(std::function<void()> fn)
{
    {
        std::lock_guard lock(d->mutex);
        d->jobs.push_back(std::move(fn));
    }
    d->wake.notify_one();
}

bool WorkQueue::isCurrent() const
{
    return std::this_thread::get_id() == d->thread.get_id();
}

struct DispatchGroup::Impl {
    mutable std::mutex mutex;
    std::condition_variable zero;
    int count = 0;
    std::vector<std::function<void()>> waiting;
};

DispatchGroup::DispatchGroup()
    : d(std::make_shared<Impl>())
{
}

DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::enter()
{
    std::lock_guard lock(d->mutex);
    ++d->count;
}

void DispatchGroup::leave()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(d->mutex);
        if (d->count == 0)
            return;
        if (--d->count == 0) {
            // Swapping empties the list under the lock, so each callback is posted once and the
            // next round of enter() and leave() starts afresh.
            ready.swap(d->waiting);
            d->zero.notify_all();
        }
    }
    for (auto& fn : ready)
        MainQueue::async(std::move(fn));
}

int DispatchGroup::count() const
{
    std::lock_guard lock(d->mutex);
    return d->count;
}

bool DispatchGroup::wait(std::chrono::milliseconds timeout)
{
    // The condition variable counts in nanoseconds: a time-out past what they hold (some
    // 292 years) would overflow, so it means no time-out at all.
    if (timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds::max()) / 2)
        return wait();
    std::unique_lock lock(d->mutex);
    if (MainQueue::isMainThread())
        return d->count == 0;
    return d->zero.wait_for(lock, timeout, [&] { return d->count == 0; });
}

bool DispatchGroup::wait()
{
    std::unique_lock lock(d->mutex);
    if (MainQueue::isMainThread())
        return d->count == 0;
    d->zero.wait(lock, [&] { return d->count == 0; });
    return true;
}

void DispatchGroup::notify(std::function<void()> fn)
{
    {
        // Testing the count and storing `fn` under one lock keeps a concurrent leave() from
        // reaching zero in between and stranding the callback.
        std::lock_guard lock(d->mutex);
        if (d->count > 0) {
            d->waiting.push_back(std::move(fn));
            return;
        }
    }
    MainQueue::async(std::move(fn));
}

void concurrentPerform(int iterations, const std::function<void(int)>& body)
{
    std::vector<std::thread> helpers;
    // Index 0 is kept for the caller. With 4 iterations and no thread to be had for index 3,
    // helpers run 1 and 2, and the caller runs 3, then 0.
    int started = 1;
    for (; started < iterations; ++started) {
        try {
            helpers.emplace_back(body, started);
        } catch (const std::system_error&) {
            break;
        }
    }
    for (int i = started; i < iterations; ++i)
        body(i);
    if (iterations > 0)
        body(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace platform::foundation
