/*
 * Sends log lines, output lines and fatal messages through replaceable functions, each kept in its
 * own mutex-guarded slot. Without a sink, lines go to syslog or standard output. A fatal hook does
 * not replace the ending: it runs first, and the process exits unless the hook throws.
 */
#include "platform/foundation/SystemLog.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <syslog.h>

namespace platform::foundation {

namespace {

template <typename Fn>
struct Slot {
    std::mutex mutex;
    Fn fn;

    // Returns a copy, so the function runs with the mutex free. A sink may then write a line or
    // replace the sink itself without a deadlock, and a replacement does not destroy the function
    // being run.
    Fn get()
    {
        std::lock_guard lock(mutex);
        return fn;
    }
    Fn set(Fn next)
    {
        std::lock_guard lock(mutex);
        // After the swap `next` holds the previous function, which a caller can pass back later to
        // restore it.
        std::swap(fn, next);
        return next;
    }
};

Slot<SystemLog::Sink>& logSlot()
{
    static Slot<SystemLog::Sink> slot;
    return slot;
}

Slot<StandardOutput::Sink>& stdoutSlot()
{
    static Slot<StandardOutput::Sink> slot;
    return slot;
}

Slot<FatalStop::Hook>& fatalSlot()
{
    static Slot<FatalStop::Hook> slot;
    return slot;
}

} // namespace

void SystemLog::write(const QString& line)
{
    if (auto sink = logSlot().get()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    // Constant format: the line is passed as data.
    ::syslog(LOG_NOTICE, "%s", bytes.constData());
}

SystemLog::Sink SystemLog::setSink(Sink sink)
{
    return logSlot().set(std::move(sink));
}

void StandardOutput::writeLine(const QString& line)
{
    if (auto sink = stdoutSlot().get()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output may be fully buffered, for instance into a pipe; flushing hands each line
    // over at once.
    std::fflush(stdout);
}

StandardOutput::Sink StandardOutput::setSink(Sink sink)
{
    return stdoutSlot().set(std::move(sink));
}

void FatalStop::stop(const QString& message)
{
    if (auto hook = fatalSlot().get())
        hook(message);
    const QByteArray bytes = message.toUtf8();
    std::fprintf(stderr, "fatal: %s\n", bytes.constData());
    std::fflush(stderr);
    std::exit(1);
}

FatalStop::Hook FatalStop::setHook(Hook hook)
{
    return fatalSlot().set(std::move(hook));
}

} // namespace platform::foundation
