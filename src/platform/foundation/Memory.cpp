#include "platform/foundation/Memory.h"

#include "platform/foundation/MainQueue.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::foundation {

namespace {

#if defined(__linux__)
// Whether a mapping's file is a shared library or a program: those are unmapped only by
// dlclose, which Qt does not do for its plugins, so the range read below stays the same.
bool isCodeFile(const char* path)
{
    if (path[0] != '/')
        return false;
    const char* base = std::strrchr(path, '/') + 1;
    return std::strstr(base, ".so") != nullptr || std::strchr(base, '.') == nullptr;
}

// The read-only mappings of libraries and the program that hold no page of our own
// (nothing was written into them: Anonymous is 0) are copies of the page cache: the
// loader's reads of symbol and relocation tables at start, and code run once. Letting
// go of them keeps the pages cached; a later use maps them again without reading disk.
void releaseCleanCodePages()
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return;
    char line[4096];
    unsigned long start = 0, end = 0;
    bool candidate = false;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &pathAt) >= 3 && pathAt > 0) {
            start = from;
            end = to;
            char* path = line + pathAt;
            path[std::strcspn(path, "\n")] = '\0';
            // Private and never writable: no write can have made a page our own since.
            candidate = perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p' && isCodeFile(path);
            continue;
        }
        unsigned long anonymous = 0;
        if (candidate && std::sscanf(line, "Anonymous: %lu kB", &anonymous) == 1) {
            if (anonymous == 0)
                ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            candidate = false;
        }
    }
    std::fclose(smaps);
}
#endif

} // namespace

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
#if defined(__linux__)
            releaseCleanCodePages();
#endif
        });
    });
}

} // namespace platform::foundation
