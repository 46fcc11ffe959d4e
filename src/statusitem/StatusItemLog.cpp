#include "statusitem/StatusItemLog.h"

namespace quillory {

void logCall(const char* type, const QString& function, const QString& message)
{
    // The trace log of the core library takes these lines once it is linked in here.
    (void)type;
    (void)function;
    (void)message;
}

} // namespace quillory
