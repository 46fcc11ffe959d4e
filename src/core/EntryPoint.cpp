#include "core/EntryPoint.h"

#include "core/QuilloryInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SystemLog.h"

namespace quillory {

const QString& distributionText()
{
    static const QString text = QStringLiteral("Mac App Store");
    return text;
}

QString startupLine()
{
    return QuilloryInfo::appName() + QLatin1Char(' ') + QuilloryInfo::versionString() + QStringLiteral(": ")
        + distributionText();
}

void writeStartupLine()
{
    platform::foundation::SystemLog::write(startupLine());
}

bool installTranslations()
{
    return platform::foundation::installTranslations(QStringLiteral("quillory"), QStringLiteral(":/i18n"));
}

} // namespace quillory
