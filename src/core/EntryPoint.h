#pragma once

#include "platform/foundation/Files.h"

#include <QString>

#include <memory>

namespace quillory {

// The edition written into the start-up line.
const QString& distributionText();

// "<app name> <version text>: <distribution>", built from the bundle facts.
QString startupLine();

// Writes the start-up line to the system log directly, whatever enableLogging says.
void writeStartupLine();

// One instance per store: the lock on the store, held while the result lives. Null when
// another instance holds it; then "Quillory is already running" was printed and nothing
// was touched. A lock that cannot be taken at all is logged and the program runs.
std::unique_ptr<platform::foundation::FileLock> takeInstanceLock();

// With the instance lock held: the program's folders made private (0700, their files
// 0600) and the temporary files that interrupted saves left behind removed.
void tidyProgramFolders();

// Loads the program's translations (English first, then the user's language).
bool installTranslations();

} // namespace quillory
