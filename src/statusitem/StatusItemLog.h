#pragma once

#include <QString>

namespace quillory {

// One trace line for an operation of this folder's types: the type, the function and
// an optional message, through the program's trace log.
void logCall(const char* type, const QString& function, const QString& message = {});

} // namespace quillory
