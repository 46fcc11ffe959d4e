/*
 * Renders an error as one string for logs, followed by its whole chain of causes; userInfo is left
 * out.
 */
#include "platform/foundation/Error.h"

namespace platform {

QString Error::toString() const
{
    QString text = domain + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ") + localizedDescription;
    if (!failureReason.isEmpty())
        text += QStringLiteral(" (") + failureReason + QLatin1Char(')');
    if (underlying)
        text += QStringLiteral(" <- ") + underlying->toString();
    return text;
}

} // namespace platform
