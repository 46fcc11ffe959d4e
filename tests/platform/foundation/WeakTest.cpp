/*
 * Checks that a guarded callback and a weak handle stop reaching their owner once it is destroyed,
 * or once it revokes its handles during destruction. The guard is tested inside a std::function,
 * through its copies, and from an owner's own destructor.
 */
#include "platform/foundation/Weak.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::foundation::guarded;
using platform::foundation::Weakable;
using platform::foundation::WeakRef;

namespace {

struct Owner : Weakable {
    int calls = 0;
    int last = 0;
};

// An owner whose destructor hears a callback it handed out: by then the callback is dropped.
struct TearingDown : Weakable {
    std::function<void()> pending;
    bool reached = false;
    ~TearingDown() override
    {
        // Has to come before the call: in the destructor body the members are still alive, so
        // without the revocation the guarded callback would run on a half-destroyed owner.
        revokeWeakHandles();
        pending();
    }
};

TEST(Guarded, CallsWhileTheOwnerLivesAndDropsTheCallOnceItIsGone)
{
    auto owner = std::make_unique<Owner>();
    std::function<void(int)> callback = guarded(owner.get(), [o = owner.get()](int value) {
        ++o->calls;
        o->last = value;
    });
    callback(7);
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(owner->last, 7);

    WeakRef<Owner> handle(owner.get());
    const std::function<void(int)> copy = callback; // copies guard alike
    owner.reset();
    EXPECT_FALSE(handle);
    callback(8); // would write to freed memory if called
    copy(9);
}

TEST(Guarded, ACallbackReachedDuringItsOwnersDestructionIsDropped)
{
    auto owner = std::make_unique<TearingDown>();
    TearingDown* raw = owner.get();
    owner->pending = guarded(raw, [raw] { raw->reached = true; });
    bool reachedBeforeEnd = true;
    // The wrapper reads the flag while the object still exists, since raw dangles after reset().
    // reachedBeforeEnd starts as true, so the test also fails if the destructor never calls the
    // wrapper.
    owner->pending = [inner = std::move(owner->pending), raw, &reachedBeforeEnd] {
        inner();
        reachedBeforeEnd = raw->reached;
    };
    owner.reset();
    EXPECT_FALSE(reachedBeforeEnd);
}

TEST(WeakRef, CopiesOfAnObjectHaveHandlesOfTheirOwn)
{
    Owner first;
    WeakRef<Owner> toFirst(&first);
    {
        // The copy must not take over the handles of first: a handle to second has to give second,
        // and the end of second must leave toFirst valid.
        Owner second = first;
        WeakRef<Owner> toSecond(&second);
        EXPECT_EQ(toSecond.get(), &second);
    }
    EXPECT_EQ(toFirst.get(), &first);
    toFirst.reset();
    EXPECT_FALSE(toFirst);
}

} // namespace
