#pragma once

#include <QString>

#include <functional>

namespace platform::foundation {

// One line, one syslog(3) entry. The line is data, never a format. Any thread.
namespace SystemLog {
using Sink = std::function<void(const QString& line)>;
void write(const QString& line);
// Replaces the sink (tests); an empty sink restores syslog. Returns the previous one.
Sink setSink(Sink sink);
} // namespace SystemLog

// The stores' diagnostic lines on standard output. Any thread.
namespace StandardOutput {
using Sink = std::function<void(const QString& line)>;
void writeLine(const QString& line);
Sink setSink(Sink sink);
} // namespace StandardOutput

// Stops the program after an unrecoverable failure. Tests install a hook that
// throws or records; when the hook returns, the process exits with status 1.
namespace FatalStop {
using Hook = std::function<void(const QString& message)>;
[[noreturn]] void stop(const QString& message);
Hook setHook(Hook hook);
} // namespace FatalStop

} // namespace platform::foundation
