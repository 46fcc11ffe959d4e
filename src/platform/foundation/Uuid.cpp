/*
 * Returns UUID text from a replaceable generator held behind a mutex, and falls back to Qt's
 * random UUIDs when none is set.
 */
#include "platform/foundation/Uuid.h"

#include <QUuid>

#include <mutex>

namespace platform::foundation {

namespace {
std::mutex g_mutex;
std::function<QString()> g_generator;
} // namespace

QString makeUuidString()
{
    std::function<QString()> generator;
    {
        // Copied so that the generator runs unlocked and may itself call setUuidGenerator()
        // without deadlock.
        std::lock_guard lock(g_mutex);
        generator = g_generator;
    }
    if (generator)
        return generator();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void setUuidGenerator(std::function<QString()> generator)
{
    std::lock_guard lock(g_mutex);
    g_generator = std::move(generator);
}

} // namespace platform::foundation
