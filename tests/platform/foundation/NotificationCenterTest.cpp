/*
 * Checks who is called, in what order, when observers come and go and when posts are nested or
 * made from several threads. Handlers append to a shared list, and the whole list is compared, so
 * both a missing and an extra call fail. An observer lasts as long as its token, which is why the
 * tests keep the tokens in variables.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <thread>

using namespace platform::foundation;

namespace {

TEST(NotificationCenter, DeliversInRegistrationOrderFilteredByNameAndObject)
{
    NotificationCenter center;
    int sender = 0;
    int other = 0;
    QStringList calls;
    auto a = center.addObserver("n", nullptr, [&](const Notification&) { calls << "any"; });
    auto b = center.addObserver("n", &sender, [&](const Notification&) { calls << "sender"; });
    auto c = center.addObserver("m", nullptr, [&](const Notification&) { calls << "other-name"; });
    auto d = center.addObserver("n", nullptr, [&](const Notification&) { calls << "any-again"; });

    // The sender's post reaches the two unfiltered observers and the one bound to it, in order of
    // registration; the second post skips the bound one. That gives 3 + 2 = 5 calls.
    center.post("n", &sender);
    center.post("n", &other);

    EXPECT_EQ(calls, (QStringList{"any", "sender", "any-again", "any", "any-again"}));
}

TEST(NotificationCenter, ObserverRemovingItselfAndALaterObserverDuringDelivery)
{
    NotificationCenter center;
    QStringList calls;
    // Declared before the handlers, which capture them by reference.
    std::optional<ObserverToken> first, second, third;
    first = center.addObserver("n", nullptr, [&](const Notification&) {
        calls << "first";
        // Removes the handler while it is running. It still uses its captures on the next line, so
        // the center has to keep it alive until it returns.
        first.reset();  // itself
        third.reset();  // one not yet called
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { calls << "second"; });
    third = center.addObserver("n", nullptr, [&](const Notification&) { calls << "third"; });

    center.post("n");
    center.post("n");
    // In the first post "third" is removed before its turn; the second post finds "second" alone.
    EXPECT_EQ(calls, (QStringList{"first", "second", "second"}));
}

TEST(NotificationCenter, ObserverAddedDuringDeliveryGetsOnlyLaterPosts)
{
    NotificationCenter center;
    QStringList calls;
    std::vector<ObserverToken> added;
    auto t = center.addObserver("n", nullptr, [&](const Notification&) {
        calls << "outer";
        // Adds once, on the first post, so the second post calls two observers and the list ends
        // at three.
        if (added.empty())
            added.push_back(center.addObserver("n", nullptr, [&](const Notification&) { calls << "added"; }));
    });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, (QStringList{"outer", "outer", "added"}));
}

TEST(NotificationCenter, NestedPostsThreeDeep)
{
    NotificationCenter center;
    QStringList calls;
    auto a = center.addObserver("a", nullptr, [&](const Notification&) { calls << "a"; center.post("b"); calls << "a-end"; });
    auto b = center.addObserver("b", nullptr, [&](const Notification&) { calls << "b"; center.post("c"); });
    auto c = center.addObserver("c", nullptr, [&](const Notification&) { calls << "c"; });
    center.post("a");
    // A nested post finishes before the outer handler goes on, hence "a-end" comes last.
    EXPECT_EQ(calls, (QStringList{"a", "b", "c", "a-end"}));
}

TEST(NotificationCenter, TokenOutlivingTheCenterIsHarmless)
{
    std::optional<ObserverToken> token;
    {
        NotificationCenter center;
        token = center.addObserver("n", nullptr, [](const Notification&) {});
    }
    // The center is already gone; the token must cope with having nothing to unregister from.
    token.reset();
    SUCCEED();
}

TEST(NotificationCenter, PostsFromManyThreadsReachTheObserver)
{
    NotificationCenter center;
    // Atomic because the handler can run on several posting threads at once.
    std::atomic<int> count{0};
    auto t = center.addObserver("n", nullptr, [&](const Notification&) { ++count; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 500; ++j)
                center.post("n");
        });
    for (auto& th : threads)
        th.join();
    // Four threads of 500 posts each; the joins above ensure that they have finished.
    EXPECT_EQ(count.load(), 2000);
}

} // namespace
