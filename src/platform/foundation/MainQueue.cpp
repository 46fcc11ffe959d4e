/*
 * Puts work on the main thread by handing it to the current Clock, and builds a blocking call on
 * top of async().
 */
#include "platform/foundation/MainQueue.h"

#include "platform/foundation/Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace platform::foundation::MainQueue {

void async(std::function<void()> fn)
{
    Clock::current().post(std::move(fn));
}

void asyncAfter(double seconds, std::function<void()> fn)
{
    Clock::current().scheduleAfter(seconds, std::move(fn));
}

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void sync(const std::function<void()>& fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    async([&] {
        fn();
        // The closure uses locals of the waiting thread. Notifying under the lock keeps sync()
        // from returning, and destroying them, before notify_one() is done.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

} // namespace platform::foundation::MainQueue
