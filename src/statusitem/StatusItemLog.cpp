/*
 * Sends trace lines on under a "Quillory." category, building that category only once logging is
 * known to be on.
 */
#include "statusitem/StatusItemLog.h"

#include "core/QLRLog.h"

namespace quillory {

void logCall(const char* type, const QString& function, const QString& message)
{
    if (!QLRLog::isEnabled())
        return;
    QLRLog::log(message, QStringLiteral("Quillory.%1").arg(QLatin1String(type)), std::nullopt, function);
}

} // namespace quillory
