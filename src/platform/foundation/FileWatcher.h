#pragma once

#include "platform/foundation/Error.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::foundation {

// Watches folders for the entries that come, change and go in them (inotify) and hands
// what it read to a handler on a thread of its own, so that no caller's thread waits for
// the disk. Each wake-up is one batch: everything the kernel had queued by then.
class FileWatcher {
public:
    enum class Change : unsigned {
        Written = 1u << 0,  // a file closed after writing
        Created = 1u << 1,  // a new entry: a file, a hard link, a folder
        Removed = 1u << 2,
        MovedOut = 1u << 3, // renamed away (the old name of a rename)
        MovedIn = 1u << 4,  // renamed here (the new name)
        // The watched folder itself was removed or moved away: its watch has ended. Always
        // reported, whatever was asked.
        Gone = 1u << 5,
    };
    Q_DECLARE_FLAGS(Changes, Change)

    struct Event {
        QString folder; // as it was watched
        QString name;   // the entry in it; empty for the folder itself (Gone)
        Changes changes;
        bool isFolder = false; // the entry is a folder
    };
    struct Batch {
        std::vector<Event> events;
        // The kernel's queue ran over and dropped events: whatever the caller knows of the
        // watched folders may be stale.
        bool overflowed = false;
    };
    // Runs on the watcher's thread, one batch at a time. It may call watch() and
    // isWatching(), never stop().
    using Handler = std::function<void(const Batch&)>;

    explicit FileWatcher(Handler handler); // opens nothing yet
    ~FileWatcher();                        // stop()
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Opens the kernel's watch and starts the thread; once running, does nothing. Fails
    // when the system has no watch to give (too many open, no inotify).
    Status start();
    bool isRunning() const;
    // Watches `folder` for `changes` of its entries. A folder watched already gets
    // `changes` in place of what it had; a folder made anew at a watched path is watched
    // anew. Fails before start(), and for a path that is no folder.
    Status watch(const QString& folder, Changes changes);
    bool isWatching(const QString& folder) const;
    // Wakes the thread, waits for a running handler to return, and closes: no handler runs
    // once it returns. start() may be called again after it.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileWatcher::Changes)

} // namespace platform::foundation
