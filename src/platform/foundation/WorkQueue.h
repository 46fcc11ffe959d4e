#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform::foundation {

// One serial worker thread, FIFO.
class WorkQueue {
public:
    explicit WorkQueue(const char* name = "work");
    ~WorkQueue(); // runs what is queued, then joins
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void async(std::function<void()> fn);
    bool isCurrent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs body(0) … body(iterations - 1) side by side, each on a thread of its own (the
// caller's among them), and returns when all have. Without threads to be had, the
// caller runs the rest itself.
void concurrentPerform(int iterations, const std::function<void(int)>& body);

// Counts work in flight. An extra leave() is harmless; the count never goes negative.
class DispatchGroup {
public:
    DispatchGroup();
    ~DispatchGroup();

    void enter();
    void leave();
    int count() const;
    // Waits until the count is zero; false on time-out. On the main thread it never
    // blocks: it answers at once whether the count is zero.
    bool wait(std::chrono::milliseconds timeout);
    // As wait(timeout), without a time-out.
    bool wait();
    // Runs `fn` on the main queue once the count is zero (at once if it is).
    void notify(std::function<void()> fn);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace platform::foundation
