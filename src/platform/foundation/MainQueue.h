#pragma once

#include <functional>
#include <memory>

namespace platform::foundation {

// The main thread's queue, on the current Clock.
namespace MainQueue {

// Runs `fn` on the main thread on a later turn. Thread-safe, FIFO.
void async(std::function<void()> fn);
// Runs `fn` on the main thread after `seconds` of the clock.
void asyncAfter(double seconds, std::function<void()> fn);
// As async, but skipped when `target` is gone by then.
template <typename T>
void asyncWeak(const std::shared_ptr<T>& target, std::function<void(T&)> fn)
{
    std::weak_ptr<T> weak = target;
    async([weak, fn = std::move(fn)] {
        if (auto strong = weak.lock())
            fn(*strong);
    });
}
// Runs `fn` on the main thread and waits for it; inline when called on the main thread.
void sync(const std::function<void()>& fn);
bool isMainThread();

} // namespace MainQueue

// Deletes an object on the next turn of the loop: for objects released from inside
// one of their own callbacks.
template <typename T>
void deleteLater(std::unique_ptr<T> object)
{
    if (!object)
        return;
    std::shared_ptr<T> holder(std::move(object));
    MainQueue::async([holder]() mutable { holder.reset(); });
}

} // namespace platform::foundation
