#pragma once

#include <QString>

namespace quillory {

// The edition written into the start-up line.
const QString& distributionText();

// "<app name> <version text>: <distribution>", built from the bundle facts.
QString startupLine();

// Writes the start-up line to the system log directly, whatever enableLogging says.
void writeStartupLine();

// Loads the program's translations (English first, then the user's language).
bool installTranslations();

} // namespace quillory
