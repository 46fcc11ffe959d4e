#include "platform/foundation/Memory.h"

#include "platform/foundation/MainQueue.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::foundation {

void releaseFreeMemorySoon()
{
    static std::atomic<bool> pending{false};
    if (pending.exchange(true))
        return;
    // Two turns later: what the hidden window's owner lets go of on the next turn (a
    // window controller deleted later) goes back too.
    MainQueue::async([] {
        MainQueue::async([] {
            pending = false;
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        });
    });
}

} // namespace platform::foundation
