#pragma once

#include <QString>

#include <optional>

namespace quillory {

// The program's trace log: one system-log line per call, only while the enableLogging
// default is true. The default is read on every call, so switching it from outside
// takes effect at once; with logging off a call costs one lookup and builds no text.
class QLRLog {
public:
    QLRLog() = delete;

    // "<type> <line>: <function> <message>"; an absent text part is empty, an absent
    // line -1. The line is written as data, never as a format.
    static void log(const std::optional<QString>& message, const std::optional<QString>& type,
                    std::optional<int> line, const std::optional<QString>& function);

    static bool isEnabled();

    // The log line without the gate (for tests and the macro below).
    static QString line(const std::optional<QString>& message, const std::optional<QString>& type,
                        std::optional<int> line, const std::optional<QString>& function);

    // "Quillory.AppDelegate" from a compiler's pretty function name such as
    // "void quillory::AppDelegate::launch(int)" and the bare name "launch".
    static QString typeName(const char* prettyFunction, const char* function);

    // What QLR_LOG calls once the gate is open.
    static void logFromSource(const QString& message, const char* prettyFunction, const char* function, int line);
};

} // namespace quillory

// Logs `message` with the caller's type, source line and function name. Nothing is
// evaluated, not even `message`, while logging is off.
#define QLR_LOG(message)                                                                              \
    do {                                                                                              \
        if (::quillory::QLRLog::isEnabled())                                                          \
            ::quillory::QLRLog::logFromSource((message), __PRETTY_FUNCTION__, __func__, __LINE__);    \
    } while (false)
