/*
 * Joins the bundle's optional facts into display texts, giving an empty string when a needed fact
 * is missing.
 */
#include "core/QuilloryInfo.h"

#include "platform/foundation/Bundle.h"

namespace quillory {

QString QuilloryInfo::appName()
{
    const auto info = platform::foundation::Bundle::main();
    if (!info.name)
        return {};
    return *info.name + QStringLiteral(" for Linux");
}

QString QuilloryInfo::versionString()
{
    const auto info = platform::foundation::Bundle::main();
    // Short version 1.2 with build 34 gives "Version 1.2 (34)"; one alone gives nothing.
    if (!info.shortVersion || !info.buildNumber)
        return {};
    return QStringLiteral("Version ") + *info.shortVersion + QStringLiteral(" (") + *info.buildNumber + QLatin1Char(')');
}

} // namespace quillory
